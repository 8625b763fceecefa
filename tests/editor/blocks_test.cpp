// Blocks: marking by the shifted keys in column and sentence mode, capture by the next
// key, cutting, the paste in its four cases, the highlight, and the memory limits.
#include "../support/case_names.h"
#include "editor_fixture.h"

namespace edtest {
namespace {

const std::string kCtrlY = "\x19", kEscape = "\x1b";
// The bytes of Ins alone; the Shift is added by shifted(kShiftIns) where the key is typed.
const std::string kShiftIns = keyBytes(console::kKeyIns);

// One row of the table: the text, margin and cursor to start from, the keys typed, then the text,
// cursor and captured block expected. Lines and columns count from 1, both ends of a block belong
// to it, and the last of the bounds is -1 for column mode and 0 for sentence mode.
struct BlockCase {
  const char* what;
  std::vector<std::string> before;
  int16_t margin;
  int16_t line, column;
  std::vector<Typed> keys;
  std::vector<std::string> after;
  int16_t wantLine, wantColumn;
  // The captured block: first line, first column, last line, last column, column mode.
  int16_t bounds[5];
};

// A block marked rightwards leaves out the cell under the cursor: from column 10 three steps reach
// 13 and mark 10-12. Marked leftwards it keeps the starting cell: three steps reach 7 and mark
// 7-10. The first shifted key decides the mode, so Shift-Right then Shift-Down gives a rectangle,
// the reverse order running text. A column block pasted at column 4 of the last line, "ghi", makes
// "ghib" and adds a line padded with three blanks, "   e".
const std::vector<BlockCase> kBlockCases = {
    {"Shift-Right three times from column 10 marks 10-12; x captures and is typed",
     {"abcdefghijklmnop"}, 0, 1, 10, {shifted(kRight), shifted(kRight), shifted(kRight), "x"},
     {"abcdefghijklxmnop"}, 1, 14, {1, 10, 1, 12, -1}},
    {"Shift-Left three times from column 10 marks 7-10",
     {"abcdefghijklmnop"}, 0, 1, 10, {shifted(kLeft), shifted(kLeft), shifted(kLeft), "x"},
     {"abcdefxghijklmnop"}, 1, 8, {1, 7, 1, 10, -1}},
    {"Shift-Down first, then Shift-Right: sentence mode",
     {"first line", "second line"}, 0, 1, 3, {shifted(kDown), shifted(kRight), kRight},
     {"first line", "second line"}, 2, 5, {1, 3, 2, 3, 0}},
    {"Shift-Right first, then Shift-Down: column mode",
     {"first line", "second line"}, 0, 1, 3, {shifted(kRight), shifted(kDown), kRight},
     {"first line", "second line"}, 2, 5, {1, 3, 2, 3, -1}},
    {"Delete removes the block; the cursor goes to its first line and column",
     {"one two three", "four"}, 0, 1, 5,
     {shifted(kRight), shifted(kRight), shifted(kRight), shifted(kRight), kDel},
     {"one three", "four"}, 1, 5, {1, 5, 1, 8, -1}},
    {"a sentence block deleted joins its first and last lines",
     {"alpha beta", "gamma delta", "epsilon", "end"}, 0, 1, 7,
     {shifted(kDown), shifted(kDown), kDel}, {"alpha n", "end"}, 1, 7, {1, 7, 3, 6, 0}},
    {"Ctrl-Y removes the line; Shift-Ins puts it in at the cursor",
     {"hello", "world"}, 0, 1, 1, {kCtrlY, kEnd, shifted(kShiftIns)},
     {"world hello"}, 1, 7, {1, 1, 1, 5, -1}},
    {"a three-line sentence block pasted without a margin: three lines above the cursor line",
     {"  one two", "three", "four five", "six"}, 0, 1, 7,
     {shifted(kDown), shifted(kDown), kRight, kDown, kHome, shifted(kShiftIns)},
     {"  one two", "three", "four five", "      two", "three", "four f", "six"}, 4, 1,
     {1, 7, 3, 6, 0}},
    {"a sentence block pasted with a margin runs into the line at the cursor",
     {"aaa bbb", "ccc ddd", "", "xxx yyy"}, 40, 1, 5,
     {shifted(kDown), kRight, kDown, kDown, kLeft, shifted(kShiftIns)},
     {"aaa bbb", "ccc ddd", "", "xxx bbb ccc yyy"}, 4, 5, {1, 5, 2, 4, 0}},
    {"a sentence block pasted past the end of a shorter line starts at the cursor",
     {"aaa bbb", "ccc ddd", "", "xxx"}, 40, 1, 5,
     {shifted(kDown), kRight, kDown, kDown, kLeft, shifted(kShiftIns)},
     {"aaa bbb", "ccc ddd", "", "xxx bbb ccc"}, 4, 5, {1, 5, 2, 4, 0}},
    {"a column block pasted past the ends of lines is appended to them",
     {"abc", "def", "ghi"}, 0, 1, 2,
     {shifted(kRight), shifted(kDown), kRight, kDown, shifted(kShiftIns)},
     {"abc", "def", "ghib", "   e"}, 3, 4, {1, 2, 2, 2, -1}},
    {"a column block pasted over text goes into new lines",
     {"abc", "def", "ghi"}, 0, 1, 2,
     {shifted(kRight), shifted(kDown), kRight, kDown, kHome, shifted(kShiftIns)},
     {"abc", "def", "b", "e", "ghi"}, 3, 1, {1, 2, 2, 2, -1}},
    {"Ctrl-@ (the bytes of the no-action code) is a key and captures",
     {"abcdef"}, 0, 1, 2, {shifted(kRight), shifted(kRight), textedit::keyNoAction},
     {"abcdef"}, 1, 4, {1, 2, 1, 3, -1}},
    {"the keypad digits with Shift mark like the cursor keys",
     {"abcdef"}, 0, 1, 2, {shifted("6"), shifted("6"), kDel}, {"adef"}, 1, 2, {1, 2, 1, 3, -1}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase; a failure then prints the case's sentence instead of the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.what; }

// Editor already brings the ::testing::Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class Blocks : public Editor, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocks, MarkCaptureCutPaste) {
  const BlockCase& c = GetParam();
  // Twenty lines are allowed, more than any row needs, so no paste here meets the line limit.
  open(c.before, c.margin, 20);
  at(c.line, c.column);
  poll();
  type(c.keys);
  EXPECT_EQ(lines(), c.after) << c.what;
  EXPECT_EQ(st.cursorLine, c.wantLine) << c.what;
  EXPECT_EQ(st.cursorColumn, c.wantColumn) << c.what;
  // Same order as BlockCase::bounds. Both go into vectors below because EXPECT_EQ on plain arrays
  // would compare their addresses.
  const int16_t got[5] = {st.blockFirstLine, st.blockFirstColumn, st.blockLastLine,
                          st.blockLastColumn, st.blockColumnMode};
  EXPECT_EQ(std::vector<int16_t>(got, got + 5), std::vector<int16_t>(c.bounds, c.bounds + 5))
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Editor, Blocks, ::testing::ValuesIn(kBlockCases),
                         test_support::NamedByWhat());

TEST_F(Editor, EscapeCancelsMarkingAndReachesTheCallerAsTextReset) {
  open({"abc"}, 0);
  poll();
  type({shifted(kRight)});
  // Sent by hand rather than through type(), so that pending can be looked at between the two
  // polls: the first turns the Escape into keyTextReset, and after the second the block and its
  // highlight are gone.
  headless::key(27);
  headless::deliver();
  poll();
  EXPECT_EQ(pending, textedit::keyTextReset) << "the caller never sees the Escape";
  poll();
  EXPECT_EQ(st.blockFirstLine, 0);
  EXPECT_EQ(lines(), std::vector<std::string>{"abc"});
  EXPECT_EQ(headless::attrAt(1, 1), 7) << "the highlight is gone";
}

TEST_F(Editor, HighlightChangesAttributesOnlyAndFollowsTheCursor) {
  open({"abcdefghijklmnop", "second"}, 0);
  at(1, 10);
  poll();
  // Taken before any marking, to compare with the row once the block has grown and shrunk.
  const std::string row1 = headless::rowBytes(1);
  type({shifted(kRight), shifted(kRight), shifted(kRight)});
  for (int col = 1; col <= 16; ++col)
    EXPECT_EQ(headless::attrAt(1, col), col >= 10 && col <= 12 ? 112 : 7) << col;
  // The cursor goes back from column 13 to 12, so the block shrinks from 10-12 to 10-11.
  type({shifted(kLeft)});
  EXPECT_EQ(headless::attrAt(1, 12), 7) << "the cell left the block";
  EXPECT_EQ(headless::attrAt(1, 11), 112);
  EXPECT_EQ(headless::rowBytes(1), row1) << "characters are never rewritten";
  type({shifted(kDown)});  // column mode: the rectangle over both lines
  // "second" has only six characters, yet column 10 is highlighted: the rectangle covers cells
  // past the end of a line.
  EXPECT_EQ(headless::attrAt(2, 10), 112);
  EXPECT_EQ(headless::attrAt(2, 9), 7);
}

TEST_F(Editor, ColumnBlockOver65536CharactersIsRefused) {
  std::vector<std::string> many(300, "x");
  openWith(many, 300, window(23, 60, 0, 7, 0, -1), 1, 1);
  at(1, 256);
  poll();
  // Shift-Left comes first to choose column mode. The block then runs from column 256 back to
  // column 1 over 300 lines, 256 * 300 = 76800 characters. The text itself holds only 300, so it
  // is the rectangle that counts against the limit.
  std::vector<Typed> keys = {shifted(kLeft)};
  for (int i = 1; i < 300; ++i) keys.push_back(shifted(kDown));
  keys.push_back(shifted(kHome));
  type(keys);
  // Makes sure the marking really reached the far corner; a smaller rectangle could stay under the
  // limit.
  ASSERT_EQ(st.cursorLine, 300);
  ASSERT_EQ(st.cursorColumn, 1);
  type({"y"});
  EXPECT_EQ(st.errorCode, 1);
  EXPECT_EQ(st.blockFirstLine, 0);
  EXPECT_EQ(text[size_t(st.cursorLine)], "x") << "the key that tried to capture is dropped";
}

TEST_F(Editor, PasteThatNeedsMoreLinesThanAreLeftChangesNothing) {
  // The limit of 5 is already used up by the five lines, and without a margin a sentence block
  // goes in as new lines.
  open({"one", "two", "three", "four", "five"}, 0, 5);
  poll();
  type({shifted(kDown), kRight, kDown, shifted(kShiftIns)});
  EXPECT_EQ(st.errorCode, 2);
  EXPECT_EQ(lines(), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
  EXPECT_EQ(st.lastLine, 5);
}

TEST_F(Editor, PasteRequestAndCutRequestFromTheCaller) {
  open({"abcdef"}, 0);
  at(1, 2);
  poll();
  type({shifted(kRight), shifted(kRight)});
  // Requests are flags in the shared state, -1 to ask; the editor sets them back to 0 once served.
  st.cutRequest = -1;
  poll();  // the block is cut without a key
  poll();
  EXPECT_EQ(lines(), std::vector<std::string>{"adef"});
  EXPECT_EQ(st.cutRequest, 0);
  // Column 5 is just past the end of "adef", so the cut "bc" is appended to the line.
  at(1, 5);
  st.pasteRequest = -1;
  poll();
  poll();
  EXPECT_EQ(lines(), std::vector<std::string>{"adefbc"});
  EXPECT_EQ(st.pasteRequest, 0);
  // A first line of 0 means there is no block, so the Shift-Ins that follows has nothing to put
  // in.
  st.blockFirstLine = 0;  // the caller disables pasting
  type({shifted(kShiftIns)});
  EXPECT_EQ(lines(), std::vector<std::string>{"adefbc"});
}

}  // namespace
}  // namespace edtest
