// The one-line entry field: ending codes, editing keys, filters, resume and cursor shapes.
#include <gtest/gtest.h>

#include "console/editline.h"
#include "console/keys.h"
#include "console/video.h"
#include "platform/headless.h"

namespace {

using namespace console;

// Row and column count from 1, while vpc::getCursor counts from 0. The two attributes differ, so a
// test can tell an open field from one that has been left.
constexpr int16_t kRow = 12, kCol = 20, kExitAttr = 0x70, kEditAttr = 0x0F;

// Positive entries are ordinary keys, negative ones extended keys by scan code.
void script(const std::vector<int>& keys) {
  // The steps are queued before editLine runs, in list order. For example, -75 becomes the
  // extended key with scan code 75. Code 0 is not negative, so it goes in as an ordinary key.
  for (int k : keys) {
    if (k < 0)
      headless::extended(uint8_t(-k));
    else
      headless::key(uint8_t(k));
  }
}

// Meant for ASCII text: where char is signed, a byte from 0x80 up would turn negative and script()
// would queue it as an extended key. High codes are therefore written as ints, such as 0xE1.
std::vector<int> typed(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Starting at -1 makes it visible when editLine did not store a length, since the lengths expected
// here are 0 or more.
struct Result {
  std::string text;
  int16_t length = -1;
  int16_t mode = 0;
};

class EditLine : public ::testing::Test {
 protected:
  void SetUp() override { startWith(vpc::Adapter::VgaColour); }
  void TearDown() override { headless::stop(); }

  void startWith(vpc::Adapter adapter) {
    headless::Options options;
    options.adapter = adapter;
    headless::start(options);
    vpc::setCursorShape(6, 7);  // a two-line cursor starts in overtype
  }

  // Queues the keys, then runs one whole edit. The string's size sets the field width, and mode
  // works both ways: 0, 1 or 2 goes in to choose a fresh start or a resume, and the ending code
  // comes out. The script must end the edit itself, by an ending key or by typing into the last
  // cell.
  Result edit(std::string text, const std::vector<int>& keys, int16_t mode = 0,
              int16_t numericOnly = 0, int16_t upperCase = 0, int16_t col = kCol) {
    script(keys);
    Result r;
    editLine(text, r.length, mode, numericOnly, upperCase, kExitAttr, kEditAttr, kRow, col);
    r.text = text;
    r.mode = mode;
    return r;
  }
};

const std::string kBlank40(40, ' ');

TEST_F(EditLine, EndingCodes) {
  struct Case {
    const char* name;
    std::string field;
    std::vector<int> keys;
    int16_t mode;
    std::string text;
    int16_t length;
  };
  // Ending codes use the sign rule of script(): 13 for Enter, -77 for the right arrow. In "ab" the
  // first right arrow moves to cell 2 and the second has nowhere to go, so it ends the edit. In
  // "ab c  " the inner blank counts towards the length and the two trailing ones do not, which
  // gives 4.
  const std::vector<Case> cases = {
      {"typing into the last cell", "   ", typed("abc"), 'c', "abc", 3},
      {"backspace at the first column", kBlank40, {8}, 8, kBlank40, 0},
      {"left at the first column", kBlank40, {-75}, -75, kBlank40, 0},
      {"right at the last column", "ab", {-77, -77}, -77, "ab", 2},
      {"enter", kBlank40, typed("hi") + std::vector<int>{13}, 13, "hi" + std::string(38, ' '), 2},
      {"escape", "xyz", {27}, 27, "xyz", 3},
      {"control key", "xyz", {9}, 9, "xyz", 3},
      {"function key", "xyz", {-68}, -68, "xyz", 3},
      {"page up", "xyz", {-73}, -73, "xyz", 3},
      {"length ignores trailing blanks", "ab c  ", {13}, 13, "ab c  ", 4},
  };
  for (const Case& c : cases) {
    Result r = edit(c.field, c.keys);
    EXPECT_EQ(r.mode, c.mode) << c.name;
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.length, c.length) << c.name;
    // No step may be left over, which shows that the edit ended on the last key and not on an
    // earlier one.
    EXPECT_EQ(headless::stepsLeft(), 0u) << c.name;
  }
}

TEST_F(EditLine, EditingKeys) {
  struct Case {
    const char* name;
    std::string field;
    std::vector<int> keys;
    std::string text;
    // Cases that finish with Enter leave this out; the two that finish by filling the last cell
    // name 'z'.
    int16_t mode = 13;
  };
  // Insert on "abc": x takes cell 1, a and b move right and c is lost, giving "xab". Backspace
  // mid-field: two right arrows reach c, so b is removed and a blank enters at the end, "acd ".
  // Alt-R: x and y leave the cursor on cell 3, the text returns to "abc", and z lands on that
  // third cell, giving "abz" and ending the edit.
  const std::vector<Case> cases = {
      {"overtype", "abc", {'x', 13}, "xbc"},
      {"insert pushes the last cell out", "abc", {kKeyIns, 'x', 13}, "xab"},
      {"ins toggles back", "abc", {kKeyIns, kKeyIns, 'x', 13}, "xbc"},
      {"backspace deletes left", "abc ", {kKeyEnd, 8, 13}, "ab  "},
      {"backspace mid-field", "abcd", {kKeyRight, kKeyRight, 8, 13}, "acd "},
      {"del pulls the rest left", "abc", {kKeyDel, 13}, "bc "},
      {"del on the last cell", "abc", {kKeyEnd, kKeyDel, 13}, "ab "},
      {"home", "abc", {kKeyEnd, kKeyHome, 'z', 13}, "zbc"},
      {"end after the last non-blank", "ab   ", {kKeyEnd, 'z', 13}, "abz  "},
      {"end on a full field stays on the last cell", "abc", {kKeyEnd, 'z'}, "abz", 'z'},
      {"end on a blank field", "    ", {kKeyRight, kKeyEnd, 'z', 13}, "z   "},
      {"left moves back", "abc", {kKeyRight, kKeyRight, kKeyLeft, 'z', 13}, "azc"},
      {"alt-c clears and homes", "abc", {kKeyRight, kKeyAltC, 'q', 13}, "q  "},
      {"alt-r restores the text, cursor stays", "abc", {'x', 'y', kKeyAltR, 'z'}, "abz", 'z'},
      {"unknown code 0 is ignored", "abc", {0, 13}, "abc"},
  };
  for (const Case& c : cases) {
    Result r = edit(c.field, c.keys);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.mode, c.mode) << c.name;
  }
}

TEST_F(EditLine, NumericOnlyAcceptsNumberCharacters) {
  // A and x are dropped without moving the cursor. The seven accepted characters leave the eighth
  // cell blank, so the edit runs on until Enter.
  Result r = edit("        ", typed("1Ae5x-+.E") + std::vector<int>{13}, 0, 1);
  EXPECT_EQ(r.text, "1e5-+.E ");
  EXPECT_EQ(r.mode, 13);
}

TEST_F(EditLine, UpperCaseAppliesToTheFieldAndTypedKeys) {
  // End stops on cell 3, after the text. The typed c becomes C, while 0xE1 goes in unchanged.
  Result r = edit("ab      ", {kKeyEnd, 'c', 0xE1, 13}, 0, 0, 1);
  EXPECT_EQ(r.text, "ABC\xE1    ");
  // Q replaces the first cell, then -19 (Alt-R) brings back the text in its upper-case form with
  // the cursor still on cell 2. Z ends the edit there, and the ending code is the converted
  // letter.
  r = edit("xy", {'q', -19, 'z'}, 0, 0, 1);
  EXPECT_EQ(r.text, "XZ");
  EXPECT_EQ(r.mode, 'Z');
}

TEST_F(EditLine, EmptyTextReturnsAtOnce) {
  headless::key('a');
  std::string text;
  // The 7 is a marker: length must come back untouched, and the queued key must stay unread.
  int16_t length = 7, mode = 0;
  editLine(text, length, mode, 0, 0, kExitAttr, kEditAttr, kRow, kCol);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(headless::stepsLeft(), 1u);
}

TEST_F(EditLine, DrawsInEditAttrAndLeavesInExitAttr) {
  // This step is queued ahead of the keys that edit() adds, so its checks run while the field is
  // open and before the right arrow moves the cursor.
  headless::call([] {
    EXPECT_EQ(headless::textAt(kRow, kCol, 4), "abcd");
    for (int c = kCol; c < kCol + 4; ++c) EXPECT_EQ(headless::attrAt(kRow, c), kEditAttr);
    int row0, col0;
    vpc::getCursor(vpc::activePage(), row0, col0);
    EXPECT_EQ(row0, kRow - 1);
    EXPECT_EQ(col0, kCol - 1);
  });
  Result r = edit("abcd", {kKeyRight, 13});
  EXPECT_EQ(r.mode, 13);
  for (int c = kCol; c < kCol + 4; ++c) EXPECT_EQ(headless::attrAt(kRow, c), kExitAttr);
  // The cell just past the field keeps the attribute of the untouched screen, so the drawing stops
  // at the field's width.
  EXPECT_EQ(headless::attrAt(kRow, kCol + 4), 0x07);
  uint8_t start, end;
  vpc::getCursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
}

TEST_F(EditLine, ResumeModes) {
  // Two right arrows leave the cursor on cell 3 before Escape. The mode 1 call below depends on
  // this earlier call, because it picks up that cursor: X replaces c, giving "abXdef".
  Result r = edit("abcdef", {-77, -77, 27});
  ASSERT_EQ(r.mode, 27);
  // Mode 1: cursor where the last call left it; the screen, not the passed text, counts.
  r = edit("zzzzzz", {'X', 13}, 1);
  EXPECT_EQ(r.text, "abXdef");
  EXPECT_EQ(headless::attrAt(kRow, kCol), kExitAttr);
  // Mode 2: cursor at the given column, limited to the field.
  r = edit(r.text, {'Y', 13}, 2, 0, 0, kCol + 4);
  EXPECT_EQ(r.text, "abXdYf");
  r = edit(r.text, {'Q'}, 2, 0, 0, kCol + 30);
  EXPECT_EQ(r.text, "abXdYQ");
  EXPECT_EQ(r.mode, 'Q');
  r = edit(r.text, {'R', 13}, 2, 0, 0, 1);
  EXPECT_EQ(r.text, "RbXdYQ");
}

TEST_F(EditLine, ResumeKeepsTheInsertMode) {
  // -82 is Ins. The resumed edit must still insert, giving "xabc"; a return to overtype would give
  // "xbcd".
  Result r = edit("abcd", {-82, 27});
  r = edit(r.text, {'x', 13}, 1);
  EXPECT_EQ(r.text, "xabc");
}

TEST_F(EditLine, CursorShapeShowsTheMode) {
  struct Case { vpc::Adapter adapter; uint8_t startShape[2]; uint8_t insert[2], overtype[2]; };
  const Case cases[] = {
      {vpc::Adapter::VgaColour, {0, 7}, {3, 7}, {6, 7}},
      {vpc::Adapter::Monochrome, {0, 13}, {6, 13}, {12, 13}},
  };
  for (const Case& c : cases) {
    startWith(c.adapter);
    vpc::setCursorShape(c.startShape[0], c.startShape[1]);  // a tall cursor: insert
    // The returned check refers to the array it was given and does not copy it. The array must
    // live until edit() has run the queued steps, which holds because it belongs to cases.
    auto expectShape = [](const uint8_t (&want)[2]) {
      return [&want] {
        uint8_t s, e;
        vpc::getCursorShape(s, e);
        EXPECT_EQ(s, want[0]);
        EXPECT_EQ(e, want[1]);
      };
    };
    headless::call(expectShape(c.insert));
    headless::extended(console::kScanIns);
    headless::call(expectShape(c.overtype));
    Result r = edit("abc", {'x', 13});
    EXPECT_EQ(r.text, "xbc");
    uint8_t s, e;
    vpc::getCursorShape(s, e);
    // The caller's own cursor shape has to come back, whatever shapes the edit showed meanwhile.
    EXPECT_EQ(s, c.startShape[0]);
    EXPECT_EQ(e, c.startShape[1]);
  }
}

TEST_F(EditLine, InsertStartsWithACursorOfFourOrMoreLines) {
  struct Case { uint8_t start, end; bool insert; };
  // Lines are counted inclusively: 4 to 7 makes four and starts in insert, 5 to 7 makes three and
  // does not. 0x24 to 7 would also make four if just its low bits were used, yet it must start in
  // overtype.
  const Case cases[] = {{4, 7, true}, {5, 7, false}, {0x20, 0, false}, {0x24, 7, false}};
  for (const Case& c : cases) {
    vpc::setCursorShape(c.start, c.end);
    Result r = edit("abc", {'x', 13});
    EXPECT_EQ(r.text, c.insert ? "xab" : "xbc") << int(c.start) << "-" << int(c.end);
    uint8_t s, e;
    vpc::getCursorShape(s, e);
    EXPECT_EQ(s, c.start);
    EXPECT_EQ(e, c.end);
  }
}

TEST_F(EditLine, AFieldOffTheScreenIsNotEdited) {
  headless::key('a');
  // Each pair lies one step outside the screen on one side. The single queued key must survive the
  // four calls.
  for (auto [row, col] : {std::pair<int16_t, int16_t>{0, 5}, {51, 1}, {5, 0}, {5, 81}}) {
    std::string text = "abc";
    int16_t length = 7, mode = 0;
    editLine(text, length, mode, 0, 0, kExitAttr, kEditAttr, row, col);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(mode, 0);
  }
  EXPECT_EQ(headless::stepsLeft(), 1u);
}

TEST_F(EditLine, AFieldStopsAtTheEndOfVideoMemory) {
  script(typed("xy"));
  std::string text = "abcdef";
  int16_t length = 0, mode = 0;
  // From column 79 of the last row just two cells remain, so the six-character text is cut to two
  // and y, typed into the second, ends the edit.
  editLine(text, length, mode, 0, 0, kExitAttr, kEditAttr, vpc::kMaxRows, 79);
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(mode, 'y');
  EXPECT_EQ(length, 2);
}

}  // namespace

namespace {

// The step object alone, with no host installed: keys in, the field's cells out.
TEST(LineFieldStep, KeysChangeTheCellsWithoutAHost) {
  headless::stop();
  vpc::reset();
  const auto cells = [](int length) {
    std::string s;
    // A cell is two bytes, character first and attribute second. Row 3, column 10 starts at byte
    // (2 * 80 + 9) * 2 = 338.
    for (int k = 0; k < length; ++k) s += char(vpc::pageMemory(0)[((3 - 1) * 80 + 10 - 1 + k) * 2]);
    return s;
  };
  LineField f;
  ASSERT_TRUE(f.start("abcd", false, true, 0x0F, 3, 10));
  EXPECT_EQ(cells(4), "ABCD");
  // key() returns 0 while the edit goes on and the ending code once it is over. Right moves to B,
  // Del pulls C and D left, and x is stored as X over the C.
  EXPECT_EQ(f.key(kKeyRight), 0);
  EXPECT_EQ(f.key(kKeyDel), 0);
  EXPECT_EQ(cells(4), "ACD ");
  EXPECT_EQ(f.key('x'), 0);
  EXPECT_EQ(cells(4), "AXD ");
  EXPECT_EQ(f.key(kKeyF1), kKeyF1);
  int16_t length = 0;
  EXPECT_EQ(f.finish(0x70, length), "AXD ");
  EXPECT_EQ(length, 3);
  EXPECT_EQ(vpc::pageMemory(0)[((3 - 1) * 80 + 10 - 1) * 2 + 1], 0x70);
  // Column 13 is the fourth cell of a field that starts at column 10. The passed "abcd" does not
  // replace the cells on the screen, and with upper case now off z stays small.
  f.resume("abcd", false, false, 0x0F, int16_t(13));  // back on the last cell
  EXPECT_EQ(f.key('z'), 'z');
  EXPECT_EQ(cells(4), "AXDz");
}

}  // namespace
