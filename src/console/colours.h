// The colour block the application fills at start-up and hands to the forms: nine words,
// displayType first, then seven attributes, then a cursor scan line. Words are numbered
// from 1 as the application's state describes them; the pick list reads three of them.
// Beside it, whether the command line asked for the monochrome colours ("/B"): both live
// in the console so that every layer below the application can read them.
#pragma once

#include <array>
#include <cstdint>

namespace console {

struct ScreenColours {
  int16_t displayType = 0;
  std::array<int16_t, 7> attribute{};  // words 2-8
  int16_t scanLine = 0;

  // The pick list's colours: words 3, 4 and 6 of the block.
  int16_t listFrameColour() const { return attribute[1]; }
  int16_t listItemColour() const { return attribute[2]; }
  int16_t listHighlightColour() const { return attribute[4]; }
};
static_assert(sizeof(ScreenColours) == 9 * sizeof(int16_t));

// True once start-up found "/B" on the command line (in any letter case).
extern bool monochromeRequested;

// A monochrome adapter (CRT controller port 3B4h) or the "/B" switch.
bool monochromeColours();

}  // namespace console
