/*
 * Walks the cell stream without decoding it, taking the cells that a code covers off the
 * rectangle's area until none remain.
 */
#include "screens/imagecheck.h"

#include "console/image_codec.h"
#include "platform/vpc.h"

namespace scrndisp {

std::optional<size_t> checkedImageLength(const uint8_t* bytes, size_t available, int maxRows) {
  if (available < 4) return std::nullopt;
  const int top = bytes[0], left = bytes[1], bottom = bytes[2], right = bytes[3];
  if (top < 1 || left < 1 || top > bottom || left > right || bottom > maxRows || right > vpc::kCols)
    return std::nullopt;
  long cells = long(bottom - top + 1) * (right - left + 1);
  size_t at = 4;
  while (cells > 0) {
    if (at + 2 > available) return std::nullopt;
    if (bytes[at] == console::codec::kRunEscape) {
      if (at + 4 > available) return std::nullopt;
      // The count byte holds one less than the run: 0 covers one cell, 255 covers 256.
      cells -= bytes[at + 1] + 1;
      at += 4;
    } else {
      cells -= 1;
      at += 2;
    }
  }
  return at;
}

}  // namespace scrndisp
