// Where the PC's screen sits on a terminal larger than it: centred both ways, the margin
// left in the terminal's own colours. Mouse reports come in terminal cells and go to the
// mouse driver relative to the screen.
#pragma once

#include "platform/terminal_keydecode.h"

namespace vpc {

struct ScreenPlace {
  int row0 = 0, col0 = 0;  // the terminal cell of the screen's top-left cell
  int rows = 25;
  int buttonsHeld = 0;     // as the terminal reports them
  int pressedOutside = 0;  // held buttons that went down outside the screen
};

// Centres a screen of `rows` x 80 on a terminal of `cols` x `lines`; a terminal that is
// not larger leaves it at the top left.
void centre(ScreenPlace& place, int cols, int lines, int rows);

// Moves a mouse report onto the screen. Off the screen the position stays at its edge,
// so a drag that leaves it goes on; a button pressed there stays up for the program until
// it is released, so a click in the margin does nothing.
void toScreen(ScreenPlace& place, InputEvent& e);

}  // namespace vpc
