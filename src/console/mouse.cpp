/*
 * Wraps the mouse driver's numbered functions, passed through four registers, in typed calls.
 * mouseReset has to come first: it sets the shared presence flag, and until that is nonzero the
 * other calls skip the driver and zero their outputs. Pixel coordinates travel to and from the
 * driver, while mouseState and mouseSetWindow convert them to 1-based text cells.
 */
#include "console/mouse.h"

#include "platform/vpc.h"

namespace console {

uint8_t mousePresent = 0;

namespace {

// Once this hook has run, every operation is inert again until the next mouseReset.
const vpc::ResetHook resetPresence([] { mousePresent = 0; });

// The cell size the old drivers needed to be told is fixed on the virtual PC.
constexpr int kCellWidth = kMouseCellWidth;
constexpr int kCellHeight = kMouseCellHeight;
constexpr int kButtonMask = 7;

void driver(int& ax, int& bx, int& cx, int& dx) { vpc::mouseInterrupt(ax, bx, cx, dx); }

// A driver function whose answer does not matter.
void command(int function, int bx, int cx, int dx) {
  int ax = function;
  driver(ax, bx, cx, dx);
}

}  // namespace

void mouseReset(int16_t& result) {
  result = 0;
  if (vpc::mouseVectorInstalled()) {
    int ax = 0, bx = 0, cx = 0, dx = 0;
    driver(ax, bx, cx, dx);
    result = int16_t(ax);
  }
  // Keeps the low byte only: an answer of -1 becomes FFh, 0 stays 0.
  mousePresent = uint8_t(result & 0xFF);
}

void mouseShow() {
  if (mousePresent) command(1, 0, 0, 0);
}

void mouseHide() {
  if (mousePresent) command(2, 0, 0, 0);
}

void mouseStatePixels(int16_t& x, int16_t& y, int16_t& buttons) {
  x = y = buttons = 0;
  if (!mousePresent) return;
  int ax = 3, bx = 0, cx = 0, dx = 0;
  driver(ax, bx, cx, dx);
  x = int16_t(cx);
  y = int16_t(dx);
  buttons = int16_t(bx & kButtonMask);
}

void mouseState(int16_t& col, int16_t& row, int16_t& buttons) {
  int16_t x, y;
  mouseStatePixels(x, y, buttons);
  col = row = 0;
  if (!mousePresent) return;
  // Pixels count from 0 and cells from 1: x 0 to 7 is column 1, x 632 is column 80.
  col = int16_t(x / kCellWidth + 1);
  row = int16_t(y / kCellHeight + 1);
}

void mousePresses(int16_t button, int16_t& status, int16_t& count, int16_t& x, int16_t& y) {
  status = count = x = y = 0;
  if (!mousePresent) return;
  int ax = 5, bx = button - 1, cx = 0, dx = 0;  // the driver numbers buttons from 0
  driver(ax, bx, cx, dx);
  status = int16_t(ax & kButtonMask);
  count = int16_t(bx);
  x = int16_t(cx);
  y = int16_t(dx);
}

void mouseSetPosition(int16_t x, int16_t y) {
  if (mousePresent) command(4, 0, x, y);
}

void mouseSetWindow(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (!mousePresent) return;
  // Limits are the first pixels of the edge cells, so right = 80 gives 632, which mouseState reads
  // back as column 80.
  command(7, 0, (left - 1) * kCellWidth, (right - 1) * kCellWidth);
  command(8, 0, (top - 1) * kCellHeight, (bottom - 1) * kCellHeight);
}

void mouseSetCursorStyle(int16_t fg, int16_t bg) {
  if (!mousePresent) return;
  // The driver draws the pointer as (cell AND screen mask) XOR pointer mask; the
  // character byte passes through unchanged.
  uint8_t andAttr = 0, xorAttr = 0;
  if (fg == -1) {
    andAttr |= 0x0F;
  } else if (fg == -2) {
    andAttr |= 0x0F;
    xorAttr |= 0x07;
  } else {
    xorAttr |= uint8_t(fg & 0x0F);
  }
  if (bg == -1) {
    andAttr |= 0xF0;
  } else if (bg == -2) {
    andAttr |= 0xF0;
    xorAttr |= 0x70;
  } else {
    xorAttr |= uint8_t((bg & 7) << 4);
  }
  // The high byte of each mask acts on the attribute, the low byte on the character. For fg -2, bg
  // 1 the masks are 0FFFh and 1700h: the old foreground survives with its colour bits flipped, and
  // the background becomes 1.
  command(10, 0, (andAttr << 8) | 0xFF, xorAttr << 8);
}

void mouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  if (!mousePresent) {
    ax = bx = cx = dx = 0;
    return;
  }
  int a = ax, b = bx, c = cx, d = dx;
  driver(a, b, c, d);
  ax = int16_t(a);
  bx = int16_t(b);
  cx = int16_t(c);
  dx = int16_t(d);
}

void mouseSaveState(std::vector<uint8_t>& state) {
  state.clear();
  if (!mousePresent) return;
  int ax = 0x15, bx = 0, cx = 0, dx = 0;
  driver(ax, bx, cx, dx);
  // Function 15h leaves the buffer size in bx; without a positive size the state stays empty,
  // which mouseRestoreState ignores.
  if (bx <= 0) return;
  state.assign(size_t(bx), 0);
  ax = 0x16;
  vpc::mouseInterrupt(ax, bx, cx, dx, state.data());
}

void mouseRestoreState(const std::vector<uint8_t>& state) {
  if (!mousePresent || state.empty()) return;
  std::vector<uint8_t> copy = state;  // the driver call takes a writable buffer
  int ax = 0x17, bx = int(copy.size()), cx = 0, dx = 0;
  vpc::mouseInterrupt(ax, bx, cx, dx, copy.data());
}

void forgetPresses() {
  // The outputs are discarded; asking for button 1 is what restarts its count.
  int16_t buttons = 0, presses = 0, x = 0, y = 0;
  mousePresses(1, buttons, presses, x, y);
}

}  // namespace console
