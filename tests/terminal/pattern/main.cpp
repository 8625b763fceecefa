// corvalin_pattern: a test pattern that proves the terminal stack without the
// application: colours, glyphs, keys as they decode, the mouse pointer and buttons.
// Escape ends it; "!" ends it through the fatal path; "#" switches between 25 and 43 rows;
// "t" shows the tick counter, which keeps counting without input. The terminal tests and the idle benchmark drive it.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/terminal.h"
#include "platform/vpc.h"

namespace {

// Row and column count from 1, and a cell is two bytes, character then attribute: with 80 columns,
// row 2 column 1 starts at byte 160. Text past the right edge is cut, not wrapped.
void put(int row, int col, const char* text, uint8_t attr) {
  uint8_t* mem = vpc::pageMemory(0);
  for (int c = col; *text && c <= vpc::kCols; ++c, ++text) {
    const int i = ((row - 1) * vpc::kCols + (c - 1)) * 2;
    mem[i] = static_cast<uint8_t>(*text);
    mem[i + 1] = attr;
  }
}

// Takes the code as a number, so that glyph 0 can be drawn too; put() would stop at it as the end
// of the string.
void putChar(int row, int col, uint8_t ch, uint8_t attr) {
  uint8_t* mem = vpc::pageMemory(0);
  const int i = ((row - 1) * vpc::kCols + (col - 1)) * 2;
  mem[i] = ch;
  mem[i + 1] = attr;
}

void drawPattern() {
  for (int r = 1; r <= 25; ++r) put(r, 1, std::string(80, ' ').c_str(), 0x07);
  put(1, 1, " Corvalin terminal test pattern                         Escape ends the test ", 0x1F);
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      // Four characters and the terminating zero. Cells start five columns apart, the last at 1 +
      // 15 * 5 = 76.
      char cell[5];
      std::snprintf(cell, sizeof cell, " %X%X ", bg, fg);
      put(3 + bg, 1 + fg * 5, cell, static_cast<uint8_t>(bg << 4 | fg));
    }
  put(11, 1, " blinking ", 0x8E);
  put(11, 12, " bright on blue ", 0x1E);
  // 64 glyphs to a row: code 200 lands in row 13 + 3 = 16, column 9 + 8 = 17.
  for (int ch = 0; ch < 256; ++ch) putChar(13 + ch / 64, 9 + ch % 64, static_cast<uint8_t>(ch), 0x0B);
  put(13, 1, "Glyphs", 0x07);
  put(21, 1, "Mouse: move it", 0x0A);
  put(25, 1, " Type keys, move and click the mouse. ", 0x70);
}

// The padded empty string at the end writes 20 blanks, which wipe the glyph an earlier key left in
// column 50.
void showKey(const vpc::BiosKey& k, int count) {
  char line[81];
  std::snprintf(line, sizeof line, "Key %-5d ascii %3u  scan %3u  shift %02X  %-20s", count, k.ascii,
                k.scan, k.shift, "");
  put(19, 1, line, 0x0E);
  if (k.ascii >= 32) putChar(19, 50, k.ascii, 0x0F);
}

// Driver function 5 returns the left presses since it was last asked, so they are summed in a
// static to show a running total.
void showMouse() {
  int ax = 3, bx = 0, cx = 0, dx = 0;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  int pax = 5, pbx = 0, pcx = 0, pdx = 0;
  vpc::mouseInterrupt(pax, pbx, pcx, pdx);
  static int presses = 0;
  presses += pbx;
  char line[81];
  std::snprintf(line, sizeof line, "Mouse column %2d row %2d  buttons %d  left presses %-6d", cx / 8 + 1,
                dx / 8 + 1, bx, presses);
  put(21, 1, line, 0x0A);
}

void showTicks() {
  char line[81];
  std::snprintf(line, sizeof line, "Ticks %-10u", vpc::tickCount());
  put(23, 1, line, 0x0B);
}

int pattern(int, char**) {
  int ax = 0, bx = 0, cx = 0, dx = 0;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  ax = 1;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  vpc::setCursorShape(0x20, 0);
  drawPattern();
  int count = 0;
  bool ticks = false;
  for (;;) {
    vpc::BiosKey k;
    // keyStatus only looks; readKey takes the key out. The key is shown before it is acted on, so
    // even Escape appears on the screen.
    if (vpc::keyStatus(&k)) {
      k = vpc::readKey();
      showKey(k, ++count);
      if (k.ascii == 27) break;
      if (k.ascii == '!') vpc::fatalExit("the test pattern was ended by '!'", 3);
      if (k.ascii == '#') vpc::setTextRows(vpc::textRows() == 25 ? 43 : 25);
      if (k.ascii == 't') ticks = true;
    }
    showMouse();
    if (ticks) showTicks();
  }
  ax = 2;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return vpc::runOnTerminal(argc, argv, pattern); }
