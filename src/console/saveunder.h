// What a box, a pick list or the editor covers, saved when it opens and put back when it
// closes: a sized value over saveBlock and restoreBlock (active page).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/video.h"

namespace console {

class SavedBlock {
 public:
  // Saves the rectangle's cells now.
  SavedBlock(int16_t top, int16_t left, int16_t bottom, int16_t right)
      : top_(top), left_(left), bottom_(bottom), right_(right),
        cells_(size_t(std::max<int>(0, cellCount(top, left, bottom, right)))) {
    saveBlock(top_, left_, bottom_, right_, cells_.data());
  }
  // Puts the saved cells back (as often as needed).
  void restore() const { restoreBlock(top_, left_, bottom_, right_, cells_.data()); }

 private:
  int16_t top_, left_, bottom_, right_;
  std::vector<uint16_t> cells_;
};

}  // namespace console
