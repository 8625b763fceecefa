// The diffing renderer: turns the wanted picture of the screen into the bytes that bring
// the terminal there from what it shows, sending only the cells that changed and moving
// the cursor or changing colours only where needed. Pure: the host does the writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vpc {

// What the renderer needs to know of the terminal.
struct TermCaps {
  bool colour = true;        // PC colours; false: attributes as bold/underline/reverse
  bool brightColours = true; // 16 colours (SGR 90-97); else bright foreground as bold
  std::string cup;           // terminfo cursor address; empty means ANSI "\e[r;cH"
  std::string clear = "\x1b[H\x1b[2J";
  std::string showCursor = "\x1b[?25h", hideCursor = "\x1b[?25l";
  bool cursorStyle = false;  // the terminal takes DECSCUSR (underline / block shape)
  bool lastCellScrolls = false;  // writing the bottom-right cell would scroll the screen
  int originRow0 = 0, originCol0 = 0;  // the terminal cell of the screen's top-left cell
  // A band of rows can be scrolled: the ANSI region "\e[t;br" (reset by "\e[r", so a
  // terminal larger than the screen gets its whole height back), then index (ind) at its
  // bottom or reverse index (ri) at its top.
  bool scrollRegion = false;
  bool backColourErase = false;  // rows scrolled in are blank in the colours in effect
  std::string ind = "\n", ri = "\x1bM";
};

// The picture the terminal should show: rows x 80 cells, each character | attribute << 8.
struct Frame {
  int rows = 25;  // at most kMaxFrameRows
  std::vector<uint16_t> cells;
  // The rows (bit r for row r) that may differ from the frame rendered before into the
  // same Shown; the others are taken as the terminal shows them and are not compared.
  // After `invalidate` every row is rendered whatever this says.
  uint64_t changedRows = ~uint64_t{0};
  bool cursorVisible = false;
  int cursorRow0 = 0, cursorCol0 = 0;
  bool blockCursor = false;
  // Where the terminal's cursor rests while the text cursor is hidden, so that a screen
  // reader or braille display follows the highlight; row -1 leaves it where writing ended.
  int focusRow0 = -1, focusCol0 = -1;
};

// What the renderer believes the terminal shows. A fresh one (or after `invalidate`)
// repaints the whole screen.
struct Shown {
  std::vector<uint32_t> cells;  // kUnknownCell where not known
  int row0 = -1, col0 = -1;     // terminal cursor, -1 when not known
  int style = -1;               // rendered style in effect, -1 when not known
  int cursorState = -1;         // visibility and shape last sent
  bool cleared = false;         // the screen was cleared since `invalidate`
};

constexpr uint32_t kUnknownCell = 0xFFFFFFFF;
constexpr int kMaxFrameRows = 64;  // a bit each in Frame::changedRows

void invalidate(Shown& shown);
// Appends to `out` what brings the terminal from `shown` to `frame`, and updates `shown`.
void renderFrame(const TermCaps& caps, const Frame& frame, Shown& shown, std::string& out);

// PC colour number (0-7: black, blue, green, cyan, red, magenta, brown, light grey) to
// the ANSI colour number.
int ansiColour(int pc);

}  // namespace vpc
