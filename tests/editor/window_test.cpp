// The window: clamps on opening, the frame with its ruler, numbers and thumbs, scrolling
// by moving the screen's contents, and the screen put back on closing.
#include "../support/case_names.h"
#include "editor_fixture.h"

namespace edtest {
namespace {

// The fields up to col are what the caller asks for; the want fields are what the opening call
// leaves in the state. row and col give the window's corner, which is the frame's corner when
// framed is set.
struct OpenCase {
  const char* what;
  int16_t rows, columns, margin, tab, insert, framed;
  int row, col;
  int16_t wantRows, wantColumns, wantMargin, wantTab, wantInsert, wantTop, wantLeft;
};

// A frame takes two of the columns asked for but none of the rows, and moves the text one row down
// and one column right. At row 20 the text gets rows 21-24 and the frame ends on 25. At row 24 the
// least height, 3 rows plus 2 of frame, pushes the frame up to row 21. At column 75 the least
// width, 11 plus 2, pushes it left to 68, so the text starts at 69.
const std::vector<OpenCase> kOpenCases = {
    {"too small a window grows; margin and tab width are clamped", 1, 5, 5, 0, 0, 0, 1, 1,
     3, 11, 10, 1, 1, 1, 1},
    {"a margin past 255 becomes 255", 10, 60, 300, 200, -1, 0, 1, 1, 10, 60, 255, 64, -1, 1, 1},
    {"the memo window", 17, 80, 65, 4, 0, -1, 4, 1, 17, 78, 65, 4, 1, 5, 2},
    {"framed at row 20 of 25 with 17 rows keeps 4", 17, 80, 0, 4, 0, -1, 20, 1, 4, 78, 0, 4, 1, 21, 2},
    {"framed at row 24 moves up to fit 3 rows", 17, 80, 0, 4, 0, -1, 24, 1, 3, 78, 0, 4, 1, 22, 2},
    {"framed at column 75 moves left to fit 11 columns", 5, 40, 0, 4, 0, -1, 1, 75, 5, 11, 0, 4, 1, 2, 69},
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.what; }

class Opening : public Editor, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(Opening, Clamps) {
  const OpenCase& c = GetParam();
  text.assign(21, std::string());
  st = TextEditState{};
  st.rows = c.rows;
  st.columns = c.columns;
  st.rightMargin = c.margin;
  st.tabWidth = c.tab;
  st.insertMode = c.insert;
  st.framed = c.framed;
  st.textAttr = 7;
  // The opening call takes the window's place from the text cursor, which counts from 0 while the
  // table counts from 1.
  vpc::setCursor(0, c.row - 1, c.col - 1);
  textedit::editText(text, pending, phase, st);
  EXPECT_EQ(phase, 3);
  EXPECT_EQ(st.rows, c.wantRows) << c.what;
  EXPECT_EQ(st.columns, c.wantColumns) << c.what;
  EXPECT_EQ(st.rightMargin, c.wantMargin) << c.what;
  EXPECT_EQ(st.tabWidth, c.wantTab) << c.what;
  EXPECT_EQ(st.insertMode, c.wantInsert) << c.what;
  EXPECT_EQ(st.screenTop, c.wantTop) << c.what;
  EXPECT_EQ(st.screenLeft, c.wantLeft) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Editor, Opening, ::testing::ValuesIn(kOpenCases),
                         test_support::NamedByWhat());

// The memo's window: text rows 5-21, columns 2-79, frame rows 4 and 22.
class Framed : public Editor {
 protected:
  // Insert mode is passed as 0, which a framed window turns into 1, overwrite; the typing test
  // relies on that.
  void openMemo(const std::vector<std::string>& lines, int n = 200, int16_t margin = 60) {
    openWith(lines, n, window(17, 80, margin, 0x17, -1, 0), 4, 1);
  }
};

TEST_F(Framed, FrameRulerNumbersAndThumbs) {
  openMemo({});
  EXPECT_EQ(headless::charAt(4, 1), 4) << "top-left handle";
  EXPECT_EQ(headless::charAt(4, 80), 18) << "maximise handle";
  EXPECT_EQ(headless::charAt(4, 2), 16) << "► at column 1";
  // Text starts at screen column 2, so text column c is at c + 1 on the ruler: 10 at 11, the
  // margin of 60 at 61.
  EXPECT_EQ(headless::charAt(4, 11), '1') << "column 10 shows the digit 1";
  EXPECT_EQ(headless::charAt(4, 6), 197) << "column 5 a cross";
  EXPECT_EQ(headless::charAt(4, 61), 17) << "◄ at the margin column";
  EXPECT_EQ(headless::attrAt(4, 2), 112);
  EXPECT_EQ(headless::charAt(5, 1), 179);
  EXPECT_EQ(headless::charAt(5, 80), 24);
  EXPECT_EQ(headless::charAt(6, 80), 8) << "the thumb stays next to the up arrow";
  EXPECT_EQ(headless::charAt(21, 80), 25);
  EXPECT_EQ(headless::textAt(22, 2, 8), "1   :1  ");
  EXPECT_EQ(headless::attrAt(22, 2), 63);
  EXPECT_EQ(headless::charAt(22, 10), 27);
  EXPECT_EQ(headless::charAt(22, 79), 26);
  EXPECT_EQ(headless::charAt(22, 80), 4);
  EXPECT_EQ(headless::attrAt(5, 2), 0x17);
  // 0x17 with the bright bit 0x08 set is 0x1F.
  EXPECT_EQ(headless::attrAt(4, 1), 0x1F) << "the frame is the text's colour made bright";
  int row0 = 0, col0 = 0;
  vpc::getCursor(0, row0, col0);
  EXPECT_EQ(row0 + 1, 5);
  EXPECT_EQ(col0 + 1, 2);

  // A phase-2 call after a margin change moves the ◄ marker.
  st.rightMargin = 40;
  phase = 2;
  press("");
  EXPECT_EQ(headless::charAt(4, 41), 17);
  // With the marker gone from column 60, the ruler's own digit for the tens shows again.
  EXPECT_EQ(headless::charAt(4, 61), '6');
}

TEST_F(Framed, LineFieldShowsTheFirstFourDigits) {
  openMemo({"x"}, 12400);
  // The empty key only makes the editor draw again; the number has five digits and its field has
  // room for four.
  st.cursorLine = 12345;
  press("");
  EXPECT_EQ(headless::textAt(22, 2, 4), "1234");
}

TEST_F(Framed, TypingShowsTheTextAndDownScrollsIt) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
  openMemo(lines);
  EXPECT_EQ(headless::textAt(5, 2, 6), "line 1");
  EXPECT_EQ(headless::textAt(21, 2, 7), "line 17");
  at(17, 1);
  press(kDown);
  EXPECT_EQ(st.viewLine, 2);
  EXPECT_EQ(headless::textAt(5, 2, 6), "line 2");
  EXPECT_EQ(headless::textAt(21, 2, 8), "line 18 ");
  EXPECT_EQ(headless::textAt(22, 2, 4), "18  ");
  press(typed("ab"));  // the memo opens in overwrite mode
  EXPECT_EQ(headless::textAt(21, 2, 10), "abne 18   ");
  // Ins switches to inserting, so "c" pushes "ne 18" right instead of replacing the "n".
  press({kIns, "c"});
  EXPECT_EQ(headless::textAt(21, 2, 10), "abcne 18  ");
}

TEST_F(Framed, ClosingPutsTheWholeScreenBack) {
  console::printAt("outside the window", 1, 1, 0x4E);
  console::printAt("under the window", 10, 30, 0x4E);
  // Taken after the two texts are printed and before the window covers the second, so it is the
  // picture closing must bring back.
  const std::string before = headless::screenDump();
  openMemo({"some text"});
  // Without a visible change here, the equality after closing would prove nothing.
  ASSERT_NE(headless::screenDump(), before);
  press(typed("more"));
  // Phase 5 asks the editor to close; it hands back phase 1, ready for another opening.
  phase = 5;
  press("");
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(headless::screenDump(), before);
  EXPECT_EQ(headless::attrAt(10, 30), 0x4E);
}

TEST_F(Framed, EscapeIsTheCallersKey) {
  openMemo({});
  press("\x1b");
  // The key is flagged for the caller and the phase stays 3, so Escape alone does not close the
  // window in this use.
  EXPECT_EQ(st.keyNotHandled, -1);
  EXPECT_EQ(phase, 3);
}

TEST_F(Framed, ModalUseEndsOnEscapeWithTheScreenBack) {
  const std::string before = headless::screenDump();
  text.assign(11, std::string());
  st = TextEditState{};
  st.rows = 5;
  st.columns = 30;
  st.textAttr = 7;
  st.insertMode = -1;
  vpc::setCursor(0, 2, 2);
  // The keys are queued beforehand because the phase 0 call reads them itself and returns only on
  // Escape, which it hands back in pending.
  headless::keys("hi");
  headless::key(27);
  phase = 0;
  textedit::editText(text, pending, phase, st);
  EXPECT_EQ(pending, "\x1b");
  EXPECT_EQ(phase, 0);
  EXPECT_EQ(text[1], "hi");
  EXPECT_EQ(headless::screenDump(), before);
}

}  // namespace
}  // namespace edtest
