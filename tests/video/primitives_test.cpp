/*
 * Exercises the console's drawing primitives on emulated video memory: display detection, text,
 * boxes, block copies, scrolling and the mouse pointer. A typical test fills a page with a known
 * cell, calls a routine, then reads the cells it should have changed and their neighbours. Console
 * routines count rows and columns from 1, but vpc::setCursor counts from 0. Some routines draw on
 * page 0, some on the active page and some on a page passed in, so several tests make another page
 * active to tell them apart.
 */
#include <array>
#include <string>
#include <vector>

#include "console/mouse.h"
#include "console/saveunder.h"
#include "video_fixture.h"

using namespace console;

TEST_F(VideoTest, DetectsEachAdapterOnceAndKeepsTheCode) {
  EXPECT_EQ(detectDisplay(), 7);
  EXPECT_EQ(videoState().videoSegment, 0xB800);
  EXPECT_EQ(videoState().retracePort, 0);
  vpc::setAdapter(vpc::Adapter::Monochrome);
  EXPECT_EQ(detectDisplay(), 7);  // never tested again

  start({.adapter = vpc::Adapter::Monochrome});
  // Type 0 means not yet detected; the new start has dropped the result kept above.
  EXPECT_EQ(videoState().displayType, 0);
  printAt("x", 1, 1, 7);  // the first access detects
  EXPECT_EQ(videoState().displayType, 1);
  EXPECT_EQ(videoState().videoSegment, 0xB000);
  vpc::setAdapter(vpc::Adapter::VgaColour);
  EXPECT_EQ(detectDisplay(), 1);
}

TEST_F(VideoTest, VideoStateReportsExtraRowsOnlyForColour) {
  int16_t mode, pg, size, rows, cols;
  vpc::setTextRows(43);
  getVideoState(mode, pg, size, rows, cols);
  // Mode 3 is the BIOS's 80-column colour text mode, and mode 7 below is the monochrome one.
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(pg, 0);
  EXPECT_EQ(size, int16_t(vpc::pageSizeBytes()));
  EXPECT_EQ(rows, 43);
  EXPECT_EQ(cols, 80);

  start({.adapter = vpc::Adapter::Monochrome});
  getVideoState(mode, pg, size, rows, cols);
  EXPECT_EQ(mode, 7);
  EXPECT_EQ(rows, 25);
}

TEST_F(VideoTest, TextWritesLandOnTheirPagesAndNeverMoveTheCursor) {
  vpc::setActivePage(1);
  vpc::setCursor(1, 4, 9);  // row 5, column 10
  vpc::setCursor(2, 0, 0);
  // Goes to page 0 although page 1 is active: "pag" fills columns 78-80 of row 3 and "e0" starts
  // row 4.
  printAt("page0", 3, 78, 0x1F);  // runs on into the next row
  printAtCursor("act", 0x70);
  printAtCursorOnPage("two", 0x4F, 2);
  // Page -1 stands for the active page, so this lands at page 1's own cursor.
  printAtCursorOnPage("one", 0x0F, -1);

  EXPECT_EQ(text(0, 3, 78, 3), "pag");
  EXPECT_EQ(text(0, 4, 1, 2), "e0");
  EXPECT_EQ(at(0, 4, 2), 0x1F);
  EXPECT_EQ(text(1, 5, 10, 3), "one");
  EXPECT_EQ(at(1, 5, 10), 0x0F);
  EXPECT_EQ(text(2, 1, 1, 3), "two");
  int r, c;
  vpc::getCursor(1, r, c);
  // Row 4 and column 9, both zero-based, folded into one number: the cursor is still where it was
  // set.
  EXPECT_EQ(r * 100 + c, 409);
}

TEST_F(VideoTest, Attribute255ChangesCharactersOnlyAndPaintChangesAttributesOnly) {
  // 0x4E is used by none of the calls below, so a routine that wrote an attribute despite 255
  // would show up.
  fillPage(0, '.', 0x4E);
  vpc::setCursor(0, 1, 0);
  printAt("ab", 1, 1, 255);
  printAtCursor("cd", 255);
  const std::string lines[] = {"ef"};
  vpc::setCursor(0, 2, 0);
  showTextRows(lines, 1, 1, 3, 255);
  drawBox(5, 5, 7, 7, 1, 255);
  vpc::setCursor(0, 9, 4);
  clearToLineEnd(255);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(at(0, 10, col), 0x4E) << col;
  EXPECT_EQ(text(0, 10, 1, 6), "....  ");

  EXPECT_EQ(text(0, 1, 1, 2), "ab");
  EXPECT_EQ(text(0, 2, 1, 2), "cd");
  EXPECT_EQ(text(0, 3, 1, 3), "ef ");
  EXPECT_EQ(ch(0, 5, 5), 0xDA);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(at(0, row, col), 0x4E) << row << "," << col;

  // The reverse case: the new attribute covers rows 2-3 and columns 2-3, while the "d" printed
  // earlier stays.
  paintAttribute(2, 2, 3, 3, 0x17);
  EXPECT_EQ(ch(0, 2, 2), 'd');
  EXPECT_EQ(at(0, 2, 2), 0x17);
  EXPECT_EQ(at(0, 3, 3), 0x17);
  EXPECT_EQ(at(0, 3, 4), 0x4E);
  EXPECT_EQ(at(0, 1, 2), 0x4E);
}

TEST_F(VideoTest, ClearToLineEndBlanksFromTheCursorCell) {
  fillPage(0, 'x', 0x07);
  vpc::setCursor(0, 4, 77);  // row 5, column 78
  clearToLineEnd(0x1F);
  EXPECT_EQ(text(0, 5, 76, 5), "xx   ");
  EXPECT_EQ(at(0, 5, 77), 0x07);
  EXPECT_EQ(at(0, 5, 78), 0x1F);
  EXPECT_EQ(ch(0, 6, 1), 'x');
}

TEST_F(VideoTest, DrawBoxStyles) {
  struct Case { int16_t style; std::array<uint8_t, 6> chars; };  // h v tl tr bl br
  // Styles 1 to 4 pick CP437 line sets: single, double, double horizontals with single verticals,
  // and single horizontals with double verticals. Style 219 is itself the character code 0xDB,
  // used for all sides and corners.
  const Case cases[] = {{1, {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9}},
                        {2, {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC}},
                        {3, {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE}},
                        {4, {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD}},
                        {219, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}}};
  for (const Case& k : cases) {
    fillPage(0, '.', 0x07);
    drawBox(3, 10, 6, 14, k.style, 0x1E);
    const auto& c = k.chars;
    EXPECT_EQ(ch(0, 3, 10), c[2]) << k.style;
    EXPECT_EQ(ch(0, 3, 14), c[3]) << k.style;
    EXPECT_EQ(ch(0, 6, 10), c[4]) << k.style;
    EXPECT_EQ(ch(0, 6, 14), c[5]) << k.style;
    for (int col = 11; col <= 13; ++col) {
      EXPECT_EQ(ch(0, 3, col), c[0]) << k.style;
      EXPECT_EQ(ch(0, 6, col), c[0]) << k.style;
    }
    for (int row = 4; row <= 5; ++row) {
      EXPECT_EQ(ch(0, row, 10), c[1]) << k.style;
      EXPECT_EQ(ch(0, row, 14), c[1]) << k.style;
      EXPECT_EQ(text(0, row, 11, 3), "...") << k.style;  // interior untouched
      EXPECT_EQ(at(0, row, 12), 0x07);
    }
    EXPECT_EQ(at(0, 6, 14), 0x1E);
    EXPECT_EQ(ch(0, 3, 9), '.');
    EXPECT_EQ(ch(0, 3, 15), '.');
    EXPECT_EQ(ch(0, 7, 10), '.');
  }
}

TEST_F(VideoTest, DrawBoxAlwaysUsesPageZero) {
  vpc::setActivePage(1);
  fillPage(1, '.', 0x07);
  drawBox(1, 1, 3, 3, 2, 0x70);
  EXPECT_EQ(ch(0, 1, 1), 0xC9);
  EXPECT_EQ(ch(1, 1, 1), '.');
}

TEST_F(VideoTest, TextRowsTakeWidthCellsFromStartAndPad) {
  struct Case { std::string line; int16_t start, width; std::string shown; };
  // The start position counts from 1, so start 2 and width 4 take "ello" from "Hello world". A
  // start beyond the end of the line gives blanks only.
  const Case cases[] = {{"Hello", 1, 5, "Hello"},    // exactly the line
                        {"Hello", 3, 5, "llo  "},    // padded after the line's end
                        {"Hi", 4, 3, "   "},         // shorter than start
                        {"Hello world", 2, 4, "ello"}};
  for (const Case& k : cases) {
    fillPage(0, '#', 0x07);
    vpc::setCursor(0, 9, 19);
    showTextRows(&k.line, 1, k.start, k.width, 0x1F);
    EXPECT_EQ(text(0, 10, 20, k.width), k.shown) << k.line << " " << k.start;
    EXPECT_EQ(ch(0, 10, 20 + k.width), '#');
    EXPECT_EQ(at(0, 10, 20), 0x1F);
  }
}

TEST_F(VideoTest, TextRowsGoDownFromTheCursorOfTheirPage) {
  const std::vector<std::string> lines = {"one", "two", "three"};
  vpc::setActivePage(2);
  vpc::setCursor(2, 4, 5);
  vpc::setCursor(0, 0, 0);
  // Passing the address of the second line with a count of 2 skips "one". Page -1 selects active
  // page 2, whose cursor is at row 5, column 6.
  showTextRowsOnPage(&lines[1], 2, 1, 5, 0x70, -1);
  EXPECT_EQ(text(2, 5, 6, 5), "two  ");
  EXPECT_EQ(text(2, 6, 6, 5), "three");
  // Without a page argument the rows go to page 0, even with page 2 active.
  showTextRows(lines.data(), 3, 2, 2, 0x70);
  EXPECT_EQ(text(0, 1, 1, 2), "ne");
  EXPECT_EQ(text(0, 3, 1, 2), "hr");

  const char records[] = "abcdefghijkl";  // three records of four
  vpc::setCursor(0, 19, 0);
  // Records have no terminators, so their length of 4 sets the bounds: starting at character 2,
  // the first row is "bcd" and a blank, not "bcde".
  showBufferRows(records, 4, 3, 2, 4, 0x0F);
  EXPECT_EQ(text(0, 20, 1, 4), "bcd ");
  EXPECT_EQ(text(0, 22, 1, 4), "jkl ");
}

TEST_F(VideoTest, BlockCopiesPackedStridedAndByPage) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) setCell(1, row, col, uint8_t('A' + row), uint8_t(col));
  vpc::setActivePage(1);
  std::vector<uint16_t> block(cellCount(3, 10, 4, 12));
  ASSERT_EQ(block.size(), 6u);
  // Cells are packed row by row without gaps: with three columns, index 3 is the first cell of the
  // second row.
  saveBlock(3, 10, 4, 12, block.data());
  EXPECT_EQ(block[0], makeCell('A' + 3, 10));
  EXPECT_EQ(block[3], makeCell('A' + 4, 10));
  EXPECT_EQ(block[5], makeCell('A' + 4, 12));

  restoreBlockPage0(20, 1, 21, 3, block.data());
  EXPECT_EQ(ch(0, 21, 3), 'A' + 4);
  EXPECT_EQ(at(0, 21, 3), 12);
  std::vector<uint16_t> back(6);
  saveBlockPage0(20, 1, 21, 3, back.data());
  EXPECT_EQ(back, block);

  restoreBlock(1, 1, 2, 3, block.data());
  EXPECT_EQ(ch(1, 2, 1), 'A' + 4);
  EXPECT_EQ(ch(1, 1, 4), 'A' + 1);  // outside the rectangle

  // Strided: take a 2 x 2 corner out of a 5-cell-wide source.
  std::vector<uint16_t> source(10);
  for (int i = 0; i < 10; ++i) source[i] = makeCell(uint8_t('0' + i), 0x20);
  // The stride of 5 is the source's width in cells. Starting at index 1, the second row begins at
  // index 6, which gives "12" and "67".
  restoreBlockStrided(10, 10, 11, 11, 5, &source[1]);
  EXPECT_EQ(text(1, 10, 10, 2), "12");
  EXPECT_EQ(text(1, 11, 10, 2), "67");
  EXPECT_EQ(ch(1, 10, 12), 'A' + 10);
}

TEST_F(VideoTest, SavedBlockPutsBackWhatItCoveredOnlyThere) {
  fillPage(0, '.', 0x07);
  printAt("under", 5, 10, 0x1F);
  // The cells are copied here, so this must come before the overwriting. "under" fills columns
  // 10-14, of which columns 11-13 hold "nde".
  const SavedBlock saved(5, 11, 6, 13);
  printAt("XXXXXXX", 5, 9, 0x4F);
  printAt("YYY", 6, 11, 0x4F);
  saved.restore();
  EXPECT_EQ(text(0, 5, 9, 7), "XXndeXX");  // columns 9, 10, 14 and 15 are outside
  EXPECT_EQ(at(0, 5, 11), 0x1F);
  EXPECT_EQ(text(0, 6, 11, 3), "...");
  EXPECT_EQ(at(0, 6, 12), 0x07);
  saved.restore();  // a second restore gives the same cells
  EXPECT_EQ(text(0, 5, 11, 3), "nde");
}

// Rows 5-10 carry their row number, column c the attribute c.
class ScrollTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    fillPage(0, '.', 0x07);
    // Row 10 shows as "0", so an unscrolled column reads "567890". The dots around the window
    // reveal a scroll that leaks out.
    for (int row = 5; row <= 10; ++row)
      for (int col = 20; col <= 25; ++col)
        setCell(0, row, col, uint8_t('0' + row % 10), uint8_t(0x10 + col - 20));
  }
  std::string column(int col) {
    std::string s;
    for (int row = 5; row <= 10; ++row) s += char(ch(0, row, col));
    return s;
  }
};

TEST_F(ScrollTest, UpAndDownMoveRowsAndBlankTheTrailingRows) {
  scrollWindowUp(5, 20, 10, 25, 1, 0);
  EXPECT_EQ(column(20), "67890 ");
  EXPECT_EQ(column(25), "67890 ");
  EXPECT_EQ(at(0, 10, 25), 0x15);  // blanked row keeps its attributes
  EXPECT_EQ(ch(0, 4, 20), '.');
  EXPECT_EQ(ch(0, 11, 20), '.');
  EXPECT_EQ(ch(0, 5, 19), '.');

  // Starts from the "67890 " left by the first scroll: two rows come in blank and the bottom two
  // drop out. With 255 as the page, the scroll still acts on page 0 here.
  scrollWindowDown(5, 20, 10, 25, 2, 255);
  EXPECT_EQ(column(22), "  6789");
}

TEST_F(ScrollTest, LeftAndRightMoveColumns) {
  for (int col = 20; col <= 25; ++col) setCell(0, 7, col, uint8_t('a' + col - 20), 0x40);
  scrollWindowLeft(5, 20, 10, 25, 2, 0);
  EXPECT_EQ(text(0, 7, 20, 6), "cdef  ");
  EXPECT_EQ(at(0, 7, 25), 0x40);
  // Continues from "cdef  ", so one column to the right gives " cdef ".
  scrollWindowRight(5, 20, 10, 25, 1, 0);
  EXPECT_EQ(text(0, 7, 20, 6), " cdef ");
  EXPECT_EQ(ch(0, 7, 26), '.');
}

TEST_F(ScrollTest, ZeroDoesNothingAndTheGivenPageIsUsed) {
  // A count of zero leaves the window alone, unlike the BIOS scroll call, where zero clears it.
  scrollWindowUp(5, 20, 10, 25, 0, 0);
  EXPECT_EQ(column(20), "567890");
  fillPage(3, 'p', 0x07);
  setCell(3, 6, 20, 'q', 0x07);
  scrollWindowUp(5, 20, 10, 25, 1, 3);
  EXPECT_EQ(ch(3, 5, 20), 'q');
  EXPECT_EQ(column(20), "567890");
}

TEST_F(ScrollTest, ScrollByTheWholeWindowBlanksIt) {
  // The window is six rows high, so a scroll by 6 leaves no row to move and blanks them all.
  scrollWindowDown(5, 20, 10, 25, 6, 0);
  EXPECT_EQ(column(20), "      ");
  EXPECT_EQ(ch(0, 11, 20), '.');
}

TEST(VideoHelpers, SplitAttributeAndCellCount) {
  struct Case { int16_t attr, fg, bg; };
  // Bit 7 adds 16 to the foreground and stays out of the background: 0xCF gives 15 + 16 = 31 and
  // 4.
  for (const Case& k : {Case{0x1F, 15, 1}, Case{0xCF, 31, 4}, Case{0x70, 0, 7}, Case{0xF0, 16, 7}}) {
    int16_t fg = -1, bg = -1;
    splitAttribute(k.attr, fg, bg);
    EXPECT_EQ(fg, k.fg) << k.attr;
    EXPECT_EQ(bg, k.bg) << k.attr;
  }
  EXPECT_EQ(cellCount(1, 1, 25, 80), 2000);
  EXPECT_EQ(cellCount(24, 5, 24, 76), 72);
}

TEST_F(VideoTest, WritesOffThePageAreDropped) {
  // At 80 columns, 200 characters from row 50 would run on into rows 51 and 52.
  printAt(std::string(200, 'x'), 50, 1, 0x07);
  EXPECT_EQ(ch(0, 50, 80), 'x');
  drawBox(49, 79, 52, 82, 2, 0x07);  // would run past video memory
  EXPECT_EQ(ch(0, 49, 79), 0xC9);
}

TEST_F(VideoTest, MousePointerIsShownAgainAfterHiddenWrites) {
  int16_t present = 0;
  mouseReset(present);
  ASSERT_EQ(present, -1);
  mouseShow();
  ASSERT_TRUE(vpc::pointerView().visible);
  printAtCursor("x", 7);
  paintAttribute(1, 1, 2, 2, 0x70);
  std::vector<uint16_t> b(4);
  saveBlock(1, 1, 2, 2, b.data());
  restoreBlock(1, 1, 2, 2, b.data());
  restoreBlockStrided(1, 1, 2, 2, 2, b.data());
  // Checked once after all five calls, so each routine that hides the pointer has to show it again
  // before it returns.
  EXPECT_TRUE(vpc::pointerView().visible);
}
