// Finding in a list window by typing: typed characters jump to the first contact whose
// name begins with them (letter case ignored), shown on row 25 and forgotten after a
// second without typing; Home, End, PgUp and PgDn go to the ends and by a page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/recordlist.h"
#include "console/saveunder.h"

namespace corvalin {

class ListFind {
 public:
  // `spaceTypes`: the space bar extends the typed text (it marks lines in the deletion
  // window, so there it keeps that meaning).
  explicit ListFind(bool spaceTypes) : spaceTypes_(spaceTypes) {}

  // Before the window waits for input: returns once a key or a button is waiting, or
  // once the typed text has gone a second without typing (it is then forgotten).
  void waitForInput();
  // A code the window's barMenu handed back: moves the choice for the keys above and
  // gives true for them; other codes are left to the window.
  bool take(const RecordList& list, int16_t code, int16_t& choice, int16_t& firstShown);

 private:
  void show();
  void forget();

  bool spaceTypes_;
  std::string typed_;  // code page 437, as typed
  uint32_t typedAt_ = 0;
  std::optional<console::SavedBlock> row25_;  // what the typed text covers
};

// The first entry (1-based) whose name begins with `typed`, letter case ignored; 0 when
// none does.
int16_t firstNameWith(const RecordList& list, const std::string& typed);

}  // namespace corvalin
