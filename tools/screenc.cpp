// Build-time compiler for the built-in screens: reads the text sources of data/screens/
// and writes a C++ source holding each screen as a run-length compressed image.
//
//   screenc OUTPUT.cpp SOURCE.txt...
//
// A source draws on an 80 x 25 canvas with absolute 1-based rows and columns; the image
// keeps the cells of its rectangle. Lines (# starts a comment):
//   kind show|unpack            drawn in place, or unpacked with a transition code
//   rect TOP LEFT BOTTOM RIGHT  the image's rectangle
//   transition CODE             unpack screens only
//   backdrop                    the whole canvas in light shade on blue (B1h, 19h)
//   fill T L B R ATTR ["c"]     cells of one character (blank when omitted)
//   panel T L B R ATTR          double-line frame with a blank interior
//   shadow T L B R [ATTR]       blanks in ATTR (default 0F); frame lines stay, in 08h
//   paint T L B R ATTR          attributes only
//   text ROW COL ATTR "..."     a string, UTF-8 mapped to code page 437 (\xNN allowed)
//   key ROW COL ATTR KEY "..."  a key's text on a key bar; the cells it covers are the
//                               key's mouse place (KEY: F1-F12, Enter, Space, Up, Down)
// Attributes are two hex digits. Every cell of the rectangle must be drawn.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/image_codec.h"
#include "console/keys.h"
#include "platform/cp437.h"

namespace {

constexpr int kRows = 25, kCols = 80;
namespace codec = console::codec;

struct Cell {
  uint8_t ch = 0, attr = 0;
  bool drawn = false;
};

struct KeyPlace { int row, first, last, code; };

struct Screen {
  std::string name;
  std::vector<KeyPlace> keys;
  bool unpack = false;
  bool haveKind = false;
  int top = 0, left = 0, bottom = 0, right = 0;
  int transition = -1;
  std::array<Cell, kRows * kCols> canvas{};
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << "\n";
  std::exit(1);
}

// Decodes a quoted UTF-8 string (the quotes already removed) into code page 437.
std::string cp437(const std::string& where, const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    if (b == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x') {
      out += char(std::stoi(utf8.substr(i + 2, 2), nullptr, 16));
      i += 4;
      continue;
    }
    uint32_t cp = b;
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (extra) cp = b & (0x3F >> extra);
    if (i + size_t(extra) >= utf8.size()) fail(where, "broken UTF-8");
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
    i += size_t(extra) + 1;
    const int ch = cp >= 0x20 ? vpc::unicodeToCp437(cp) : -1;
    if (ch < 0) fail(where, "character not in code page 437");
    out += char(ch);
  }
  return out;
}

bool frameLine(uint8_t ch) {
  return ch == 0xC9 || ch == 0xBB || ch == 0xC8 || ch == 0xBC || ch == 0xCD || ch == 0xBA;
}

Cell& at(Screen& s, const std::string& where, int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) fail(where, "cell off the screen");
  return s.canvas[size_t((row - 1) * kCols + (col - 1))];
}

void set(Screen& s, const std::string& where, int row, int col, uint8_t ch, uint8_t attr) {
  Cell& c = at(s, where, row, col);
  c = Cell{ch, attr, true};
}

struct Rect { int t, l, b, r; };

template <typename F>
void each(const Rect& x, F f) {
  for (int row = x.t; row <= x.b; ++row)
    for (int col = x.l; col <= x.r; ++col) f(row, col);
}

void panel(Screen& s, const std::string& w, const Rect& x, uint8_t attr) {
  each(x, [&](int row, int col) {
    uint8_t ch = ' ';
    const bool top = row == x.t, bottom = row == x.b, left = col == x.l, right = col == x.r;
    if ((top || bottom) && (left || right))
      ch = top ? (left ? 0xC9 : 0xBB) : (left ? 0xC8 : 0xBC);
    else if (top || bottom)
      ch = 0xCD;
    else if (left || right)
      ch = 0xBA;
    set(s, w, row, col, ch, attr);
  });
}

// Reads a quoted string from the rest of a line.
std::string quoted(std::istringstream& in, const std::string& where) {
  std::string rest;
  std::getline(in, rest);
  const size_t a = rest.find('"'), b = rest.rfind('"');
  if (a == std::string::npos || b == a) fail(where, "expected a quoted string");
  return cp437(where, rest.substr(a + 1, b - a - 1));
}

int hexAttr(const std::string& where, const std::string& word) {
  if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    fail(where, "attribute must be two hex digits: " + word);
  return std::stoi(word, nullptr, 16);
}

int keyCode(const std::string& where, const std::string& name) {
  if (name == "Enter") return console::kKeyEnter;
  if (name == "Space") return ' ';
  if (name == "Up") return console::kKeyUp;
  if (name == "Down") return console::kKeyDown;
  if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 12) return console::functionKey(n);
  }
  fail(where, "unknown key " + name);
}

Rect readRect(std::istringstream& in, const std::string& where) {
  Rect x{};
  if (!(in >> x.t >> x.l >> x.b >> x.r) || x.t > x.b || x.l > x.r) fail(where, "bad rectangle");
  return x;
}

void command(Screen& s, const std::string& where, const std::string& line) {
  std::istringstream in(line);
  std::string op;
  in >> op;
  if (op == "kind") {
    std::string k;
    in >> k;
    if (k != "show" && k != "unpack") fail(where, "kind is show or unpack");
    s.unpack = k == "unpack";
    s.haveKind = true;
  } else if (op == "rect") {
    const Rect x = readRect(in, where);
    s.top = x.t, s.left = x.l, s.bottom = x.b, s.right = x.r;
  } else if (op == "transition") {
    if (!(in >> s.transition) || s.transition < 0 || s.transition > 255)
      fail(where, "bad transition");
  } else if (op == "backdrop") {
    each({1, 1, kRows, kCols}, [&](int r, int c) { set(s, where, r, c, 0xB1, 0x19); });
  } else if (op == "fill") {
    const Rect x = readRect(in, where);
    std::string a;
    in >> a;
    const uint8_t attr = uint8_t(hexAttr(where, a));
    std::string rest;
    std::getline(in, rest);
    uint8_t ch = ' ';
    if (rest.find('"') != std::string::npos) {
      std::istringstream again(rest);
      const std::string glyph = quoted(again, where);
      if (glyph.size() != 1) fail(where, "fill takes one character");
      ch = uint8_t(glyph[0]);
    }
    each(x, [&](int r, int c) { set(s, where, r, c, ch, attr); });
  } else if (op == "panel") {
    const Rect x = readRect(in, where);
    std::string a;
    in >> a;
    panel(s, where, x, uint8_t(hexAttr(where, a)));
  } else if (op == "shadow") {
    const Rect x = readRect(in, where);
    std::string a;
    const uint8_t attr = (in >> a) ? uint8_t(hexAttr(where, a)) : 0x0F;
    each(x, [&](int r, int c) {
      Cell& cell = at(s, where, r, c);
      if (cell.drawn && frameLine(cell.ch))
        cell.attr = 0x08;
      else
        set(s, where, r, c, ' ', attr);
    });
  } else if (op == "paint") {
    const Rect x = readRect(in, where);
    std::string a;
    in >> a;
    const uint8_t attr = uint8_t(hexAttr(where, a));
    each(x, [&](int r, int c) {
      Cell& cell = at(s, where, r, c);
      if (!cell.drawn) fail(where, "paint on an undrawn cell");
      cell.attr = attr;
    });
  } else if (op == "text" || op == "key") {
    int row = 0, col = 0;
    std::string a, key;
    if (!(in >> row >> col >> a) || (op == "key" && !(in >> key)))
      fail(where, op + " ROW COL ATTR " + (op == "key" ? "KEY " : "") + "\"...\"");
    const uint8_t attr = uint8_t(hexAttr(where, a));
    const std::string text = quoted(in, where);
    for (size_t k = 0; k < text.size(); ++k)
      set(s, where, row, col + int(k), uint8_t(text[k]), attr);
    if (op == "key") s.keys.push_back({row, col, col + int(text.size()) - 1, keyCode(where, key)});
  } else {
    fail(where, "unknown command " + op);
  }
}

Screen readScreen(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) fail(path.string(), "cannot read");
  Screen s;
  s.name = path.stem().string();
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    command(s, path.string() + ":" + std::to_string(number), line);
  }
  const std::string where = path.string();
  if (!s.haveKind) fail(where, "no kind");
  if (s.top < 1 || s.bottom > kRows || s.left < 1 || s.right > kCols) fail(where, "no rect");
  if (s.unpack != (s.transition >= 0)) fail(where, "transition is for unpack screens only");
  each({s.top, s.left, s.bottom, s.right}, [&](int r, int c) {
    if (!at(s, where, r, c).drawn)
      fail(where, "cell " + std::to_string(r) + "," + std::to_string(c) + " never drawn");
  });
  return s;
}

std::vector<uint8_t> compress(const Screen& s) {
  std::vector<codec::ImageCell> cells;
  each({s.top, s.left, s.bottom, s.right}, [&](int r, int c) {
    const Cell& cell = s.canvas[size_t((r - 1) * kCols + (c - 1))];
    cells.push_back({cell.ch, cell.attr});
  });
  std::vector<uint8_t> out = codec::encodeImage({s.top, s.left, s.bottom, s.right}, cells);
  if (s.unpack) out.push_back(uint8_t(s.transition));
  return out;
}

void writeScreen(std::ostream& out, const Screen& s, const std::vector<uint8_t>& bytes) {
  out << "const uint8_t " << s.name << "Bytes[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ");
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
    out << hex;
  }
  out << "\n};\n";
  if (!s.keys.empty()) {
    out << "const KeyPlace " << s.name << "Keys[] = {\n";
    for (const KeyPlace& k : s.keys)
      out << "    {" << k.row << ", " << k.first << ", " << k.last << ", " << k.code << "},\n";
    out << "};\n";
  }
  out << "extern const BuiltInImage " << s.name << ";\n";
  out << "const BuiltInImage " << s.name << "{\"" << s.name << "\", " << s.name << "Bytes, "
      << bytes.size() << ", " << (s.unpack ? "true" : "false") << ", {";
  if (!s.keys.empty()) out << s.name << "Keys, " << s.keys.size();
  out << "}};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: screenc OUTPUT.cpp SOURCE.txt...\n";
    return 2;
  }
  std::ostringstream out;
  out << "// Generated by screenc from data/screens; do not edit.\n"
      << "#include <cstdint>\n\n#include \"console/builtin_screens.h\"\n\n"
      << "namespace console::screen_data {\n\n";
  for (int i = 2; i < argc; ++i) {
    const Screen s = readScreen(argv[i]);
    writeScreen(out, s, compress(s));
  }
  out << "}  // namespace console::screen_data\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file) fail(argv[1], "cannot write");
  return 0;
}
