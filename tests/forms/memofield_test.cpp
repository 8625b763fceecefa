// Memo fields in a small form: drawn from their text through the editor, edited in place
// with every key handed on one poll late, stored with a mark after every line, the insert
// mode passed in and back, and a drawing that leaves the memo being edited alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/video.h"
#include "form_fixture.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;
using formtest::typed;
using namespace console;

const char kMark = 20;

FieldDef memoField(int top, int bottom) {
  FieldDef f = formtest::field("NOTE", FieldType::Memo, top, 10, 39, 0);
  f.resultType = int16_t(bottom);
  return f;
}

// A name on row 3, a memo on rows 5-8 and columns 10-39, a city on row 10; a second
// memo on rows 12-15 when asked for.
class MemoField : public formtest::FormEditing {
 protected:
  void memoForm(const std::string& note, bool second = false) {
    std::vector<FieldDef> fields = {typed(FieldType::Text, 3, 10, 20, 20), memoField(5, 8),
                                    typed(FieldType::Text, 10, 10, 20, 20)};
    if (second) fields.push_back(memoField(12, 15));
    form(fields);
    text(2) = note;
    console::paintAttribute(5, 10, 15, 39, 0x1E);
  }
  std::string shown(int row) { return headless::textAt(row, 10, 30); }
  static std::string padded(std::string s) {
    s.resize(30, ' ');
    return s;
  }
};

TEST_F(MemoField, DrawnFromItsTextBrokenAtTheMarks) {
  memoForm(std::string("Dear John,") + kMark + "How are you?" + kMark);
  begin(1);
  EXPECT_EQ(shown(5), padded("Dear John,"));
  EXPECT_EQ(shown(6), padded("How are you?"));
  EXPECT_EQ(headless::attrAt(5, 10), 0x1E) << "in the colour on screen";
}

TEST_F(MemoField, CommandKeyReachesTheCallerOnePollLaterWithTheMarksStored) {
  memoForm(std::string("x\0y", 3) + kMark);  // a NUL is a character like any other
  st.insertMode = -1;
  begin(2);
  type("Hi");
  key(kKeyEnter);
  key(kKeyF2);
  EXPECT_NE(st.keyCode, kKeyF2) << "the memo is not stored yet";
  poll();
  EXPECT_EQ(st.keyCode, kKeyF2);
  EXPECT_EQ(text(2), std::string("Hi") + kMark + std::string("x\0y", 3) + kMark);
  EXPECT_EQ(st.recordChanged, -1);
  EXPECT_EQ(st.currentField, 2) << "the cursor stays in the memo";
  type("!");
  poll();
  EXPECT_EQ(shown(6), padded(std::string("!x\0y", 4))) << "editing goes on where it was";
}

TEST_F(MemoField, TabUpAndDownLeaveTheMemoAsFormKeys) {
  memoForm("");
  st.insertMode = -1;
  begin(2);
  type("note");
  key(kKeyTab);
  poll();
  EXPECT_EQ(st.currentField, 3);
  EXPECT_EQ(text(2), std::string("note") + kMark);
  EXPECT_EQ(st.keyCode, kKeyTab);

  key(kKeyUp);  // back into the memo from the city
  EXPECT_EQ(st.currentField, 2);
  key(kKeyUp);  // on its first line: to the name above, once the memo has opened
  poll();
  poll();
  EXPECT_EQ(st.currentField, 1);
}

TEST_F(MemoField, InsertModeGoesInAndComesBackAsTheFormsOwn) {
  for (int16_t formMode : {int16_t(0), int16_t(-1)}) {
    memoForm(std::string("abc") + kMark);
    st.insertMode = formMode;
    begin(2);
    type("X");
    key(kKeyTab);
    poll();
    EXPECT_EQ(text(2), std::string(formMode == 0 ? "Xbc" : "Xabc") + kMark) << formMode;
    EXPECT_EQ(st.insertMode, formMode) << "never the editor's overwrite value 1";
  }
}

TEST_F(MemoField, DrawingTheFormLeavesTheMemoBeingEditedAlone) {
  memoForm("", true);
  text(4) = std::string("second memo") + kMark;
  st.insertMode = -1;
  begin(2);
  type("one");
  poll();
  int16_t first = 1, last = 0;
  formedit::showFields(first, last, strings, table);
  EXPECT_EQ(shown(12), padded("second memo"));
  EXPECT_EQ(shown(5), padded("one")) << "not the stale display text";
  type("!");
  key(kKeyF2);
  poll();
  EXPECT_EQ(text(2), std::string("one!") + kMark);
}

}  // namespace
