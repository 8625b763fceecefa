/*
 * Centring stores the offset and row count by which mouse reports are then shifted and clamped,
 * with button state carried between reports.
 */
#include "platform/terminal_place.h"

#include <algorithm>

namespace vpc {

namespace {

constexpr int kCellPixels = 8;

}  // namespace

void centre(ScreenPlace& place, int cols, int lines, int rows) {
  place.row0 = std::max(0, (lines - rows) / 2);
  // On 100 columns this gives 10, so mouse x 80 becomes 0.
  place.col0 = std::max(0, (cols - kCols) / 2);
  place.rows = rows;
}

void toScreen(ScreenPlace& place, InputEvent& e) {
  const int col0 = e.x / kCellPixels - place.col0, row0 = e.y / kCellPixels - place.row0;
  const bool outside = col0 < 0 || col0 >= kCols || row0 < 0 || row0 >= place.rows;
  // Needs the previous report's buttonsHeld: only new presses are marked, so a drag begun inside
  // stays pressed.
  if (outside) place.pressedOutside |= e.buttons & ~place.buttonsHeld;
  place.pressedOutside &= e.buttons;
  place.buttonsHeld = e.buttons;
  e.buttons &= ~place.pressedOutside;
  e.x = std::clamp(col0, 0, kCols - 1) * kCellPixels;
  e.y = std::clamp(row0, 0, place.rows - 1) * kCellPixels;
}

}  // namespace vpc
