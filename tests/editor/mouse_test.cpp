// The mouse in the window (cursor and marking, arrows with their repeat timing, thumbs,
// moving, resizing, maximising, the margin) and the help pages with their paging order.
#include "editor_fixture.h"

#include "console/keys.h"
#include "console/mouse.h"

namespace edtest {
namespace {

std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The memo's window: text rows 5-21, columns 2-79; frame rows 4 and 22, columns 1 and 80.
class Mouse : public Editor {
 protected:
  void SetUp() override {
    Editor::SetUp();
    int16_t answer = 0;
    console::mouseReset(answer);
  }
  void openMemo(const std::vector<std::string>& lines, int16_t margin = 0) {
    openWith(lines, 200, window(17, 80, margin, 7, -1, -1), 4, 1);
    poll();
  }
  void release() { mouseUp(st.mouseRow, st.mouseColumn); }
};

TEST_F(Mouse, ClickPlacesTheCursorAndDraggingMarks) {
  openMemo({"first line of text", "second line of text", "third line of text"});
  mouseDown(5, 4);
  EXPECT_EQ(st.cursorLine, 1);
  EXPECT_EQ(st.cursorColumn, 3);
  EXPECT_EQ(st.mousePresses, 0) << "the editor took the press";
  EXPECT_EQ(pending, textedit::keyNoAction);
  mouseTo(7, 7);  // down first: sentence mode
  release();
  poll();
  type({"\x1b"});
  EXPECT_EQ(st.blockFirstLine, 0) << "Escape captures nothing";

  mouseDown(5, 4);
  mouseTo(5, 8);  // right first: column mode
  mouseTo(7, 8);
  release();
  type({kRight});
  EXPECT_EQ(std::vector<int16_t>({st.blockFirstLine, st.blockFirstColumn, st.blockLastLine,
                                  st.blockLastColumn, st.blockColumnMode}),
            std::vector<int16_t>({1, 3, 3, 6, -1}));

  mouseDown(20, 40);  // a press below the text keeps the cursor inside it
  release();
  EXPECT_LE(st.cursorLine, 200);
}

TEST_F(Mouse, DownArrowRepeatsAtOnceThenAfterPointThreeSecondsThenEveryTick) {
  openMemo(numbered(100));
  mouseDown(5, 80);  // the up arrow, with line 1 at the top: nothing moves
  EXPECT_EQ(st.viewLine, 1);
  release();
  mouseDown(21, 80);
  EXPECT_EQ(st.viewLine, 2) << "at once";
  std::vector<int> views;
  for (int tick = 1; tick <= 8; ++tick) {
    headless::advanceTicks(1);
    poll();
    views.push_back(st.viewLine);
  }
  // 0.3 s is 5.46 ticks: the second step comes at the sixth tick, then one each tick
  // (0.05 s is under one tick of 0.055 s).
  EXPECT_EQ(views, (std::vector<int>{2, 2, 2, 2, 2, 3, 4, 5}));
  poll();  // drawn at the next call; no tick passed, so no step either
  EXPECT_EQ(headless::textAt(5, 2, 6), "line 5");
  release();
  headless::advanceTicks(5);
  poll();
  EXPECT_EQ(st.viewLine, 5);
}

TEST_F(Mouse, MaximiseThenShrinkBackRestoresWhatWasCovered) {
  console::printAt("above the window", 2, 1, 0x4E);
  console::printAt("the key bar", 24, 1, 0x4E);
  openMemo(numbered(30));
  mouseDown(4, 80);
  release();
  EXPECT_EQ(std::vector<int16_t>({st.screenTop, st.rows, st.screenLeft, st.columns}),
            std::vector<int16_t>({3, 21, 2, 78})) << "text rows 3-23, columns 2-79";
  EXPECT_EQ(headless::charAt(2, 1), 4);
  EXPECT_EQ(headless::charAt(24, 80), 4);
  EXPECT_EQ(headless::textAt(23, 2, 7), "line 21");

  mouseDown(24, 80);  // the bottom-right handle up to the old bottom
  mouseTo(22, 80);
  release();
  mouseDown(2, 1);  // the top-left handle down to the old top
  mouseTo(4, 1);
  release();
  EXPECT_EQ(std::vector<int16_t>({st.screenTop, st.rows, st.screenLeft, st.columns}),
            std::vector<int16_t>({5, 17, 2, 78}));
  EXPECT_EQ(headless::textAt(2, 1, 16), "above the window");
  EXPECT_EQ(headless::textAt(24, 1, 11), "the key bar");
  EXPECT_EQ(headless::attrAt(24, 1), 0x4E);
}

TEST_F(Mouse, ThumbDrags) {
  openMemo(numbered(100));
  mouseDown(6, 80);  // the vertical thumb, next to the up arrow
  mouseTo(13, 80);   // track cell 7 of 14
  release();
  EXPECT_EQ(st.cursorLine, 51);
  EXPECT_EQ(st.viewLine, 51);

  // A window of 3 rows has a track of one cell: the thumb cannot be dragged anywhere.
  openWith(numbered(20), 50, window(3, 40, 0, 7, -1, 0), 10, 10);
  poll();
  mouseDown(12, 51);
  mouseTo(14, 51);
  mouseTo(11, 51);
  release();
  EXPECT_EQ(st.rows, 3);
  EXPECT_GE(st.cursorLine, 1);
  EXPECT_LE(st.cursorLine, 20);
}

struct Corner {
  int row, col;
};

TEST_F(Mouse, WindowDraggedToEachEdgeStaysOnTheScreen) {
  openWith(numbered(20), 50, window(8, 30, 0, 7, -1, 0), 8, 20);
  poll();
  for (const Corner& to : {Corner{1, 1}, Corner{25, 1}, Corner{1, 80}, Corner{25, 80}}) {
    for (bool byTop : {false, true}) {
      if (byTop)
        mouseDown(st.screenTop - 1, st.screenLeft + 5);  // the top frame line
      else
        mouseDown(st.screenTop + 2, st.screenLeft - 1);  // the left frame line
      mouseTo(to.row, to.col);
      release();
      const std::string where = std::to_string(to.row) + "," + std::to_string(to.col);
      EXPECT_EQ(st.rows, 8) << where;
      EXPECT_EQ(st.columns, 30) << where;
      EXPECT_GE(st.screenTop - 1, 2) << where << ": row 1 stays free";
      EXPECT_LE(st.screenTop + st.rows, 24) << where << ": row 25 stays free";
      EXPECT_GE(st.screenLeft - 1, 1) << where;
      EXPECT_LE(st.screenLeft + st.columns, 80) << where;
    }
  }
}

TEST_F(Mouse, DraggingTheMarginReflowsAndStopsAtTen) {
  std::vector<std::string> words;
  std::string paragraph;
  for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i % 10) + " ";
  openMemo({paragraph}, 60);
  st.textChanged = 0;
  mouseDown(4, 61);  // the ◄ at column 60
  mouseTo(4, 31);
  EXPECT_EQ(st.rightMargin, 30);
  for (const std::string& l : lines()) EXPECT_LE(l.size(), 30u) << l;
  EXPECT_EQ(headless::charAt(4, 31), 17) << "the ruler follows";
  mouseTo(4, 2);
  release();
  EXPECT_EQ(st.rightMargin, 10);
  for (const std::string& l : lines()) EXPECT_LE(l.size(), 10u) << l;
  EXPECT_EQ(st.textChanged, -1);
}

// The caller's hook sees each new margin before the re-flow, and the lines it adds count.
TEST_F(Mouse, ADraggedMarginIsToldToTheHookBeforeTheReflow) {
  openMemo({"short"}, 60);
  std::vector<int16_t> told;
  textedit::setMarginHook([&](textedit::TextLines& t, int16_t margin) {
    told.push_back(margin);
    t[1] = std::string(size_t(margin), 'x');  // fits the margin: no line of it moves
    t[3] = "added";
  });
  mouseDown(4, 61);
  mouseTo(4, 41);
  mouseTo(4, 51);
  release();
  textedit::setMarginHook(nullptr);
  mouseDown(4, 51);
  mouseTo(4, 21);
  release();
  EXPECT_EQ(told, (std::vector<int16_t>{40, 50})) << "none once the hook is gone";
  EXPECT_EQ(lines(), (std::vector<std::string>{std::string(20, 'x'), std::string(20, 'x'),
                                               std::string(10, 'x'), "", "added"}));
  EXPECT_EQ(st.lastLine, 5);
}

// ---- Help ---------------------------------------------------------------------------------

const std::string kF1 = keyBytes(console::kKeyF1);

// Row 4 of the screen holds each page's second line.
const std::vector<std::string> kSecondLines = {
    " Ctrl-Home/End   - Move cursor to top/bottom of screen",
    " Use the Shift-Cursor keys to begin a block operation.",
    " To mark a block with the mouse, simply position the",
    " bar diamonds at the bottom and right, or by pressing"};

std::string helpRow(int row) { return headless::textAt(row, 23, 54); }

std::string padded(std::string s) {
  s.resize(54, ' ');
  return s;
}

TEST_F(Mouse, HelpPagesCycleBothWaysAndEscapeStaysWithTheHelp) {
  openMemo(numbered(3));
  const std::string before = headless::screenDump();
  std::vector<std::string> seen;
  const auto record = [&] { headless::call([&] { seen.push_back(helpRow(4)); }); };
  record();
  for (int i = 0; i < 4; ++i) {
    headless::extended(console::kScanDown);
    record();
  }
  for (int i = 0; i < 4; ++i) {
    headless::extended(console::kScanPgUp);
    record();
  }
  headless::key(27);
  press(kF1);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      padded(kSecondLines[0]), padded(kSecondLines[1]), padded(kSecondLines[2]),
                      padded(kSecondLines[3]), padded(kSecondLines[0]), padded(kSecondLines[3]),
                      padded(kSecondLines[2]), padded(kSecondLines[1]), padded(kSecondLines[0])}));
  EXPECT_EQ(pending, "") << "Escape closed the help and is not the caller's";
  EXPECT_EQ(headless::screenDump(), before);
}

TEST_F(Mouse, HelpClosedByAnotherKeyThatIsThenTyped) {
  openMemo({});
  headless::key('a');
  press(kF1);
  EXPECT_EQ(pending, "a");
  poll();
  EXPECT_EQ(lines(), std::vector<std::string>{"a"});
}

TEST_F(Mouse, HelpPagedAndLeftByTheKeyBarPlaces) {
  openMemo({});
  // The held button pages every 3 ticks: it is let go once the second page shows.
  headless::mousePress(1, 32, 24);
  headless::until([] { return helpRow(4) == padded(kSecondLines[1]); });
  headless::mouseRelease(1, 32, 24);
  headless::mousePress(1, 70, 24);
  press(kF1);
  EXPECT_EQ(headless::stepsLeft(), 0u);
  EXPECT_EQ(headless::charAt(2, 22), 0x20) << "the help is gone";
}

TEST_F(Mouse, HelpOpenedWithTheEditorHasOnlyItsFirstPage) {
  text.assign(11, std::string());
  st = window(17, 80, 0, 7, -1, -1);
  vpc::setCursor(0, 3, 0);
  std::string shown;
  headless::extended(console::kScanDown);
  headless::call([&] { shown = helpRow(4); });
  headless::key(27);
  pending = kF1;
  phase = 1;
  textedit::editText(text, pending, phase, st);
  EXPECT_EQ(shown, padded(kSecondLines[0]));
}

}  // namespace
}  // namespace edtest
