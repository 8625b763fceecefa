// Keys and word wrap: tables of the text before, the margin, the keys, the text after
// and where the cursor ends.
#include "../support/case_names.h"
#include "editor_fixture.h"

namespace edtest {
namespace {

// One run of the Keys test. The cursor is set after the text is opened, and each entry of keys
// goes to the editor in its own call. A margin of 0 means no word wrap. Empty lines at the end of
// the text do not show in after, because lines() drops them.
struct Case {
  const char* what;
  std::vector<std::string> before;
  int16_t margin;
  int16_t line, column;
  std::vector<std::string> keys;
  std::vector<std::string> after;
  int16_t endLine, endColumn;
};

const std::string kMark(1, textedit::lineBreakMark);

// The wrap rows turn on exact lengths. At margin 20, "aaa bbb cc ddd" has 14 characters: " eee"
// makes 18 and moves up, " fff" would then make 22 and stays. At margin 10, "abc defghi" is
// exactly 10 and joins, while "abc defghij" would be 11. The row without keys checks what the
// opening call alone does.
const std::vector<Case> kCases = {
    {"typing past the margin carries the last word and the cursor down",
     {}, 20, 1, 1, typed("The quick brown fox jumps"), {"The quick brown fox", "jumps"}, 2, 6},
    {"a word longer than the margin is cut at it",
     {}, 10, 1, 1, typed("abcdefghijklmno"), {"abcdefghij", "klmno"}, 2, 6},
    {"a deletion pulls up the words that fit",
     {"aaa bbb cc dddd", "eee fff ggg"}, 20, 1, 16, {kBackspace},
     {"aaa bbb cc ddd eee", "fff ggg"}, 1, 15},
    {"a next line that would fit whole is a hard break on the line re-flow starts on",
     {"aaa bbb cc dddd", "eee"}, 20, 1, 16, {kBackspace}, {"aaa bbb cc ddd", "eee"}, 1, 15},
    {"a join below the start line fills up to the margin exactly",
     {"aaaa bbbb", "abc", "defghi"}, 10, 1, 10, {"x", kBackspace},
     {"aaaa bbbb", "abc defghi"}, 1, 10},
    {"a word one too long for the room stays",
     {"aaaa bbbb", "abc", "defghij"}, 10, 1, 10, {"x", kBackspace},
     {"aaaa bbbb", "abc", "defghij"}, 1, 10},
    {"marks break a text handed in as one line",
     {"Dear John," + kMark + "How are you?" + kMark}, 40, 1, 1, {},
     {"Dear John,", "How are you?"}, 1, 1},
    {"Enter splits under the first non-blank",
     {"    abc def"}, 0, 1, 9, {kEnter}, {"    abc", "    def"}, 2, 5},
    {"Backspace in column 1 joins after a sentence gap",
     {"end.", "Next"}, 0, 2, 1, {kBackspace}, {"end.  Next"}, 1, 7},
    {"Delete past the end joins the next line without its blanks",
     {"one", "   two"}, 0, 1, 5, {kDel}, {"one two"}, 1, 5},
    {"Delete past the end re-flows the joined line",
     {"aaaa bbbb", "cccc dddd"}, 10, 1, 11, {kDel}, {"aaaa bbbb", "cccc dddd"}, 2, 1},
    {"End goes where the next word is typed", {"Hello world."}, 0, 1, 1, {kEnd},
     {"Hello world."}, 1, 15},
    {"Home toggles between the first non-blank and column 1", {"   abc"}, 0, 1, 6,
     {kHome, kHome, kHome}, {"   abc"}, 1, 4},
    {"Ctrl-Right at the end of the last line stops past its end", {"one two"}, 0, 1, 5,
     {kCtrlRight, kCtrlRight, kCtrlRight}, {"one two"}, 1, 8},
    {"Ctrl-Left from column 1 below an empty line finds the last word above",
     {"hello world", "", "next"}, 0, 3, 1, {kCtrlLeft}, {"hello world", "", "next"}, 1, 7},
    {"Ctrl-Right goes on to the first word of the next line", {"one", "two"}, 0, 1, 1,
     {kCtrlRight}, {"one", "two"}, 2, 1},
    {"Shift-Tab in insert mode removes up to the stop before", {"ab    cd"}, 0, 1, 7,
     {kShiftTab}, {"ab  cd"}, 1, 5},
    {"Tab in insert mode inside a line inserts blanks", {"abcdef"}, 0, 1, 2, {kTab},
     {"a   bcdef"}, 1, 5},
    {"Right past the margin goes to the next line", {"abc"}, 10, 1, 10, {kRight}, {"abc"}, 2, 1},
    {"Left in column 1 goes to the margin of the line above", {"abc", "d"}, 10, 2, 1, {kLeft},
     {"abc", "d"}, 1, 10},
    {"Ctrl-N inserts an empty line at the cursor", {"a", "b"}, 0, 2, 1, {"\x0e"}, {"a", "", "b"}, 2, 1},
    {"Ctrl-Y deletes the cursor line", {"a", "b", "c"}, 0, 2, 1, {"\x19"}, {"a", "c"}, 2, 1},
    {"Ctrl-P types the next control key", {}, 0, 1, 1, {"\x10", "\x08"}, {"\x08"}, 1, 2},
    {"overwrite: typing replaces, Backspace blanks", {"abcd"}, 0, 1, 2,
     {kIns, "X", kBackspace}, {"a cd"}, 1, 2},
    {"typed-into lines lose their trailing blanks when the cursor leaves", {"ab"}, 0, 1, 3,
     {" ", " ", kDown}, {"ab"}, 2, 5},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Keys : public Editor, public ::testing::WithParamInterface<Case> {};

TEST_P(Keys, TextAndCursor) {
  const Case& c = GetParam();
  // Opening replaces the whole editor state, so the cursor can be placed only afterwards. Insert
  // mode is on here, which is why the overwrite row begins with Ins.
  open(c.before, c.margin, 50);
  at(c.line, c.column);
  press(c.keys);
  EXPECT_EQ(lines(), c.after) << c.what;
  EXPECT_EQ(st.cursorLine, c.endLine) << c.what;
  EXPECT_EQ(st.cursorColumn, c.endColumn) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Editor, Keys, ::testing::ValuesIn(kCases), test_support::NamedByWhat());

TEST_F(Editor, TabStops) {
  struct Step { int16_t from; std::string key; int16_t to; };
  const std::vector<Step> steps = {{1, kTab, 5},      {2, kTab, 5},      {4, kTab, 5},
                                   {5, kTab, 9},      {9, kShiftTab, 5}, {5, kShiftTab, 1},
                                   {3, kShiftTab, 1}, {2, kShiftTab, 1}, {1, kShiftTab, 1}};
  // Overwrite mode: the tab keys are tested as cursor moves, so one empty window serves every
  // step. With a tab width of 4 the stops are columns 1, 5 and 9.
  open({}, 0, 5, /*insert=*/1);
  for (const Step& s : steps) {
    at(1, s.from);
    press(s.key);
    EXPECT_EQ(st.cursorColumn, s.to) << "from " << s.from;
  }
  open({}, 60, 5, 1);
  // The stops around here are 57 and 61, and 61 is beyond the margin of 60.
  at(1, 58);
  press(kTab);
  EXPECT_EQ(st.cursorColumn, 58) << "the next stop lies past the margin";
}

TEST_F(Editor, MarginNarrowedStepByStepKeepsEveryLineWithin) {
  std::vector<std::string> para;
  for (int i = 0; i < 8; ++i)
    para.push_back("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do e");
  // Each line has 65 characters, exactly this margin, so the first step to 64 already makes them
  // all too long.
  open(para, 65, 100);
  for (int16_t m = 64; m >= 40; --m) {
    st.rightMargin = m;
    // Phase 2 with no key makes the editor take up the new margin. Each step works on the result
    // of the one before, so the assert stops at the first bad margin.
    phase = 2;
    press("");
    for (const std::string& l : lines()) ASSERT_LE(l.size(), size_t(m)) << "margin " << m << ": " << l;
  }
  // Words may change lines, so the text is joined again and judged by its commas: 8 lines with 2
  // each.
  std::string words;
  for (const std::string& l : lines()) words += l + " ";
  EXPECT_EQ(std::count(words.begin(), words.end(), ','), 16) << "no text lost";
}

TEST_F(Editor, FullTableKeepsItsLastLine) {
  std::vector<std::string> full(200, " line");  // indented: no line joins another
  full[199] = "last";
  open(full, 0, 200);
  at(5, 3);
  press(kEnter);
  EXPECT_EQ(text[200], "last");
  EXPECT_EQ(st.errorCode, 2);
  EXPECT_EQ(headless::tunes().size(), 1u) << "a refusal beeps";
  // Cleared so that the 2 below must come from Ctrl-N.
  st.errorCode = 0;
  press("\x0e");  // Ctrl-N
  EXPECT_EQ(text[200], "last");
  EXPECT_EQ(st.errorCode, 2);

  // A split by the re-flow that would need a new line is refused the same way.
  full[9] = " aaaa bbb";
  open(full, 10, 200);
  at(10, 10);
  press(typed(" cc"));
  EXPECT_EQ(text[200], "last");
  EXPECT_EQ(st.errorCode, 2);
  EXPECT_EQ(text[10], " aaaa bbb cc") << "the overflow stays on its line";
}

TEST_F(Editor, LongJoinedLineEditsWithinBounds) {
  open({std::string(200, 'a'), std::string(100, 'b')}, 0, 10);
  at(2, 1);
  // The join adds one blank: 200 + 1 + 100 = 301 characters, past the 256 columns the cursor may
  // reach.
  press(kBackspace);
  EXPECT_EQ(lines(), std::vector<std::string>{std::string(200, 'a') + " " + std::string(100, 'b')});
  EXPECT_LE(st.cursorColumn, 256);
  press({kEnd, kRight, kRight, "x"});
  EXPECT_EQ(text[1].size(), 301u) << "typing into a line past 256 characters is ignored";
  // What these keys do to the text is not checked, only that cursor and view stay in range.
  press({kCtrlRight, kDel, kTab, kShiftTab, kHome, kCtrlLeft, kEnd, kBackspace, kEnter, kUp, kDel});
  EXPECT_LE(st.cursorColumn, 256);
  EXPECT_GE(st.viewColumn, 1);
  EXPECT_LE(st.viewColumn + st.columns - 1, 256 + st.columns);
}

TEST_F(Editor, PageDownNearTheEndShowsTheLastPage) {
  open({"x"}, 0, 200);
  st.rows = 17;
  phase = 1;
  press("");
  st.viewLine = 170;
  st.cursorLine = 175;
  press(kPgDn);
  // A whole page down from 170 would pass the last full page, whose top is 200 - 17 + 1 = 184. The
  // cursor keeps its distance of 5 from the top, giving 189.
  EXPECT_EQ(st.viewLine, 184);
  EXPECT_EQ(st.cursorLine, 189);
}

TEST_F(Editor, CtrlPgDnGoesPastTheLastLineAndBringsThatColumnIntoView) {
  const std::string ctrlPgDn = keyBytes(console::kKeyCtrlPgDn);
  open({"a", "b", std::string(100, 'x')}, 0, 30);
  press(ctrlPgDn);
  EXPECT_EQ(st.cursorLine, 3);
  EXPECT_EQ(st.cursorColumn, 101);
  EXPECT_EQ(st.viewLine, 1);
  EXPECT_EQ(st.viewColumn, 42) << "the view scrolled right to the column past the text";

  open({std::string(200, 'y'), "b", "cc"}, 0, 30);
  press(kEnd);
  // End leaves one blank after the word and stops at column 202, so the view starts at 202 - 60 +
  // 1 = 143.
  ASSERT_EQ(st.viewColumn, 143);
  press(ctrlPgDn);
  EXPECT_EQ(st.cursorLine, 3);
  EXPECT_EQ(st.cursorColumn, 3);
  EXPECT_EQ(st.viewColumn, 1) << "the view scrolled back left to the short last line";
}

TEST_F(Editor, UpTwiceQuicklyMovesTwoLinesAndStopsAtLineOne) {
  open({"a", "b", "c", "d"}, 0, 10);
  at(4, 1);
  console::stuffKeys(kUp);
  press(kUp);
  EXPECT_EQ(st.cursorLine, 2);
  EXPECT_EQ(console::peekKey(), 0) << "the waiting Up was taken";
  console::stuffKeys(kUp);
  press(kUp);
  EXPECT_EQ(st.cursorLine, 1);
}

}  // namespace
}  // namespace edtest
