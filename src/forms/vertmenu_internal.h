// The one pick list's working state, shared by its key and mouse halves. Rows and columns
// are 1-based screen places.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/saveunder.h"
#include "console/video.h"

namespace vertmenu::detail {

// What a held left button began on.
// A track without a thumb (too few rows) takes presses and does nothing with them.
enum class Hold { None, Items, Thumb, TrackAbove, TrackBelow, Track, UpArrow, DownArrow };

struct List {
  bool shown = false;
  std::vector<std::string> lines;  // the items as drawn, 1-based (separators as lines)
  int n = 1, width = 1;
  int top = 0, left = 0, bottom = 0, right = 0, visible = 1;
  int offset = 0;  // items scrolled away above the first row
  int drawnOffset = 0;  // the offset the item rows on screen were drawn with
  int chosen = 1;
  int screenRows = 25;
  uint8_t frame = 0, item = 0, highlight = 0, scrollBar = 0;
  int barRow = 0, thumbRow = 0;  // as drawn; 0 for none
  std::optional<console::SavedBlock> saved;
  console::Focus focusBefore;  // given back with the screen under the list

  Hold hold = Hold::None;
  int dragRow = 0;
  bool repeating = false;  // a held arrow or edge has given its first key
  uint32_t lastKey = 0, interval = 0;  // when it gave the last, and the ticks to the next
  uint32_t lastRelease = 0;
  int lastReleaseItem = 0;

  bool scrolling() const { return n > visible; }
  // The thumb and its drag need a track of at least two rows between the arrows.
  bool hasThumb() const { return scrolling() && visible >= 4; }
  bool separator(int k) const;
};

extern List list;

// Keeps the offset within the list and the chosen item on screen, draws the items again
// when the offset is not the one they were drawn with, then the bar and the thumb.
void settle();
// Up and Down as keys give them (separators stepped over).
void stepUp();
void stepDown();
// Ticks from `from` to now, across midnight.
uint32_t ticksSince(uint32_t from);
// One look at the mouse: the key its action gives, empty for none.
std::string pollMouse();
// The pointer free on the whole screen again.
void freePointer();

}  // namespace vertmenu::detail
