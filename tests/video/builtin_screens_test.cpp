// The built-in screens against their published layout: rectangles, transition codes,
// every text, the panels and the shadow cells, written out here by hand.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/builtin_screens.h"
#include "console/keys.h"
#include "video_fixture.h"

using namespace console;

namespace {

#define TRIPLE "\xF0"  // the triple bar, code page 437 F0h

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
      unpacked("printingScreen", 4, printingScreen)};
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

struct Text { const char* screen; int row, col; uint8_t attr; std::string text; };

const Text kTexts[] = {
    {"memoExitBox", 12, 30, 0x70, "Memo Exit"},
    {"memoExitBox", 13, 30, 0x70, "Options:"},
    {"memoExitBox", 11, 42, 0x1F, "Save"},
    {"memoExitBox", 12, 42, 0x1F, "Print"},
    {"memoExitBox", 13, 42, 0x1F, "Both"},
    {"memoExitBox", 14, 42, 0x1F, "Exit"},
    {"savePathBox", 10, 25, 0x70, "Enter PATH/FILENAME to save to:"},
    {"savePathBox", 14, 33, 0x70, "ENTER to SAVE"},
    {"badFileNameBox", 11, 26, 0x70, "You have entered an invalid"},
    {"badFileNameBox", 12, 26, 0x70, "DOS filename.  Press any key"},
    {"badFileNameBox", 13, 26, 0x70, "to try again or F10 to abort."},
    {"callKeyBar", 24, 15, 0x70, "F3-Log Call"},
    {"callKeyBar", 24, 36, 0x70, "F4-Memo"},
    {"callKeyBar", 24, 53, 0x70, "F10-Main Menu"},
    {"marginKeysBar", 24, 2, 0x70,
     "LEFT or RIGHT arrow keys change margin.  Enter to set.  ESC to enter manually."},
    {"marginPromptBar", 24, 3, 0x70, "Enter the new right margin: "},
    {"marginPromptBar", 24, 31, 0xF0, "_"},
    {"editorFrame", 2, 29, 0x70, "-=" TRIPLE " Corvalin Editor " TRIPLE "=-"},
    {"editorFrame", 24, 4, 0x70, "ESC-Quit"},
    {"editorFrame", 24, 21, 0x70, "F1-Help (\x18 \x19)"},
    {"editorFrame", 24, 47, 0x70, "F2-Change Margin"},
    {"editorFrame", 24, 69, 0x70, "Exit-Help"},
    {"recordViewScreen", 2, 25, 0x70, "-=" TRIPLE " Corvalin Record Viewing " TRIPLE "=-"},
    {"recordViewScreen", 24, 24, 0x70, "F2-Dial"},
    {"recordViewScreen", 24, 44, 0x70, "F10-Main Menu"},
    {"recordViewScreen", 5, 22, 0x70, "Name:"},
    {"recordViewScreen", 6, 22, 0x70, "Company:"},
    {"recordViewScreen", 7, 22, 0x70, "Address:"},
    {"recordViewScreen", 8, 22, 0x70, "City:"},
    {"recordViewScreen", 9, 22, 0x70, "State:"},
    {"recordViewScreen", 9, 39, 0x70, "Zip:"},
    {"recordViewScreen", 10, 22, 0x70, "Phone:"},
    {"recordViewScreen", 10, 49, 0x70, "LD(Y/N):"},
    {"recordViewScreen", 12, 14, 0x1F, "Custom Dialing String:"},
    {"recordViewScreen", 14, 14, 0x1F, "Remarks:"},
    {"mainMenuScreen", 6, 28, 0x70, "-=" TRIPLE " Corvalin Main Menu " TRIPLE "=-"},
    {"mainMenuScreen", 18, 18, 0x70,
     "-=" TRIPLE " Arrow Keys To Hi-Lite - Enter To Select " TRIPLE "=-"},
    {"noDirectoryScreen", 8, 29, 0x70, "There are no directories"},
    {"noDirectoryScreen", 9, 27, 0x70, "currently cataloged.  Please"},
    {"noDirectoryScreen", 10, 27, 0x70, "use the CREATE/UPDATE option"},
    {"noDirectoryScreen", 11, 28, 0x70, "to establish a directory."},
    {"noDirectoryScreen", 18, 30, 0x70, "Press any key to continue"},
    {"printerNotReadyScreen", 9, 28, 0xCF, "-  Printer Is Not Ready  -"},
    {"printerNotReadyScreen", 11, 26, 0x4F, "Please correct the problem and"},
    {"printerNotReadyScreen", 12, 24, 0x4F, "press any key to continue printing"},
    {"printerNotReadyScreen", 14, 40, 0x4F, "or"},
    {"printerNotReadyScreen", 16, 22, 0x4F, "Press ESC to abort and return to Menu"},
    {"preparingPrintScreen", 9, 28, 0x70, "-=" TRIPLE " Preparing to print " TRIPLE "=-"},
    {"preparingPrintScreen", 11, 33, 0xF0, "*"},
    {"preparingPrintScreen", 11, 34, 0x70, " Please Wait "},
    {"preparingPrintScreen", 11, 47, 0xF0, "*"},
    {"printingLogScreen", 9, 29, 0x70, "-=" TRIPLE " Printing the Log " TRIPLE "=-"},
    {"printingLogScreen", 11, 22, 0x70, "Press F10 to abort and return to Menu"},
    {"selectionScreen", 2, 24, 0x70, "-=" TRIPLE " Corvalin Selection Window " TRIPLE "=-"},
    {"selectionScreen", 24, 6, 0x70, "F10-Menu"},
    {"selectionScreen", 24, 23, 0x70, "Arrow Keys Hi-Lite - Enter to Select"},
    {"selectionScreen", 12, 77, 0x1F, "\x18"},
    {"selectionScreen", 14, 77, 0x1F, "\x19"},
    {"titleScreen", 10, 33, 0x70, "-=" TRIPLE " Corvalin " TRIPLE "=-"},
    {"titleScreen", 11, 23, 0x70, "\x15" + std::string(34, '\xC4') + "\x15"},
    {"titleScreen", 17, 30, 0x08, "-=" TRIPLE " Press Any Key " TRIPLE "=-"},
    {"deletionScreen", 2, 25, 0x70, "-=" TRIPLE " Corvalin Deletion Window " TRIPLE "=-"},
    {"deletionScreen", 24, 6, 0x70, "F10-Menu"},
    {"deletionScreen", 24, 30, 0x70, "SpaceBar to Select"},
    {"deletionScreen", 24, 61, 0x70, "Enter to Delete"},
    {"deletionScreen", 12, 77, 0x1F, "\x18"},
    {"deletionScreen", 14, 77, 0x1F, "\x19"},
    {"printingScreen", 10, 33, 0x70, "-=" TRIPLE " Printing " TRIPLE "=-"},
};

// Double-line panels: corners and the middle of each side.
struct Panel { const char* screen; int t, l, b, r; uint8_t attr; };

const Panel kPanels[] = {
    {"memoExitBox", 10, 27, 15, 52, 0x70},       {"savePathBox", 9, 17, 15, 62, 0x70},
    {"badFileNameBox", 9, 17, 15, 62, 0x70},     {"marginKeysBar", 23, 1, 25, 80, 0x70},
    {"marginPromptBar", 23, 1, 25, 80, 0x70},    {"editorFrame", 1, 3, 3, 78, 0x70},
    {"editorFrame", 23, 3, 25, 78, 0x70},        {"recordViewScreen", 1, 3, 3, 78, 0x70},
    {"recordViewScreen", 23, 3, 25, 78, 0x70},   {"mainMenuScreen", 5, 13, 9, 66, 0x70},
    {"mainMenuScreen", 15, 6, 19, 74, 0x70},     {"mainMenuScreen", 8, 27, 15, 53, 0x1F},
    {"noDirectoryScreen", 7, 24, 12, 58, 0x70},  {"noDirectoryScreen", 17, 28, 19, 55, 0x70},
    {"printerNotReadyScreen", 8, 16, 17, 65, 0x4F}, {"preparingPrintScreen", 8, 16, 12, 65, 0x70},
    {"printingLogScreen", 8, 16, 12, 65, 0x70},  {"printingScreen", 8, 16, 12, 65, 0x70},
    {"selectionScreen", 1, 3, 3, 78, 0x70},      {"selectionScreen", 6, 4, 20, 77, 0x1F},
    {"selectionScreen", 23, 3, 25, 78, 0x70},    {"deletionScreen", 1, 3, 3, 78, 0x70},
    {"deletionScreen", 6, 4, 20, 77, 0x1F},      {"deletionScreen", 23, 3, 25, 78, 0x70},
    {"titleScreen", 9, 8, 16, 73, 0x70},
    // The record panel's top edge lies in the title panel's shadow row (below).
    {"recordViewScreen", 4, 12, 22, 69, 0x1F},
};

constexpr uint8_t kBackdrop = 0xB1;

// Single cells: shadows, fills, brackets, backdrop and the places panels overlap.
struct CellAt { const char* screen; int row, col; uint8_t ch, attr; };

const CellAt kCells[] = {
    {"memoExitBox", 11, 41, ' ', 0x1F},  {"memoExitBox", 14, 47, ' ', 0x1F},
    {"memoExitBox", 11, 40, ' ', 0x70},  {"memoExitBox", 14, 48, ' ', 0x70},
    {"savePathBox", 12, 20, ' ', 0x0F},  {"savePathBox", 12, 59, ' ', 0x0F},
    {"savePathBox", 12, 19, ' ', 0x70},  {"savePathBox", 12, 60, ' ', 0x70},
    {"callKeyBar", 24, 5, ' ', 0x70},    {"callKeyBar", 24, 76, ' ', 0x70},
    {"editorFrame", 1, 1, kBackdrop, 0x19},  {"editorFrame", 3, 80, kBackdrop, 0x19},
    {"editorFrame", 25, 2, kBackdrop, 0x19}, {"editorFrame", 23, 79, kBackdrop, 0x19},
    {"editorFrame", 4, 1, ' ', 0x07},    {"editorFrame", 22, 80, ' ', 0x07},
    {"editorFrame", 13, 40, ' ', 0x07},
    // record viewing: title shadow, crossing the record panel's top edge
    {"recordViewScreen", 2, 79, ' ', 0x0F},  {"recordViewScreen", 3, 79, ' ', 0x0F},
    {"recordViewScreen", 4, 5, ' ', 0x0F},   {"recordViewScreen", 4, 11, ' ', 0x0F},
    {"recordViewScreen", 4, 12, 0xC9, 0x08}, {"recordViewScreen", 4, 40, 0xCD, 0x08},
    {"recordViewScreen", 4, 69, 0xBB, 0x08}, {"recordViewScreen", 4, 70, ' ', 0x07},
    {"recordViewScreen", 4, 75, ' ', 0x07},  {"recordViewScreen", 4, 76, ' ', 0x0F},
    {"recordViewScreen", 4, 79, ' ', 0x0F},  {"recordViewScreen", 4, 4, kBackdrop, 0x19},
    {"recordViewScreen", 5, 70, ' ', 0x0F},  {"recordViewScreen", 22, 70, ' ', 0x0F},
    {"recordViewScreen", 5, 71, kBackdrop, 0x19}, {"recordViewScreen", 23, 70, 0xCD, 0x70},
    {"recordViewScreen", 24, 79, ' ', 0x0F}, {"recordViewScreen", 25, 79, ' ', 0x0F},
    {"recordViewScreen", 23, 79, kBackdrop, 0x19}, {"recordViewScreen", 1, 79, kBackdrop, 0x19},
    {"recordViewScreen", 11, 11, kBackdrop, 0x19}, {"recordViewScreen", 11, 40, ' ', 0x1F},
    // record viewing: label block and the brackets of the fields
    {"recordViewScreen", 5, 21, ' ', 0x70},  {"recordViewScreen", 10, 21, ' ', 0x70},
    {"recordViewScreen", 5, 59, ' ', 0x70},  {"recordViewScreen", 11, 21, ' ', 0x1F},
    {"recordViewScreen", 5, 30, '[', 0x70},  {"recordViewScreen", 5, 58, ']', 0x70},
    {"recordViewScreen", 6, 30, '[', 0x70},  {"recordViewScreen", 6, 58, ']', 0x70},
    {"recordViewScreen", 7, 30, '[', 0x70},  {"recordViewScreen", 7, 58, ']', 0x70},
    {"recordViewScreen", 8, 30, '[', 0x70},  {"recordViewScreen", 8, 58, ']', 0x70},
    {"recordViewScreen", 9, 30, '[', 0x70},  {"recordViewScreen", 9, 33, ']', 0x70},
    {"recordViewScreen", 9, 43, '[', 0x70},  {"recordViewScreen", 9, 54, ']', 0x70},
    {"recordViewScreen", 10, 30, '[', 0x70}, {"recordViewScreen", 10, 45, ']', 0x70},
    {"recordViewScreen", 10, 57, '[', 0x70}, {"recordViewScreen", 10, 59, ']', 0x70},
    {"recordViewScreen", 13, 14, '[', 0x70}, {"recordViewScreen", 13, 67, ']', 0x70},
    {"recordViewScreen", 15, 14, '[', 0x70}, {"recordViewScreen", 21, 67, ']', 0x70},
    {"recordViewScreen", 18, 14, '[', 0x70}, {"recordViewScreen", 18, 67, ']', 0x70},
    {"recordViewScreen", 13, 40, ' ', 0x70}, {"recordViewScreen", 21, 15, ' ', 0x70},
    {"recordViewScreen", 14, 40, ' ', 0x1F}, {"recordViewScreen", 13, 13, ' ', 0x1F},
    {"recordViewScreen", 13, 68, ' ', 0x1F},
    // main menu: overlapping panels and three shadows
    {"mainMenuScreen", 9, 54, 0xCD, 0x08},   {"mainMenuScreen", 15, 54, 0xCD, 0x08},
    {"mainMenuScreen", 10, 54, ' ', 0x0F},   {"mainMenuScreen", 14, 54, ' ', 0x0F},
    {"mainMenuScreen", 16, 28, ' ', 0x0F},   {"mainMenuScreen", 16, 54, ' ', 0x0F},
    {"mainMenuScreen", 16, 27, ' ', 0x70},   {"mainMenuScreen", 16, 55, ' ', 0x70},
    {"mainMenuScreen", 6, 67, ' ', 0x0F},    {"mainMenuScreen", 10, 67, ' ', 0x0F},
    {"mainMenuScreen", 10, 14, ' ', 0x0F},   {"mainMenuScreen", 10, 26, ' ', 0x0F},
    {"mainMenuScreen", 10, 27, 0xBA, 0x1F},  {"mainMenuScreen", 10, 13, kBackdrop, 0x19},
    {"mainMenuScreen", 5, 67, kBackdrop, 0x19}, {"mainMenuScreen", 9, 26, 0xCD, 0x70},
    {"mainMenuScreen", 9, 40, ' ', 0x1F},    {"mainMenuScreen", 14, 52, ' ', 0x1F},
    {"mainMenuScreen", 15, 26, 0xCD, 0x70},  {"mainMenuScreen", 15, 40, 0xCD, 0x1F},
    {"mainMenuScreen", 15, 55, 0xCD, 0x70},  {"mainMenuScreen", 8, 40, 0xCD, 0x1F},
    {"mainMenuScreen", 16, 75, ' ', 0x0F},   {"mainMenuScreen", 19, 75, ' ', 0x0F},
    {"mainMenuScreen", 20, 7, ' ', 0x0F},    {"mainMenuScreen", 20, 75, ' ', 0x0F},
    {"mainMenuScreen", 20, 6, kBackdrop, 0x19}, {"mainMenuScreen", 15, 75, kBackdrop, 0x19},
    // no directory
    {"noDirectoryScreen", 8, 59, ' ', 0x0F},  {"noDirectoryScreen", 12, 59, ' ', 0x0F},
    {"noDirectoryScreen", 13, 26, ' ', 0x0F}, {"noDirectoryScreen", 13, 59, ' ', 0x0F},
    {"noDirectoryScreen", 13, 25, kBackdrop, 0x19}, {"noDirectoryScreen", 7, 59, kBackdrop, 0x19},
    {"noDirectoryScreen", 18, 56, ' ', 0x0F}, {"noDirectoryScreen", 20, 29, ' ', 0x0F},
    {"noDirectoryScreen", 20, 56, ' ', 0x0F}, {"noDirectoryScreen", 20, 28, kBackdrop, 0x19},
    {"noDirectoryScreen", 1, 1, kBackdrop, 0x19}, {"noDirectoryScreen", 15, 40, kBackdrop, 0x19},
    // printer not ready
    {"printerNotReadyScreen", 9, 66, ' ', 0x0F},  {"printerNotReadyScreen", 10, 66, ' ', 0x0F},
    {"printerNotReadyScreen", 11, 66, ' ', 0x0E}, {"printerNotReadyScreen", 15, 66, ' ', 0x0E},
    {"printerNotReadyScreen", 16, 66, ' ', 0x0F}, {"printerNotReadyScreen", 17, 66, ' ', 0x0F},
    {"printerNotReadyScreen", 18, 18, ' ', 0x0F}, {"printerNotReadyScreen", 18, 66, ' ', 0x0F},
    {"printerNotReadyScreen", 18, 17, kBackdrop, 0x19}, {"printerNotReadyScreen", 10, 20, ' ', 0x4F},
    {"printerNotReadyScreen", 25, 80, kBackdrop, 0x19},
    // printing notices
    {"preparingPrintScreen", 9, 66, ' ', 0x0F},   {"preparingPrintScreen", 13, 18, ' ', 0x0F},
    {"preparingPrintScreen", 13, 66, ' ', 0x0F},  {"preparingPrintScreen", 8, 66, kBackdrop, 0x19},
    {"preparingPrintScreen", 13, 17, kBackdrop, 0x19}, {"printingLogScreen", 12, 66, ' ', 0x0F},
    {"printingLogScreen", 13, 40, ' ', 0x0F},     {"printingScreen", 9, 66, ' ', 0x0F},
    {"printingScreen", 13, 18, ' ', 0x0F},        {"printingScreen", 11, 40, ' ', 0x70},
    // selection and deletion windows
    {"selectionScreen", 4, 5, ' ', 0x0F},    {"selectionScreen", 4, 79, ' ', 0x0F},
    {"selectionScreen", 2, 79, ' ', 0x0F},   {"selectionScreen", 7, 78, ' ', 0x0F},
    {"selectionScreen", 19, 78, ' ', 0x0F},  {"selectionScreen", 20, 78, ' ', 0x08},
    {"selectionScreen", 21, 6, ' ', 0x0F},   {"selectionScreen", 21, 78, ' ', 0x0F},
    {"selectionScreen", 21, 5, kBackdrop, 0x19}, {"selectionScreen", 6, 78, kBackdrop, 0x19},
    {"selectionScreen", 13, 77, 0xBA, 0x1F}, {"selectionScreen", 10, 40, ' ', 0x1F},
    {"selectionScreen", 24, 79, ' ', 0x0F},  {"selectionScreen", 22, 40, kBackdrop, 0x19},
    {"deletionScreen", 20, 78, ' ', 0x08},   {"deletionScreen", 21, 78, ' ', 0x0F},
    {"deletionScreen", 4, 40, ' ', 0x0F},    {"deletionScreen", 19, 5, ' ', 0x1F},
    // title
    {"titleScreen", 10, 74, ' ', 0x08},  {"titleScreen", 16, 74, ' ', 0x08},
    {"titleScreen", 17, 10, ' ', 0x08},  {"titleScreen", 17, 29, ' ', 0x08},
    {"titleScreen", 17, 74, ' ', 0x08},  {"titleScreen", 17, 9, kBackdrop, 0x19},
    {"titleScreen", 9, 74, kBackdrop, 0x19}, {"titleScreen", 12, 40, ' ', 0x70},
};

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

TEST_F(BuiltInScreenTest, Texts) {
  for (const Text& t : kTexts) {
    const Picture p = draw(screen(t.screen));
    for (size_t k = 0; k < t.text.size(); ++k) {
      EXPECT_EQ(p.ch(t.row, t.col + int(k)), uint8_t(t.text[k])) << t.screen << " " << t.text;
      EXPECT_EQ(p.attr(t.row, t.col + int(k)), t.attr) << t.screen << " " << t.text;
    }
  }
}

TEST_F(BuiltInScreenTest, TitleCreditsLineSitsInsideThePanel) {
  const Picture p = draw(screen("titleScreen"));
  std::string row;
  for (int col = 9; col <= 72; ++col) {
    row += char(p.ch(15, col));
    EXPECT_EQ(p.attr(15, col), 0x70);
  }
  EXPECT_NE(row.find_first_not_of(' '), std::string::npos);
}

TEST_F(BuiltInScreenTest, Panels) {
  for (const Panel& k : kPanels) {
    const Picture p = draw(screen(k.screen));
    const int midRow = (k.t + k.b) / 2;
    const std::string where = std::string(k.screen) + " " + std::to_string(k.t) + "," +
                              std::to_string(k.l);
    EXPECT_EQ(p.ch(k.t, k.l), 0xC9) << where;
    EXPECT_EQ(p.ch(k.t, k.r), 0xBB) << where;
    EXPECT_EQ(p.ch(k.b, k.l), 0xC8) << where;
    EXPECT_EQ(p.ch(k.b, k.r), 0xBC) << where;
    EXPECT_EQ(p.ch(k.b, k.l + 1), 0xCD) << where;
    EXPECT_EQ(p.ch(midRow, k.l), 0xBA) << where;
    EXPECT_EQ(p.ch(k.t + 1, k.r), 0xBA) << where;
    EXPECT_EQ(p.attr(k.b, k.l), k.attr) << where;
    EXPECT_EQ(p.attr(midRow, k.l), k.attr) << where;
    EXPECT_EQ(p.attr(k.b, k.l + 1), k.attr) << where;
  }
}

TEST_F(BuiltInScreenTest, ShadowsFillsAndBackdrop) {
  for (const CellAt& c : kCells) {
    const Picture p = draw(screen(c.screen));
    EXPECT_EQ(p.ch(c.row, c.col), c.ch) << c.screen << " " << c.row << "," << c.col;
    EXPECT_EQ(p.attr(c.row, c.col), c.attr) << c.screen << " " << c.row << "," << c.col;
  }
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
