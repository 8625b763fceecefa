// The built-in screens: their rectangles and transition codes, every cell against the
// golden dump kept beside each screen's source, and the compressed images.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/builtin_screens.h"
#include "console/keys.h"
#include "platform/cp437.h"
#include "video_fixture.h"

using namespace console;

namespace {

constexpr uint16_t kSentinel = makeCell('~', 0x5A);

// What a screen was drawn to be: its rectangle and the transition code it is shown with
// (-1 for screens drawn in place). A screen added since need not be listed here: it is
// held to its own rectangle and to its golden dump.
struct Expected {
  const char* name;
  int top, left, bottom, right;
  int transition;
};

constexpr Expected kExpected[] = {
    {"memoExitBox", 10, 27, 15, 52, -1},      {"savePathBox", 9, 17, 15, 62, -1},
    {"badFileNameBox", 9, 17, 15, 62, -1},    {"callKeyBar", 24, 5, 24, 76, -1},
    {"marginKeysBar", 23, 1, 25, 80, -1},     {"marginPromptBar", 23, 1, 25, 80, -1},
    {"editorFrame", 1, 1, 25, 80, -1},        {"blankScreen", 1, 1, 25, 80, -1},
    {"printerNotReadyScreen", 1, 1, 25, 80, -1},
    {"recordViewScreen", 1, 1, 25, 80, 4},    {"mainMenuScreen", 1, 1, 25, 80, 4},
    {"noDirectoryScreen", 1, 1, 25, 80, 4},   {"preparingPrintScreen", 1, 1, 25, 80, 4},
    {"printingLogScreen", 1, 1, 25, 80, 4},   {"selectionScreen", 1, 1, 25, 80, 4},
    {"titleScreen", 1, 1, 25, 80, 2},         {"deletionScreen", 1, 1, 25, 80, 4},
    {"printingScreen", 1, 1, 25, 80, 4},     {"memoReplaceBox", 10, 24, 14, 55, -1},
    {"memoUnsavedBox", 10, 27, 13, 52, -1}};

const BuiltInImage& image(const std::string& name) {
  for (const BuiltInImage& i : builtInImages())
    if (name == i.name) return i;
  throw std::invalid_argument(name);
}

// The rectangle the image's header names.
struct Rect {
  int top, left, bottom, right;
};
Rect rectOf(const BuiltInImage& i) { return {i.bytes[0], i.bytes[1], i.bytes[2], i.bytes[3]}; }

// The 80 x 25 cells a screen leaves over a screen full of sentinel cells.
struct Picture {
  std::vector<uint16_t> cells = std::vector<uint16_t>(2000, kSentinel);
  int16_t transition = -1;
  uint8_t ch(int row, int col) const { return cellChar(cells[(row - 1) * 80 + col - 1]); }
  uint8_t attr(int row, int col) const { return cellAttr(cells[(row - 1) * 80 + col - 1]); }
};

// Through the screen's own operation, as the program draws it.
Picture draw(const BuiltInImage& s) {
  Picture p;
  if (s.unpack) {
    s.unpack(p.transition, p.cells.data());
    return p;
  }
  for (int i = 0; i < 2000; ++i) {
    vpc::pageMemory(0)[2 * i] = cellChar(kSentinel);
    vpc::pageMemory(0)[2 * i + 1] = cellAttr(kSentinel);
  }
  s.show(0);
  for (int i = 0; i < 2000; ++i)
    p.cells[i] = makeCell(vpc::pageMemory(0)[2 * i], vpc::pageMemory(0)[2 * i + 1]);
  return p;
}

// ---- Golden dumps ----------------------------------------------------------------------
// Each screen's 25 rows as data/screens/<name>.golden keeps them, beside the source: a
// row's characters (UTF-8) on a "text" line, its attributes (hex pairs) on an "attr"
// line. Cells the screen does not draw keep the sentinel, "~" in 5A.

const std::filesystem::path kGoldenDir = std::filesystem::path(TEST_SOURCE_DIR) / ".." / "data" / "screens";

std::string rowLabel(int row) {
  char label[4];
  std::snprintf(label, sizeof label, "%02d", row);
  return label;
}

std::vector<std::string> dumpLines(const Picture& p) {
  std::vector<std::string> lines;
  for (int row = 1; row <= 25; ++row) {
    std::string text, attrs;
    for (int col = 1; col <= 80; ++col) {
      text += char(p.ch(row, col));
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", p.attr(row, col));
      attrs += hex;
    }
    lines.push_back("text " + rowLabel(row) + " " + vpc::cp437ToUtf8(text));
    lines.push_back("attr " + rowLabel(row) + " " + attrs);
  }
  return lines;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The cells of a dump line after its label: code points of a text line, hex pairs of an
// attribute line.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  const std::string body = line.size() > 8 ? line.substr(8) : "";
  const bool text = line.rfind("text", 0) == 0;
  for (size_t i = 0; i < body.size();) {
    size_t n = 2;
    if (text) {
      const uint8_t b = uint8_t(body[i]);
      n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    }
    cells.push_back(body.substr(i, n));
    i += n;
  }
  return cells;
}

// One line per differing cell: where, what the golden dump has, what the screen has.
std::string differences(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  std::string out;
  for (size_t k = 0; k < std::max(want.size(), got.size()); ++k) {
    const std::string w = k < want.size() ? want[k] : "", g = k < got.size() ? got[k] : "";
    if (w == g) continue;
    const std::vector<std::string> wc = cellsOf(w), gc = cellsOf(g);
    for (size_t c = 0; c < std::max(wc.size(), gc.size()); ++c) {
      const std::string a = c < wc.size() ? wc[c] : "(none)", b = c < gc.size() ? gc[c] : "(none)";
      if (a != b)
        out += "  " + g.substr(0, 7) + " col " + std::to_string(c + 1) + ": golden " + a +
               ", screen " + b + "\n";
    }
  }
  return out;
}

class BuiltInScreenTest : public VideoTest {};

}  // namespace

TEST_F(BuiltInScreenTest, EachScreenKeepsToItsRectangleAndTransition) {
  ASSERT_EQ(builtInImages().size(), size_t(kBuiltInScreenCount));
  for (const BuiltInImage& s : builtInImages()) {
    ASSERT_TRUE((s.show == nullptr) != (s.unpack == nullptr)) << s.name;
    const Picture p = draw(s);
    if (s.unpack) {
      EXPECT_GE(p.transition, 0) << s.name;
      EXPECT_LE(p.transition, 11) << s.name;
    } else {
      EXPECT_EQ(p.transition, -1) << s.name;
    }
    const Rect r = rectOf(s);
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        const bool inside = row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
        const uint16_t cell = p.cells[(row - 1) * 80 + col - 1];
        ASSERT_EQ(cell == kSentinel, !inside) << s.name << " " << row << "," << col;
        ASSERT_NE(cellChar(cell), 7) << s.name;
      }
  }
}

TEST_F(BuiltInScreenTest, TheListedScreensHaveTheirRectanglesAndTransitions) {
  for (const Expected& e : kExpected) {
    const BuiltInImage& s = image(e.name);
    const Rect r = rectOf(s);
    EXPECT_EQ(r.top, e.top) << e.name;
    EXPECT_EQ(r.left, e.left) << e.name;
    EXPECT_EQ(r.bottom, e.bottom) << e.name;
    EXPECT_EQ(r.right, e.right) << e.name;
    EXPECT_EQ(s.unpack != nullptr, e.transition >= 0) << e.name;
    EXPECT_EQ(draw(s).transition, e.transition) << e.name;
  }
}

// Set CORVALIN_UPDATE_GOLDEN=1 to write the dumps anew after a deliberate change to a
// screen source, then review the difference like code.
TEST_F(BuiltInScreenTest, EachScreenMatchesItsGoldenDump) {
  const bool update = std::getenv("CORVALIN_UPDATE_GOLDEN") != nullptr;
  for (const BuiltInImage& s : builtInImages()) {
    const std::filesystem::path path = kGoldenDir / (std::string(s.name) + ".golden");
    const std::vector<std::string> got = dumpLines(draw(s));
    if (update) {
      std::ofstream out(path, std::ios::binary);
      out << "# " << s.name << " drawn over \"~\" cells in 5A: each row's characters, then its\n"
          << "# attributes as hex pairs. Written by the built-in screen test; review changes.\n";
      for (const std::string& line : got) out << line << "\n";
      continue;
    }
    const std::vector<std::string> want = readLines(path);
    ASSERT_FALSE(want.empty()) << path << " is missing";
    EXPECT_TRUE(want == got) << s.name << " differs from " << path << ":\n"
                             << differences(want, got);
  }
}

// Two rules a rewritten golden dump must not lose.
TEST_F(BuiltInScreenTest, TitleCreditsLineSitsInsideThePanel) {
  const Picture p = draw(image("titleScreen"));
  std::string row;
  for (int col = 9; col <= 72; ++col) {
    row += char(p.ch(15, col));
    EXPECT_EQ(p.attr(15, col), 0x70);
  }
  EXPECT_NE(row.find_first_not_of(' '), std::string::npos);
}

TEST_F(BuiltInScreenTest, BlankScreenIsAllBlanksInBrightWhite) {
  const Picture p = draw(image("blankScreen"));
  for (uint16_t cell : p.cells) ASSERT_EQ(cell, makeCell(' ', 0x0F));
}

TEST_F(BuiltInScreenTest, ImagesAreCompressed) {
  for (const BuiltInImage& i : builtInImages()) {
    const size_t bytes = i.size - (i.unpack ? 1 : 0);
    EXPECT_GE(bytes, 36u) << i.name;
    EXPECT_LE(bytes, 838u) << i.name;
  }
  EXPECT_EQ(image("blankScreen").size, 36u);
  EXPECT_EQ(image("recordViewScreen").size, 838u + 1);  // image and its transition code
}

TEST_F(BuiltInScreenTest, UnpackFillsOnlyTheCellAreaAndShowUsesTheMap) {
  ScreenBuffer buffer;
  buffer.fill(kSentinel);
  int16_t code = -1;
  titleScreen(code, &buffer[2]);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(buffer[0], kSentinel);  // the header words are the caller's to store
  EXPECT_EQ(buffer[1], kSentinel);
  EXPECT_EQ(buffer[2], makeCell(0xB1, 0x19));

  fillPage(0, ' ', 0x07);
  savePathBox(3);
  EXPECT_EQ(at(0, 9, 17), 0x70);   // panel stays black on grey
  EXPECT_EQ(at(0, 12, 20), 0x0F);  // the entry area too
  editorFrame(3);
  EXPECT_EQ(at(0, 1, 1), 0x0F);    // backdrop 19h becomes 0Fh
}

namespace {

// The key places come from the screen sources: each answers a left press on any cell of
// its text, and only there.
TEST(KeyBars, APlaceAnswersTheLeftButtonOnItsTextOnly) {
  const auto left = [](int row, int col) { return MouseSample{int16_t(col), int16_t(row), 1}; };
  const struct {
    const char* what;
    KeyBar bar;
    MouseSample mouse;
    int16_t code;
  } cases[] = {
      {"F3 first cell", callKeyBarKeys(), left(24, 15), kKeyF3},
      {"F3 last cell", callKeyBarKeys(), left(24, 25), kKeyF3},
      {"between F3 and F4", callKeyBarKeys(), left(24, 26), 0},
      {"F10-Main Menu end", callKeyBarKeys(), left(24, 65), kKeyF10},
      {"right button", callKeyBarKeys(), MouseSample{15, 24, 2}, 0},
      {"both buttons", callKeyBarKeys(), MouseSample{15, 24, 3}, 0},
      {"F2-Dial", recordViewScreenKeys(), left(24, 30), kKeyF2},
      {"F10 of the viewing screen", recordViewScreenKeys(), left(24, 44), kKeyF10},
      {"another row", recordViewScreenKeys(), left(23, 44), 0},
      {"selection F10", selectionScreenKeys(), left(24, 13), kKeyF10},
      {"selection up arrow", selectionScreenKeys(), left(12, 77), kKeyUp},
      {"selection down arrow", selectionScreenKeys(), left(14, 77), kKeyDown},
      {"SpaceBar to Select", deletionScreenKeys(), left(24, 47), ' '},
      {"Enter to Delete", deletionScreenKeys(), left(24, 61), kKeyEnter},
      {"deletion down arrow", deletionScreenKeys(), left(14, 77), kKeyDown},
      {"ESC-Quit", editorFrameKeys(), left(24, 4), kKeyEscape},
      {"F1-Help last cell", editorFrameKeys(), left(24, 27), kKeyF1},
      {"the help arrows beside F1", editorFrameKeys(), left(24, 30), 0},
      {"F2-Change Margin end", editorFrameKeys(), left(24, 62), kKeyF2},
      {"Exit-Help", editorFrameKeys(), left(24, 70), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keyBarHit(c.bar, c.mouse), c.code) << c.what;
}

}  // namespace
