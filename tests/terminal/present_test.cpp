/*
 * Renders 80 x 25 frames into terminal bytes, replays them on a small terminal model and compares
 * the resulting cells, while other tests check the exact bytes or their number. A Shown object
 * carries what the renderer believes is on the terminal from one call to the next, so it has to
 * stay paired with one MiniTerm, and where the screen is compared each output must be fed in the
 * order it was rendered. Random tests use fixed seeds, so a failure repeats.
 */
#include "platform/terminal_present.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// Just enough of a terminal to replay what the renderer sends: cursor addressing and
// relative moves, clearing, SGR, cursor visibility and shape, a scroll region with index
// and reverse index, UTF-8 text.
struct MiniTerm {
  // The defaults are a cleared cell: a blank in colour 7 on 0. Colours 8 to 15 in fg are the
  // bright ones. Comparison covers each member, so a wrong attribute on a blank fails as well.
  struct Cell {
    char32_t ch = U' ';
    int fg = 7, bg = 0;
    bool bold = false, blink = false, underline = false, reverse = false;
    bool operator==(const Cell&) const = default;
  };
  int rows, cols;
  std::vector<Cell> cells;
  // Counted from 0. The column may equal cols after a write in the last column, which stands for a
  // pending wrap.
  int r = 0, c = 0;
  Cell pen;
  bool cursorShown = true;
  int cursorShape = 0;
  // Both rows belong to the region and count from 0.
  int top = 0, bottom;  // the scroll region
  MiniTerm(int rows_, int cols_)
      : rows(rows_), cols(cols_), cells(static_cast<size_t>(rows_ * cols_)), bottom(rows_ - 1) {}

  // Rows of the region move by one; the row that comes in is blank in the pen's colours.
  void scroll(bool up) {
    // row(bottom + 1) is the end of the region. The ranges overlap, so moving up copies forwards
    // and moving down copies backwards; the other way round would overwrite rows before they were
    // read.
    auto row = [&](int k) { return cells.begin() + static_cast<std::ptrdiff_t>(k * cols); };
    if (up) std::copy(row(top + 1), row(bottom + 1), row(top));
    else std::copy_backward(row(top), row(bottom), row(bottom + 1));
    // Copying the pen brings its background along, the behaviour the renderer is told of through
    // caps.backColourErase.
    Cell blank = pen;
    blank.ch = U' ';
    std::fill(row(up ? bottom : top), row(up ? bottom : top) + cols, blank);
  }

  // Parameters act from left to right, so a leading 0 clears the pen before the others set it:
  // 0;93;44 ends as fg 3 + 8 = 11 and bg 4. A code not listed fails the test rather than being
  // ignored.
  void sgr(const std::vector<int>& ps) {
    for (int p : ps) {
      if (p == 0) pen = Cell{};
      else if (p == 1) pen.bold = true;
      else if (p == 4) pen.underline = true;
      else if (p == 5) pen.blink = true;
      else if (p == 7) pen.reverse = true;
      else if (p >= 30 && p <= 37) pen.fg = p - 30;
      else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
      else if (p >= 40 && p <= 47) pen.bg = p - 40;
      else ADD_FAILURE() << "unexpected SGR " << p;
    }
  }

  // Expects whole sequences and whole UTF-8 characters in s, as nothing half-read is kept for the
  // next call. The ASSERT macros leave only this function, after which the calling test goes on.
  void feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\r' || s[i] == '\n') {
        // Line feed keeps the column. On the last row of the region it scrolls instead of moving
        // down.
        if (s[i] == '\r') c = 0;
        else if (r == bottom) scroll(true);
        else ++r;
        ++i;
        continue;
      }
      // Reverse index has no '[' and so must be taken before the branch below, which insists on
      // one.
      if (s[i] == '\x1b' && s[i + 1] == 'M') {
        if (r == top) scroll(false);
        else --r;
        i += 2;
        continue;
      }
      if (s[i] == '\x1b') {
        ASSERT_EQ(s[i + 1], '[');
        size_t j = i + 2;
        bool priv = s[j] == '?';
        if (priv) ++j;
        std::vector<int> ps;
        // -1 means that no digit was seen. "\x1b[m" therefore yields the single parameter -1,
        // which is turned into 0, a reset, before sgr() sees it.
        int cur = -1;
        // The blank is let through for the cursor shape sequence, which has one before its final
        // q, as in "\x1b[3 q".
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == ' ')) {
          if (s[j] == ';') { ps.push_back(cur < 0 ? 0 : cur); cur = -1; }
          else if (s[j] != ' ') cur = (cur < 0 ? 0 : cur) * 10 + (s[j] - '0');
          ++j;
        }
        ps.push_back(cur);
        const char fin = s[j];
        i = j + 1;
        // A parameter that is missing, empty or 0 takes the default d. "\x1b[5;10H" gives row 4,
        // column 9 counted from 0, and "\x1b[C" moves one column.
        auto at = [&](size_t k, int d) { return k < ps.size() && ps[k] > 0 ? ps[k] : d; };
        // A move to the left out of a pending wrap counts from the last column: with 80 columns, c
        // = 80 and one step end at 78. The other relative moves are not clamped, so a wrong one is
        // caught by the bounds check at the next write.
        if (priv && ps[0] == 25) cursorShown = fin == 'h';
        else if (fin == 'H') { r = at(0, 1) - 1; c = at(1, 1) - 1; }
        else if (fin == 'C') c += at(0, 1);
        else if (fin == 'D') c = std::max(0, std::min(c, cols - 1) - at(0, 1));
        else if (fin == 'A') r -= at(0, 1);
        else if (fin == 'B') r += at(0, 1);
        else if (fin == 'r') { top = at(0, 1) - 1; bottom = at(1, rows) - 1; r = c = 0; }
        else if (fin == 'J') for (auto& cell : cells) cell = Cell{};
        else if (fin == 'm') { if (ps.size() == 1 && ps[0] < 0) ps[0] = 0; sgr(ps); }
        else if (fin == 'q') cursorShape = at(0, 0);
        else ADD_FAILURE() << "unexpected final " << fin;
        continue;
      }
      const unsigned char b = static_cast<unsigned char>(s[i]);
      char32_t cp = b;
      size_t len = 1;
      // Two- and three-byte forms are enough for the glyphs sent here. E2 96 91 gives 2, then
      // 0x96, then 0x2591.
      if (b >= 0xE0) { cp = b & 0x0F; len = 3; }
      else if (b >= 0xC0) { cp = b & 0x1F; len = 2; }
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      i += len;
      // A write during a pending wrap fails here too, because c then equals cols.
      ASSERT_TRUE(r >= 0 && r < rows && c >= 0 && c < cols) << "write outside the screen";
      Cell cell = pen;
      cell.ch = cp;
      cells[static_cast<size_t>(r * cols + c)] = cell;
      if (c < cols - 1) ++c; else c = cols;  // pending wrap: only an address is safe now
    }
  }
};

// Works out separately from the renderer what a video cell should look like. The low byte is the
// character; in the high byte bits 0-2 are the foreground, bit 3 bright, bits 4-6 the background
// and bit 7 blink. Attribute 0x1E has foreground 6, which maps to 3 and becomes 11 when bright,
// and background 1, which maps to 4. Without bright colours the same bit means bold.
MiniTerm::Cell expectedCell(uint16_t v, bool brightColours) {
  MiniTerm::Cell e;
  const uint8_t attr = static_cast<uint8_t>(v >> 8);
  e.ch = vpc::cp437ToUnicode(static_cast<uint8_t>(v & 0xFF));
  e.fg = vpc::ansiColour(attr & 7);
  if (attr & 8) {
    if (brightColours) e.fg += 8;
    else e.bold = true;
  }
  e.bg = vpc::ansiColour((attr >> 4) & 7);
  e.blink = attr & 0x80;
  return e;
}

vpc::Frame blankFrame(uint8_t attr = 0x07) {
  vpc::Frame f;
  f.cells.assign(25 * 80, static_cast<uint16_t>(' ' | attr << 8));
  return f;
}

// Row and column count from 1, unlike the cursor and focus fields of a frame. Nothing is clipped:
// text beyond column 80 runs on into the next row. The cast to unsigned char keeps codes from 128
// up from spreading their sign into the attribute byte.
void text(vpc::Frame& f, int row, int col, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size(); ++i)
    f.cells[static_cast<size_t>((row - 1) * 80 + col - 1) + i] = static_cast<uint16_t>(
        static_cast<unsigned char>(s[i]) | attr << 8);
}

// The frame where the caps place it, and blank cells all round it.
void expectShows(const MiniTerm& t, const vpc::Frame& f, bool bright, const vpc::TermCaps& caps = {}) {
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.cols; ++c) {
      // Positions within the frame; cells outside it must still equal a cleared cell, so stray
      // writes or colours in the margin are caught.
      const int fr = r - caps.originRow0, fc = c - caps.originCol0;
      const bool inside = fr >= 0 && fr < 25 && fc >= 0 && fc < 80;
      ASSERT_EQ(t.cells[static_cast<size_t>(r * t.cols + c)],
                inside ? expectedCell(f.cells[static_cast<size_t>(fr * 80 + fc)], bright) : MiniTerm::Cell{})
          << "terminal row " << r + 1 << " column " << c + 1;
    }
}

// Also on a 120 x 40 terminal, with the screen centred in it.
TEST(Renderer, RandomChangesLeaveTheTerminalShowingTheFrame) {
  struct Place { bool bright; int rows, cols, originRow0, originCol0; };
  // The centred origin is half of what is left over: (40 - 25) / 2 = 7 rows and (120 - 80) / 2 =
  // 20 columns.
  for (const Place place : {Place{true, 25, 80, 0, 0}, Place{false, 25, 80, 0, 0}, Place{true, 40, 120, 7, 20}}) {
    SCOPED_TRACE(testing::Message() << place.cols << " x " << place.rows);
    const bool bright = place.bright;
    vpc::TermCaps caps;
    caps.brightColours = bright;
    caps.originRow0 = place.originRow0;
    caps.originCol0 = place.originCol0;
    MiniTerm term(place.rows, place.cols);
    vpc::Shown shown;
    std::mt19937 rng(7);
    vpc::Frame f = blankFrame();
    for (int round = 0; round < 40; ++round) {
      const int changes = round == 0 ? 2000 : static_cast<int>(rng() % 60);
      // All 16 bits are random, so control codes, blinking and black on black come up as well.
      for (int k = 0; k < changes; ++k) f.cells[rng() % f.cells.size()] = static_cast<uint16_t>(rng());
      std::string out;
      vpc::renderFrame(caps, f, shown, out);
      term.feed(out);
      expectShows(term, f, bright, caps);
    }
  }
}

TEST(Renderer, NothingChangedSendsNothing) {
  vpc::TermCaps caps;
  vpc::Shown shown;
  vpc::Frame f = blankFrame(0x1F);
  std::string out;
  vpc::renderFrame(caps, f, shown, out);
  // Emptied so that the next check sees the bytes of one call only.
  out.clear();
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_EQ(out, "");
  vpc::invalidate(shown);
  vpc::renderFrame(caps, f, shown, out);
  // 25 x 80 cells need at least a byte each when every one is written out, even though the frame
  // is all blanks.
  EXPECT_GT(out.size(), 2000u) << "a repaint sends everything again";
}

// A list in a box with a highlight bar, as the selection screens draw it.
vpc::Frame listScreen(int barRow) {
  vpc::Frame f = blankFrame(0x17);
  text(f, 1, 1, std::string(80, ' '), 0x70);
  text(f, 1, 3, "Corvalin  -  Select a contact", 0x70);
  text(f, 2, 1, "\xc9" + std::string(78, '\xcd') + "\xbb", 0x1F);
  for (int r = 3; r <= 23; ++r) {
    text(f, r, 1, "\xba", 0x1F);
    text(f, r, 80, "\xba", 0x1F);
    // The fields add up to 76 characters, columns 2 to 77, so the bar does not reach the box's
    // right edge.
    char line[79];
    std::snprintf(line, sizeof line, " %-24s %-20s %-14s (555) 01%02d-%02d ", "Contact name", "Company",
                  "City", r, r);
    text(f, r, 2, std::string(line).substr(0, 78), r == barRow ? 0x70 : 0x1E);
  }
  text(f, 24, 1, "\xc8" + std::string(78, '\xcd') + "\xbc", 0x1F);
  text(f, 25, 1, " F1 Help  Enter Select  Esc Back " + std::string(47, ' '), 0x4F);
  // barRow counts from 1 and the focus from 0. The line starts in column 2 with a blank, so the
  // name begins in column 3, which is 2 here.
  f.focusRow0 = barRow - 1;  // the name's first letter
  f.focusCol0 = 2;
  return f;
}

TEST(Renderer, ByteBudgets) {
  vpc::TermCaps caps;
  vpc::Shown shown;
  MiniTerm term(25, 80);
  std::string full;
  vpc::renderFrame(caps, listScreen(5), shown, full);
  EXPECT_LT(full.size(), 3500u) << "full 80 x 25 colour screen";
  std::string moved;
  vpc::renderFrame(caps, listScreen(6), shown, moved);
  // Moving the bar recolours 76 cells in each of two rows, 152 characters, which leaves about half
  // of the budget for colours and cursor moves.
  EXPECT_LT(moved.size(), 300u) << "highlight bar down one row";
  term.feed(full);
  term.feed(moved);
  expectShows(term, listScreen(6), true);
  EXPECT_EQ(term.r, 5) << "the terminal's cursor on the bar";
  EXPECT_EQ(term.c, 2);
}

// A screen reader follows the terminal's cursor: while the text cursor is hidden it rests
// on the focus after every update, hidden still, with no bytes where nothing moved; a
// shown cursor is where the program put it.
TEST(Renderer, TheHiddenCursorRestsOnTheFocus) {
  struct Place { int originRow0, originCol0; };
  for (const Place place : {Place{0, 0}, Place{7, 20}}) {
    SCOPED_TRACE(testing::Message() << "screen at terminal row " << place.originRow0 + 1);
    vpc::TermCaps caps;
    caps.originRow0 = place.originRow0;
    caps.originCol0 = place.originCol0;
    MiniTerm term(40, 120);
    vpc::Shown shown;
    // Feeds every output to the terminal so that term and shown stay in step, and returns the
    // bytes for checks on their number.
    auto render = [&](const vpc::Frame& f) {
      std::string out;
      vpc::renderFrame(caps, f, shown, out);
      term.feed(out);
      return out;
    };
    auto expectAt = [&](int row0, int col0, const char* what) {
      EXPECT_EQ(term.r, place.originRow0 + row0) << what;
      EXPECT_EQ(term.c, place.originCol0 + col0) << what;
    };
    vpc::Frame f = listScreen(5);
    render(f);
    expectAt(4, 2, "on the bar after a full screen");
    EXPECT_FALSE(term.cursorShown);
    EXPECT_EQ(render(f), "") << "nothing moved";
    f = listScreen(12);
    render(f);
    expectAt(11, 2, "on the bar after it moved");
    f.focusCol0 = 30;
    // A full address such as "\x1b[12;31H" is exactly 8 bytes, and so is the one on the centred
    // screen, "\x1b[19;51H".
    EXPECT_LE(render(f).size(), 8u) << "the focus alone moved: one cursor move";
    expectAt(11, 30, "the focus alone moved");
    // A negative row means no focus. The five characters start in column 70, so the cursor ends
    // behind them at 69 + 5 = 74 counted from 0.
    f.focusRow0 = -1;
    text(f, 25, 70, "12:00", 0x4F);
    render(f);
    expectAt(24, 74, "no focus: where the writing ended");
    f.focusRow0 = 3;
    f.cursorVisible = true;
    f.cursorRow0 = 20;
    f.cursorCol0 = 40;
    render(f);
    expectAt(20, 40, "a shown cursor goes before the focus");
    EXPECT_TRUE(term.cursorShown);
  }
}

// The PC has blue as 1 and red as 4, ANSI the reverse, so 0x1E must become 93;44 and 0xC2 must
// become 32;41. The second sequence carries no leading 0, because going from A to B only changes
// colours and switches blinking on; nothing has to be switched off.
TEST(Renderer, ColoursInPcOrder) {
  vpc::TermCaps caps;
  vpc::Shown shown;
  vpc::Frame f = blankFrame(0x00);
  text(f, 1, 1, "A", 0x1E);  // yellow on blue
  text(f, 1, 2, "B", 0xC2);  // green on red, blinking
  std::string out;
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_NE(out.find("\x1b[0;93;44mA"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[32;41;5mB"), std::string::npos) << out;
  EXPECT_EQ(vpc::ansiColour(6), 3) << "brown";
  EXPECT_EQ(vpc::ansiColour(3), 6) << "cyan";
}

// Without colour, an attribute is reduced to bold, underline, reverse or blink. Black on black
// must hide its text, so the X of 0x00 is sent as a blank; 0x30 turns into reverse, while 0x1F
// keeps only its brightness.
TEST(Renderer, MonochromeAttributes) {
  vpc::TermCaps caps;
  caps.colour = false;
  struct { uint8_t attr; const char* sgr; const char* shown; } table[] = {
      {0x07, "\x1b[0mX", "X"},     {0x0F, "\x1b[0;1mX", "X"}, {0x70, "\x1b[0;7mX", "X"},
      {0x01, "\x1b[0;4mX", "X"},   {0x87, "\x1b[0;5mX", "X"}, {0x00, "\x1b[0m ", " "},
      {0x30, "\x1b[0;7mX", "X"},   {0x1F, "\x1b[0;1mX", "X"},
  };
  for (auto& row : table) {
    // A new Shown for each row makes the first cell go out with its full sequence, starting from a
    // reset.
    vpc::Shown shown;
    vpc::Frame f = blankFrame(0x07);
    f.cells[0] = static_cast<uint16_t>('X' | row.attr << 8);
    std::string out;
    vpc::renderFrame(caps, f, shown, out);
    EXPECT_NE(out.find(row.sgr), std::string::npos) << std::hex << int(row.attr) << ": " << out.substr(0, 40);
  }
}

TEST(Renderer, CursorPlaceShapeAndVisibility) {
  vpc::TermCaps caps;
  caps.cursorStyle = true;
  vpc::Shown shown;
  vpc::Frame f = blankFrame();
  f.cursorVisible = true;
  f.cursorRow0 = 4;
  f.cursorCol0 = 9;
  std::string out;
  vpc::renderFrame(caps, f, shown, out);
  // Place and shape come before the cursor is made visible, so it never appears in the wrong spot.
  // Row 4 and column 9 from 0 are addressed as 5 and 10.
  const std::string tail = "\x1b[5;10H\x1b[3 q\x1b[?25h";
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << "underline cursor at row 5, column 10";
  f.blockCursor = true;
  out.clear();
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_EQ(out, "\x1b[1 q");
  f.cursorVisible = false;
  out.clear();
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_EQ(out, "\x1b[?25l");
  caps.originRow0 = 7;
  caps.originCol0 = 20;
  // Moving the origin makes everything remembered about the terminal wrong, so it has to be
  // forgotten first. The address becomes 4 + 7 + 1 = 12 and 9 + 20 + 1 = 30.
  vpc::invalidate(shown);
  f.cursorVisible = true;
  out.clear();
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_NE(out.find("\x1b[12;30H\x1b[1 q"), std::string::npos) << "on a centred screen";
}

TEST(Renderer, BottomRightCellSkippedWhereItWouldScroll) {
  vpc::TermCaps caps;
  caps.lastCellScrolls = true;
  vpc::Shown shown;
  vpc::Frame f = blankFrame();
  f.cells.back() = static_cast<uint16_t>('Z' | 0x07 << 8);
  std::string out;
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_EQ(out.find('Z'), std::string::npos);
}

// The memo editor's screen with its text from line `first`: frame, ruler, scroll bar.
vpc::Frame editorScreen(int first) {
  vpc::Frame f = blankFrame(0x17);
  text(f, 2, 30, "-= Corvalin Editor =-", 0x1F);
  text(f, 4, 1, "\x04" + std::string(78, '\xc2') + "\x12", 0x70);
  for (int r = 5; r <= 21; ++r) {
    static const char* const kWords[] = {"the", "engine", "computes", "tables", "of",
                                         "numbers", "with", "great", "care.", "She", "wrote"};
    std::string line;
    std::mt19937 words(static_cast<unsigned>(first + r - 5));
    while (line.size() < 56) line += std::string(line.empty() ? "" : " ") + kWords[words() % 11];
    line.resize(78, ' ');
    text(f, r, 1, "\xb3", 0x1F);
    text(f, r, 2, line, 0x17);
    text(f, r, 80, r == 5 ? "\x18" : r == 21 ? "\x19" : r == 6 + first % 15 ? "\x08" : "\xb0", 0x70);
  }
  text(f, 22, 1, "\xc0" + std::to_string(first + 16) + "   :1", 0x3F);
  text(f, 24, 1, " ESC-Quit   F1-Help  F2-Margin", 0x70);
  return f;
}

TEST(Renderer, ScrolledTextMovesInARegionWhenTheTerminalCan) {
  for (bool region : {true, false}) {
    vpc::TermCaps caps;
    caps.scrollRegion = region;
    caps.backColourErase = true;
    vpc::Shown shown;
    MiniTerm term(25, 80);
    std::string out;
    vpc::renderFrame(caps, editorScreen(10), shown, out);
    term.feed(out);
    int previous = 10;
    for (int first : {11, 10, 12, 15}) {  // down a line, up a line, down two, down three
      out.clear();
      vpc::renderFrame(caps, editorScreen(first), shown, out);
      term.feed(out);
      expectShows(term, editorScreen(first), true);
      // Only steps of one line have the tight limit; the larger jumps are checked for their cells
      // alone.
      if (region && std::abs(first - previous) == 1) {
        EXPECT_LT(out.size(), 190u) << "one new line and the frame's repairs, to line " << first;
      }
      if (!region) {
        EXPECT_GT(out.size(), 900u) << "every moved cell is sent again";
      }
      previous = first;
    }
  }
}

TEST(Renderer, RandomShiftsAndChangesWithAScrollRegion) {
  vpc::TermCaps caps;
  caps.scrollRegion = true;
  caps.backColourErase = true;
  MiniTerm term(25, 80);
  vpc::Shown shown;
  std::mt19937 rng(16);
  vpc::Frame f = blankFrame();
  for (auto& cell : f.cells) cell = static_cast<uint16_t>(rng());
  for (int round = 0; round < 200; ++round) {
    // The band has at least three rows and stays on the screen: bottom is at most top + 2 + (22 -
    // top) = 24.
    const int top = static_cast<int>(rng() % 20), bottom = top + 2 + static_cast<int>(rng() % (23 - top));
    const int shift = static_cast<int>(rng() % 7) - 3;
    auto row = [&](int r) { return f.cells.begin() + r * 80; };
    // The shift runs from -3 to 3, positive moving the rows up. The guard skips a shift as large
    // as the band, such as 3 in a band of three rows, where no row would be left to copy.
    if (shift > 0 && bottom - shift >= top) std::copy(row(top + shift), row(bottom + 1), row(top));
    if (shift < 0 && bottom + shift >= top) std::copy_backward(row(top), row(bottom + 1 + shift), row(bottom + 1));
    for (int k = static_cast<int>(rng() % 100); k > 0; --k) f.cells[rng() % f.cells.size()] = static_cast<uint16_t>(rng());
    std::string out;
    vpc::renderFrame(caps, f, shown, out);
    term.feed(out);
    expectShows(term, f, true);
  }
}

// The host marks the rows video memory changed since the previous frame; only those are
// compared, and a band the terminal scrolled is repaired even where it was not marked.
TEST(Renderer, OnlyTheRowsMarkedChangedAreCompared) {
  vpc::TermCaps caps;
  caps.scrollRegion = true;
  caps.backColourErase = true;
  MiniTerm term(25, 80);
  vpc::Shown shown;
  std::mt19937 rng(27);
  vpc::Frame f = blankFrame();
  for (auto& cell : f.cells) cell = static_cast<uint16_t>(rng());
  vpc::Frame before = f;
  for (int round = 0; round < 200; ++round) {
    const int top = static_cast<int>(rng() % 20), bottom = top + 2 + static_cast<int>(rng() % (23 - top));
    const int shift = static_cast<int>(rng() % 7) - 3;
    auto row = [&](int r) { return f.cells.begin() + r * 80; };
    if (shift > 0 && bottom - shift >= top) std::copy(row(top + shift), row(bottom + 1), row(top));
    if (shift < 0 && bottom + shift >= top) std::copy_backward(row(top), row(bottom + 1 + shift), row(bottom + 1));
    for (int k = static_cast<int>(rng() % 10); k > 0; --k) f.cells[rng() % f.cells.size()] = static_cast<uint16_t>(rng());
    // Bit r stands for row r counted from 0. The mask is rebuilt by comparing with the previous
    // frame, so a row that was written but ended up the same stays unmarked.
    f.changedRows = 0;
    for (int r = 0; r < 25; ++r)
      if (!std::equal(row(r), row(r + 1), before.cells.begin() + r * 80)) f.changedRows |= uint64_t{1} << r;
    std::string out;
    vpc::renderFrame(caps, f, shown, out);
    term.feed(out);
    expectShows(term, f, true);
    before = f;
  }
  // Changes one character in row 5 and marks every row except that one. The others are as last
  // sent, so output could come only from looking at row 5.
  f.cells[5 * 80] ^= 1;
  f.changedRows = ~(uint64_t{1} << 5);
  std::string out;
  vpc::renderFrame(caps, f, shown, out);
  EXPECT_EQ(out, "") << "a row not marked is not looked at";
}

}  // namespace
