// The display adapters detectDisplay tells apart (displayType, 1-11) and what each means
// to the program: one row per kind, read wherever an answer differs by display, so no
// screen keeps its own list of codes.
#pragma once

#include <cstdint>
#include <iterator>

namespace console {

enum class Display : int16_t {
  Undetected = 0,
  Mda = 1,                // monochrome display adapter
  Hercules = 2,           // Hercules monochrome card
  Cga = 3,                // CGA: writes wait for the retrace
  EgaMono = 4,            // EGA in a monochrome mode
  EgaColour = 5,          // EGA in a colour mode
  VgaMono = 6,            // VGA running a monochrome mode
  VgaColour = 7,          // VGA with colour display in a colour mode
  McgaMono = 8,           // MCGA with monochrome display
  McgaColour = 9,         // MCGA with colour display, or another adapter that answers
                          // the display-combination call
  EgaColourSwitches = 10, // EGA in a colour mode whose switches have (CL AND 6) = 6
  VgaMonoDisplay = 11,    // VGA with monochrome display running a colour mode
};

struct DisplayInfo {
  Display kind;
  bool colourSet;             // the application's colour attributes, else the monochrome
  bool egaClass;              // may run more than 25 rows: the BIOS row count is read
  int16_t mostRows;           // the rows a library screen may have
  uint8_t pickListCursor;     // bottom scan line of the pick list's cursor (screenColours)
  uint8_t editorCursor;       // bottom scan line of the text editor's cursor
  uint8_t memoTextAttr;       // the memo's text: light grey on blue, or on black
  bool monochromeFieldCursor; // the entry field's cursor in scan lines 6-13 and 12-13
};

inline constexpr DisplayInfo kDisplays[] = {
    // kind                       colour  EGA    rows list edit memo  mono cursor
    {Display::Undetected,         false,  false, 25,  12,  12,  0x07, false},
    {Display::Mda,                false,  false, 25,  12,  12,  0x07, true},
    {Display::Hercules,           false,  false, 25,  12,  12,  0x07, true},
    {Display::Cga,                true,   false, 25,  7,   7,   0x17, false},
    {Display::EgaMono,            false,  true,  43,  7,   12,  0x07, false},
    {Display::EgaColour,          true,   true,  43,  7,   7,   0x17, false},
    {Display::VgaMono,            true,   true,  50,  12,  12,  0x07, false},
    {Display::VgaColour,          true,   true,  50,  12,  12,  0x17, false},
    {Display::McgaMono,           true,   false, 25,  12,  12,  0x07, false},
    {Display::McgaColour,         true,   false, 25,  12,  12,  0x17, false},
    {Display::EgaColourSwitches,  false,  true,  25,  12,  7,   0x17, false},
    {Display::VgaMonoDisplay,     true,   true,  50,  12,  12,  0x07, false},
};

constexpr bool displaysInOrder() {
  for (int code = 0; code < int(std::size(kDisplays)); ++code)
    if (int(kDisplays[code].kind) != code) return false;
  return true;
}
static_assert(displaysInOrder(), "kDisplays is indexed by the display code");

// The row of a displayType; a code outside 1-11 reads as undetected.
constexpr const DisplayInfo& displayInfo(int16_t displayType) {
  return displayType > 0 && displayType < int16_t(std::size(kDisplays)) ? kDisplays[displayType]
                                                                       : kDisplays[0];
}
constexpr const DisplayInfo& displayInfo(Display kind) { return displayInfo(int16_t(kind)); }

}  // namespace console
