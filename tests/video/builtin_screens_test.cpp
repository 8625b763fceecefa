// The built-in screens: their rectangles and transition codes, every cell against the
// golden dump kept beside each screen's source, and the compressed images.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/builtin_screens.h"
#include "console/keys.h"
#include "platform/cp437.h"
#include "video_fixture.h"

using namespace console;

namespace {

constexpr uint16_t kSentinel = makeCell('~', 0x5A);

struct Screen {
  const char* name;
  int top, left, bottom, right;
  int transition;  // -1 for screens drawn in place
  std::function<void(int16_t&, uint16_t*)> unpack;
  std::function<void(int16_t)> show;
};

using Unpack = void (*)(int16_t&, uint16_t*);
using Show = void (*)(int16_t);

Screen shown(const char* name, int t, int l, int b, int r, Show f) {
  return {name, t, l, b, r, -1, nullptr, f};
}
Screen unpacked(const char* name, int transition, Unpack f) {
  return {name, 1, 1, 25, 80, transition, f, nullptr};
}

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all = {
      shown("memoExitBox", 10, 27, 15, 52, memoExitBox),
      shown("savePathBox", 9, 17, 15, 62, savePathBox),
      shown("badFileNameBox", 9, 17, 15, 62, badFileNameBox),
      shown("callKeyBar", 24, 5, 24, 76, callKeyBar),
      shown("marginKeysBar", 23, 1, 25, 80, marginKeysBar),
      shown("marginPromptBar", 23, 1, 25, 80, marginPromptBar),
      shown("editorFrame", 1, 1, 25, 80, editorFrame),
      shown("blankScreen", 1, 1, 25, 80, blankScreen),
      shown("printerNotReadyScreen", 1, 1, 25, 80, printerNotReadyScreen),
      unpacked("recordViewScreen", 4, recordViewScreen),
      unpacked("mainMenuScreen", 4, mainMenuScreen),
      unpacked("noDirectoryScreen", 4, noDirectoryScreen),
      unpacked("preparingPrintScreen", 4, preparingPrintScreen),
      unpacked("printingLogScreen", 4, printingLogScreen),
      unpacked("selectionScreen", 4, selectionScreen),
      unpacked("titleScreen", 2, titleScreen),
      unpacked("deletionScreen", 4, deletionScreen),
      unpacked("printingScreen", 4, printingScreen),
      shown("memoReplaceBox", 10, 24, 14, 55, memoReplaceBox),
      shown("memoUnsavedBox", 10, 27, 13, 52, memoUnsavedBox)};
  return all;
}

const Screen& screen(const std::string& name) {
  for (const Screen& s : screens())
    if (name == s.name) return s;
  throw std::invalid_argument(name);
}

// The 80 x 25 cells a screen leaves over a screen full of sentinel cells.
struct Picture {
  std::vector<uint16_t> cells = std::vector<uint16_t>(2000, kSentinel);
  int16_t transition = -1;
  uint8_t ch(int row, int col) const { return cellChar(cells[(row - 1) * 80 + col - 1]); }
  uint8_t attr(int row, int col) const { return cellAttr(cells[(row - 1) * 80 + col - 1]); }
};

Picture draw(const Screen& s) {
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
  for (const Screen& s : screens()) {
    const Picture p = draw(s);
    EXPECT_EQ(p.transition, s.transition) << s.name;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        const bool inside = row >= s.top && row <= s.bottom && col >= s.left && col <= s.right;
        const uint16_t cell = p.cells[(row - 1) * 80 + col - 1];
        ASSERT_EQ(cell == kSentinel, !inside) << s.name << " " << row << "," << col;
        ASSERT_NE(cellChar(cell), 7) << s.name;
      }
  }
}

// Set CORVALIN_UPDATE_GOLDEN=1 to write the dumps anew after a deliberate change to a
// screen source, then review the difference like code.
TEST_F(BuiltInScreenTest, EachScreenMatchesItsGoldenDump) {
  const bool update = std::getenv("CORVALIN_UPDATE_GOLDEN") != nullptr;
  for (const Screen& s : screens()) {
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
  const Picture p = draw(screen("titleScreen"));
  std::string row;
  for (int col = 9; col <= 72; ++col) {
    row += char(p.ch(15, col));
    EXPECT_EQ(p.attr(15, col), 0x70);
  }
  EXPECT_NE(row.find_first_not_of(' '), std::string::npos);
}

TEST_F(BuiltInScreenTest, BlankScreenIsAllBlanksInBrightWhite) {
  const Picture p = draw(screen("blankScreen"));
  for (uint16_t cell : p.cells) ASSERT_EQ(cell, makeCell(' ', 0x0F));
}

TEST_F(BuiltInScreenTest, ImagesAreCompressed) {
  for (int i = 0; i < kBuiltInScreenCount; ++i) {
    const BuiltInImage& image = builtInImage(i);
    const Screen& s = screen(image.name);
    EXPECT_EQ(image.unpack, s.transition >= 0) << image.name;
    const uint8_t header[4] = {uint8_t(s.top), uint8_t(s.left), uint8_t(s.bottom),
                               uint8_t(s.right)};
    EXPECT_EQ(0, std::memcmp(image.bytes, header, 4)) << image.name;
    const size_t bytes = image.size - (image.unpack ? 1 : 0);
    EXPECT_GE(bytes, 36u) << image.name;
    EXPECT_LE(bytes, 838u) << image.name;
  }
  EXPECT_STREQ(builtInImage(7).name, "blankScreen");
  EXPECT_EQ(builtInImage(7).size, 36u);
  EXPECT_STREQ(builtInImage(9).name, "recordViewScreen");
  EXPECT_EQ(builtInImage(9).size, 838u + 1);  // image and its transition code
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
      {"F2-Dial", recordViewKeys(), left(24, 30), kKeyF2},
      {"F10 of the viewing screen", recordViewKeys(), left(24, 44), kKeyF10},
      {"another row", recordViewKeys(), left(23, 44), 0},
      {"selection F10", selectionKeys(), left(24, 13), kKeyF10},
      {"selection up arrow", selectionKeys(), left(12, 77), kKeyUp},
      {"selection down arrow", selectionKeys(), left(14, 77), kKeyDown},
      {"SpaceBar to Select", deletionKeys(), left(24, 47), ' '},
      {"Enter to Delete", deletionKeys(), left(24, 61), kKeyEnter},
      {"deletion down arrow", deletionKeys(), left(14, 77), kKeyDown},
  };
  for (const auto& c : cases) EXPECT_EQ(keyBarHit(c.bar, c.mouse), c.code) << c.what;
}

}  // namespace
