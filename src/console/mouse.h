// Mouse services over the mouse driver. Every operation but mouseReset is inert and
// returns zeros while no driver answered the reset. Positions in text cells are 1-based.
#pragma once

#include <cstdint>
#include <vector>

namespace console {

// The driver's pixels per text cell, across and down, in every text mode the virtual PC
// offers (all 80 columns wide): what turns a press position into a cell.
constexpr int kMouseCellWidth = 8;
constexpr int kMouseCellHeight = 8;

// FFh once the driver answered mouseReset, else 0.
extern uint8_t mousePresent;

// Resets the driver if one is installed; result is its answer (-1 present) or 0.
void mouseReset(int16_t& result);
void mouseShow();
void mouseHide();
// Buttons: bit mask 1 left, 2 right, 4 middle.
void mouseState(int16_t& col, int16_t& row, int16_t& buttons);
void mouseStatePixels(int16_t& x, int16_t& y, int16_t& buttons);
// button 1 left, 2 right, 3 middle: current button bits, presses since the last call,
// pixel position of the last press.
void mousePresses(int16_t button, int16_t& status, int16_t& count, int16_t& x, int16_t& y);
void mouseSetPosition(int16_t x, int16_t y);
// Forgets the left presses counted so far, so a screen takes only presses made on it.
void forgetPresses();
// Confines the pointer to a rectangle of text cells.
void mouseSetWindow(int16_t top, int16_t left, int16_t bottom, int16_t right);
// Software text pointer over the cell's own character: fg/bg -1 keep, -2 invert the
// three colour bits, any other value sets that colour.
void mouseSetCursorStyle(int16_t fg, int16_t bg);
// Raw driver call; all four registers become 0 without a mouse.
void mouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
// Save and restore of the whole driver state (so a press can be left pending for the
// next reader). Without a mouse the saved state is empty and restoring does nothing.
void mouseSaveState(std::vector<uint8_t>& state);
void mouseRestoreState(const std::vector<uint8_t>& state);

// The mouse as it stood at one moment of a screen's loop (1-based cells).
struct MouseSample {
  int16_t col = 0, row = 0, buttons = 0;
  bool leftAt(int16_t r, int16_t fromCol, int16_t toCol) const {
    return buttons == 1 && row == r && col >= fromCol && col <= toCol;
  }
  static MouseSample now() {
    MouseSample m;
    mouseState(m.col, m.row, m.buttons);
    return m;
  }
};

// Only a press that began on the current screen acts on it, and only once: the button
// that chose this screen may still be down over one of its places, and a held button
// must not repeat an action (log call after call).
struct FreshPress {
  bool armed = false;
  // Clears the sample's buttons unless the left press began on this screen.
  void filter(MouseSample& mouse) {
    if (armed) return;
    if ((mouse.buttons & 1) == 0) armed = true;  // the left button seen up
    mouse.buttons = 0;
  }
  // The press has acted: the next one must begin anew.
  void used() { armed = false; }
};

}  // namespace console
