// The mouse on the screens' key bars and list windows.
#pragma once

#include <cstdint>

#include "console/mouse.h"

namespace corvalin {

// The mouse as it stood at one moment of a screen's loop.
struct MouseSample {
  int16_t col = 0, row = 0, buttons = 0;
  bool leftAt(int16_t r, int16_t fromCol, int16_t toCol) const {
    return buttons == 1 && row == r && col >= fromCol && col <= toCol;
  }
  static MouseSample now() {
    MouseSample m;
    console::mouseState(m.col, m.row, m.buttons);
    return m;
  }
};

// Only a press that began on the current screen acts on its key bar, and only once: the
// button that chose this screen may still be down over a key's place, and a held button
// must not repeat a key (log call after call).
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

}  // namespace corvalin
