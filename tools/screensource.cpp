/*
 * Turns a text screen source into a checked canvas of character cells, and that canvas into
 * compressed image bytes. readScreen passes each source line to command, which hands it to a
 * helper that changes the shared Screen; the helpers reach cells through one bounds-checked
 * accessor. Later lines overwrite earlier ones, so the order of lines in a source matters. Bad
 * input ends in fail, which exits the process, so code after a check can rely on it. compress
 * expects a Screen that has passed the checks at the end of readScreen.
 */
#include "screensource.h"

#include "console/image_codec.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "console/keys.h"
#include "platform/cp437.h"

namespace tools {

namespace {

// The same six double-line characters that panel draws; shadowCommand uses this to tell which
// cells keep their character.
bool frameLine(uint8_t ch) {
  return ch == 0xC9 || ch == 0xBB || ch == 0xC8 || ch == 0xBC || ch == 0xCD || ch == 0xBA;
}

Cell& at(Screen& s, const std::string& where, int row, int col) {
  // The limit is the current row count, not the 50 rows the canvas has room for, so a source must
  // give its rows line before it draws below row 25. Row 2, column 3 maps to index 1 * 80 + 2 =
  // 82.
  if (row < 1 || row > s.rows || col < 1 || col > kCols) fail(where, "cell off the screen");
  return s.canvas[size_t((row - 1) * kCols + (col - 1))];
}

void set(Screen& s, const std::string& where, int row, int col, uint8_t ch, uint8_t attr) {
  at(s, where, row, col) = Cell{ch, attr, true};
}

// Visits the cells row by row with both ends included; compress relies on this order for the cell
// stream.
template <typename F>
void each(const Rect& x, F f) {
  for (int row = x.t; row <= x.b; ++row)
    for (int col = x.l; col <= x.r; ++col) f(row, col);
}

void panel(Screen& s, const std::string& w, const Rect& x, uint8_t attr) {
  each(x, [&](int row, int col) {
    uint8_t ch = ' ';
    const bool top = row == x.t, bottom = row == x.b, left = col == x.l, right = col == x.r;
    // Corners must be tested first, because a corner cell also lies on an edge.
    if ((top || bottom) && (left || right))
      ch = top ? (left ? 0xC9 : 0xBB) : (left ? 0xC8 : 0xBC);
    else if (top || bottom)
      ch = 0xCD;
    else if (left || right)
      ch = 0xBA;
    set(s, w, row, col, ch, attr);
  });
}

Rect readRect(std::istringstream& in, const std::string& where) {
  Rect x{};
  // A single row or column is allowed, but reversed edges are not. Screen limits are not checked
  // here: at does that when cells are drawn, and readScreen does it for the image rectangle.
  if (!(in >> x.t >> x.l >> x.b >> x.r) || x.t > x.b || x.l > x.r) fail(where, "bad rectangle");
  return x;
}

uint8_t readAttr(std::istringstream& in, const std::string& where) {
  std::string a;
  in >> a;
  // A missing word leaves the string empty, which hexAttr rejects for its length.
  return uint8_t(hexAttr(where, a));
}

void fillCommand(Screen& s, const std::string& where, std::istringstream& in) {
  const Rect x = readRect(in, where);
  const uint8_t attr = readAttr(in, where);
  std::string rest;
  std::getline(in, rest);
  uint8_t ch = ' ';
  if (rest.find('"') != std::string::npos) {
    // The line's remainder has already been taken from the stream to look for a quote, so it is
    // wrapped in a new stream for quoted.
    std::istringstream again(rest);
    const std::string glyph = quoted(again, where);
    // The length is taken after conversion, so a character of several UTF-8 bytes still counts as
    // one.
    if (glyph.size() != 1) fail(where, "fill takes one character");
    ch = uint8_t(glyph[0]);
  }
  each(x, [&](int r, int c) { set(s, where, r, c, ch, attr); });
}

void shadowCommand(Screen& s, const std::string& where, std::istringstream& in) {
  const Rect x = readRect(in, where);
  std::string a;
  const uint8_t attr = (in >> a) ? uint8_t(hexAttr(where, a)) : 0x0F;
  each(x, [&](int r, int c) {
    Cell& cell = at(s, where, r, c);
    // Frame cells only change colour, so a shadow can fall across a panel's border without
    // breaking it. Any other cell, even an undrawn one, becomes a blank and counts as drawn.
    if (cell.drawn && frameLine(cell.ch))
      cell.attr = 0x08;
    else
      set(s, where, r, c, ' ', attr);
  });
}

void paintCommand(Screen& s, const std::string& where, std::istringstream& in) {
  const Rect x = readRect(in, where);
  const uint8_t attr = readAttr(in, where);
  each(x, [&](int r, int c) {
    Cell& cell = at(s, where, r, c);
    // Painting sets no character, so an undrawn cell would have a colour but nothing to show.
    if (!cell.drawn) fail(where, "paint on an undrawn cell");
    cell.attr = attr;
  });
}

void settingCommand(Screen& s, const std::string& where, const std::string& op,
                    std::istringstream& in) {
  if (op == "kind") {
    std::string k;
    in >> k;
    if (k != "show" && k != "unpack") fail(where, "kind is show or unpack");
    s.unpack = k == "unpack";
    s.haveKind = true;
  } else if (op == "rows") {
    if (!(in >> s.rows) || (s.rows != 25 && s.rows != 43 && s.rows != 50))
      fail(where, "rows are 25, 43 or 50");
  } else if (op == "rect") {
    const Rect x = readRect(in, where);
    s.top = x.t, s.left = x.l, s.bottom = x.b, s.right = x.r;
  } else if (op == "transition") {
    // The code has to fit in one byte, and negative values are refused because -1 means that no
    // transition was given.
    if (!(in >> s.transition) || s.transition < 0 || s.transition > 255)
      fail(where, "bad transition");
  }
}

int keyCode(const std::string& where, const std::string& name) {
  if (name == "Enter") return console::kKeyEnter;
  if (name == "Escape") return console::kKeyEscape;
  if (name == "Space") return ' ';
  if (name == "Up") return console::kKeyUp;
  if (name == "Down") return console::kKeyDown;
  if (name.size() >= 2 && name[0] == 'F' &&
      name.find_first_not_of("0123456789", 1) == std::string::npos) {
    // The name is known to be digits after the F, so F12 gives 12, while F0 and F13 drop through
    // to the failure below.
    const int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 12) return console::functionKey(n);
  }
  fail(where, "unknown key " + name);
}

void drawText(Screen& s, const std::string& where, int row, int col, uint8_t attr,
              const std::string& text) {
  for (size_t k = 0; k < text.size(); ++k)
    set(s, where, row, col + int(k), uint8_t(text[k]), attr);
}

void textCommand(Screen& s, const std::string& where, const std::string& op,
                 std::istringstream& in) {
  int row = 0, col = 0;
  std::string a, key;
  // The key name is read only for key lines; what is left in the stream is then the quoted text.
  if (!(in >> row >> col >> a) || (op == "key" && !(in >> key)))
    fail(where, op + " ROW COL ATTR " + (op == "key" ? "KEY " : "") + "\"...\"");
  const uint8_t attr = uint8_t(hexAttr(where, a));
  const std::string text = quoted(in, where);
  drawText(s, where, row, col, attr, text);
  // Both columns are inclusive: seven characters starting at column 5 cover columns 5 to 11.
  if (op == "key") s.keys.push_back({row, col, col + int(text.size()) - 1, keyCode(where, key)});
}

void command(Screen& s, const std::string& where, const std::string& line) {
  std::istringstream in(line);
  std::string op;
  in >> op;
  if (op == "kind" || op == "rows" || op == "rect" || op == "transition") {
    settingCommand(s, where, op, in);
  } else if (op == "backdrop") {
    // Covers only the rows known at this point, so a rows line that comes later leaves the added
    // rows undrawn.
    each({1, 1, s.rows, kCols}, [&](int r, int c) { set(s, where, r, c, 0xB1, 0x19); });
  } else if (op == "fill") {
    fillCommand(s, where, in);
  } else if (op == "panel") {
    const Rect x = readRect(in, where);
    panel(s, where, x, readAttr(in, where));
  } else if (op == "shadow") {
    shadowCommand(s, where, in);
  } else if (op == "paint") {
    paintCommand(s, where, in);
  } else if (op == "text" || op == "key") {
    textCommand(s, where, op, in);
  } else {
    fail(where, "unknown command " + op);
  }
}

}  // namespace

void fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << "\n";
  std::exit(1);
}

std::string cp437(const std::string& where, const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    // The bound makes sure both digits after \x exist. The byte goes out as it is, without the
    // code page lookup, which makes this the way to write characters below 20h.
    if (b == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x') {
      out += char(std::stoi(utf8.substr(i + 2, 2), nullptr, 16));
      i += 4;
      continue;
    }
    char32_t cp = 0;
    // The loop has no increment of its own and counts on nextUtf8 to move i past the character.
    if (!vpc::nextUtf8(utf8, i, cp)) fail(where, "broken UTF-8");
    const int ch = cp < 0x20 ? -1 : vpc::unicodeToCp437(cp);
    if (ch < 0) fail(where, "character not in code page 437");
    out += char(ch);
  }
  return out;
}

std::string quoted(std::istringstream& in, const std::string& where) {
  std::string rest;
  std::getline(in, rest);
  // Taking the first and the last quote lets the text contain quotes itself; a lone quote makes
  // both positions equal and is refused.
  const size_t a = rest.find('"'), b = rest.rfind('"');
  if (a == std::string::npos || b == a) fail(where, "expected a quoted string");
  return cp437(where, rest.substr(a + 1, b - a - 1));
}

int hexAttr(const std::string& where, const std::string& word) {
  // stoi alone would also accept signs, leading spaces and trailing text, so the form is checked
  // first; "1F" gives 31.
  if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    fail(where, "attribute must be two hex digits: " + word);
  return std::stoi(word, nullptr, 16);
}

Screen readScreen(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) fail(path.string(), "cannot read");
  Screen s;
  s.name = path.stem().string();
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const size_t first = line.find_first_not_of(" \t\r");
    // # starts a comment only as the first non-blank character, so it can be used freely inside
    // quoted text.
    if (first == std::string::npos || line[first] == '#') continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    command(s, path.string() + ":" + std::to_string(number), line);
  }
  const std::string where = path.string();
  if (!s.haveKind) fail(where, "no kind");
  // The edges start at 0, so a source without a rect line fails here as well as one whose
  // rectangle leaves the screen.
  if (s.top < 1 || s.bottom > s.rows || s.left < 1 || s.right > kCols) fail(where, "no rect");
  // An unpack screen must have a transition and a show screen must not; 0 counts as given.
  if (s.unpack != (s.transition >= 0)) fail(where, "transition is for unpack screens only");
  // Runs after the bounds check above, so at cannot fail here and the message names the first
  // undrawn cell.
  each({s.top, s.left, s.bottom, s.right}, [&](int r, int c) {
    if (!at(s, where, r, c).drawn)
      fail(where, "cell " + std::to_string(r) + "," + std::to_string(c) + " never drawn");
  });
  return s;
}

// Greedy run-length form: each maximal run of identical cells (at most 256 to an escape)
// becomes an escape when that is shorter; a lone cell of character 7 must be an escape.
std::vector<uint8_t> compress(const Screen& s) {
  std::vector<console::codec::ImageCell> cells;
  each({s.top, s.left, s.bottom, s.right}, [&](int r, int c) {
    cells.push_back({s.cell(r, c).ch, s.cell(r, c).attr});
  });
  return console::codec::encodeImage({s.top, s.left, s.bottom, s.right}, cells);
}

}  // namespace tools
