// The screen sources of data/screens/ and data/forms/, shared by the build-time tools:
// a canvas drawn by text commands, checked, and run-length compressed.
//
// A source draws on an 80-column canvas with absolute 1-based rows and columns; the
// image keeps the cells of its rectangle. Lines (# starts a comment):
//   kind show|unpack            drawn in place, or unpacked with a transition code
//   rows 25|43|50               the text rows the screen needs (default 25)
//   rect TOP LEFT BOTTOM RIGHT  the image's rectangle
//   transition CODE             the transitionCode it is shown with
//   backdrop                    the whole canvas in light shade on blue (B1h, 19h)
//   fill T L B R ATTR ["c"]     cells of one character (blank when omitted)
//   panel T L B R ATTR          double-line frame with a blank interior
//   shadow T L B R [ATTR]       blanks in ATTR (default 0F); frame lines stay, in 08h
//   paint T L B R ATTR          attributes only
//   text ROW COL ATTR "..."     a string, UTF-8 mapped to code page 437 (\xNN allowed)
//   key ROW COL ATTR KEY "..."  a key's text on a key bar; the cells it covers are the
//                               key's mouse place (KEY: F1-F12, Enter, Escape, Space,
//                               Up, Down)
// Attributes are two hex digits. Every cell of the rectangle must be drawn.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tools {

constexpr int kMaxRows = 50, kCols = 80;

struct Cell {
  uint8_t ch = 0, attr = 0;
  bool drawn = false;
};

struct Rect { int t, l, b, r; };

struct KeyPlace { int row, first, last, code; };

struct Screen {
  std::string name;
  std::vector<KeyPlace> keys;
  bool unpack = false;
  bool haveKind = false;
  int rows = 25;
  int top = 0, left = 0, bottom = 0, right = 0;
  int transition = -1;
  std::array<Cell, kMaxRows * kCols> canvas{};

  const Cell& cell(int row, int col) const {
    return canvas[size_t((row - 1) * kCols + (col - 1))];
  }
};

[[noreturn]] void fail(const std::string& where, const std::string& what);

// UTF-8 (the quotes already removed) to code page 437 through the core's one table;
// a character the code page lacks fails with `where`.
std::string cp437(const std::string& where, const std::string& utf8);
// The quoted string that ends a command line, converted.
std::string quoted(std::istringstream& in, const std::string& where);
int hexAttr(const std::string& where, const std::string& word);
// Reads and checks a source; the screen's name is the file's stem.
Screen readScreen(const std::filesystem::path& path);

// Header top, left, bottom, right, then the cell stream (no transition byte).
std::vector<uint8_t> compress(const Screen& s);

}  // namespace tools
