// Choice fields in the form editor: the list found by the field's slot, drawn beside the
// field at the next poll, chosen by keys, by a first letter or by a double click, and
// cancelled by Esc or by a command key that the caller then acts on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "form_fixture.h"
#include "forms/formedit.h"
#include "platform/headless.h"

namespace {

using formedit::FieldType;
using formtest::typed;
using namespace console;

// Drives the form editor with keys, clicks and clock ticks on a headless screen, and reads back
// the screen, the fields and the editor's state. Opening a list takes two steps: the key or click
// asks for it, and the next poll draws it, which is why the tests poll before they look. While the
// list is up it takes the input first; a choice goes into the field and the record, and a command
// key closes the list and is passed on in st.keyCode.
constexpr uint8_t kFrameTopLeft = 201;
// The field covers columns 10 to 17 of row 6, so a list beside it has its frame corner at column
// 18 and its items from column 20.
constexpr int kRow = 6, kLeft = 10, kWidth = 8;

class ChoiceField : public formtest::FormEditing {
 protected:
  // A text field, the Choice field (slot 2) and a text field, one a row.
  void SetUp() override {
    FormEditing::SetUp();
    // 0x1F has to differ from the other colours, because barItem finds the highlighted item by
    // that attribute alone.
    colours.attribute = {0x30, 0x31, 0x30, 0x34, 0x1F, 0x40, 0x1E};
    colours.scanLine = 7;
    form({typed(FieldType::Text, kRow - 1, kLeft, 4, 4), typed(FieldType::Choice, kRow, kLeft, kWidth, kWidth),
          typed(FieldType::Text, kRow + 1, kLeft, 4, 4)});
    // The first entry names the slots that the list serves, here 7 and 2, and the items follow.
    // "-" is a separator that takes up a row, so Blue is item 4.
    formedit::choiceLists = {{"7, 2", "Red", "Green", "-", "Blue"}};
  }
  // The list's frame corner, where the list beside the field starts.
  bool listShown() { return headless::charAt(kRow, kLeft + kWidth) == kFrameTopLeft; }
  std::string item(int k) { return headless::textAt(kRow + k, kLeft + kWidth + 2, kWidth); }
  // Returns 0 when no row is highlighted.
  int barItem() {
    for (int k = 1; k <= 4; ++k)
      if (headless::attrAt(kRow + k, kLeft + kWidth + 2) == 0x1F) return k;
    return 0;
  }
};

TEST_F(ChoiceField, EnterOpensTheListAndEnterInItStoresTheItem) {
  text(2) = "Green";
  begin(2);
  auto beside = [] {  // what the list covers: the columns right of the field
    std::string cells;
    for (int r = kRow; r <= kRow + 6; ++r) cells += headless::textAt(r, kLeft + kWidth, 20);
    return cells;
  };
  // Taken before the list is opened, so that the last check can show the covered cells were
  // restored.
  const std::string before = beside();
  key(kKeyEnter);
  EXPECT_EQ(st.keyCode, 0) << "the Enter that opens the list is not reported";
  poll();
  ASSERT_TRUE(listShown()) << headless::screenDump();
  EXPECT_EQ(item(1), "Red     ");
  EXPECT_EQ(barItem(), 2) << "the item equal to the field's text";
  // The bar goes from Green, item 2, past the separator in row 3 to Blue.
  key(kKeyDown);
  EXPECT_EQ(st.keyCode, kKeyDown) << "the list's keys are reported";
  EXPECT_EQ(barItem(), 4) << "the separator is stepped over";
  EXPECT_EQ(st.currentField, 2);
  key(kKeyEnter);
  EXPECT_EQ(text(2), "Blue    ");
  EXPECT_EQ(stored(2, kWidth), "Blue    ");
  EXPECT_EQ(st.recordChanged, -1);
  EXPECT_EQ(st.currentField, 3) << "the Enter moves on";
  EXPECT_FALSE(listShown());
  EXPECT_EQ(headless::textAt(kRow, kLeft, kWidth), "Blue    ");
  EXPECT_EQ(beside(), before) << "what the list covered is back";
}

TEST_F(ChoiceField, ALetterOpensTheListAtThatItemAndEscLeavesTheField) {
  text(2) = "Red";
  begin(2);
  key('b');
  EXPECT_EQ(st.currentField, 2);
  // The letter is matched without regard to case: b finds Blue, although the bar would otherwise
  // start at Red, the field's text.
  poll();  // the list reads the letter put back for it
  EXPECT_TRUE(listShown());
  EXPECT_EQ(st.keyCode, 'b');
  EXPECT_EQ(barItem(), 4);
  key(kKeyEscape);
  EXPECT_EQ(st.keyCode, 0);
  EXPECT_FALSE(listShown());
  EXPECT_EQ(text(2), "Red     ");
  EXPECT_EQ(st.recordChanged, 0);
  EXPECT_EQ(cursor(), std::make_pair(kRow, kLeft)) << "back in the field";
}

TEST_F(ChoiceField, AClickOpensTheListAndADoubleClickChooses) {
  begin(2);
  click(kLeft + 2, kRow);
  poll();
  ASSERT_TRUE(listShown());
  EXPECT_EQ(st.mouseClicks, 0) << "the list's clicks are its own";
  click(kLeft + kWidth + 3, kRow + 2);
  // The second click has to follow soon enough on the same item for the two to count as a double
  // click. It then acts like Enter.
  headless::advanceTicks(3);
  click(kLeft + kWidth + 3, kRow + 2);
  EXPECT_EQ(st.keyCode, kKeyEnter);
  EXPECT_EQ(text(2), "Green   ");
  EXPECT_EQ(st.currentField, 3);
  EXPECT_FALSE(listShown());
}

TEST_F(ChoiceField, ACommandKeyTakesTheListDownAndReachesTheCaller) {
  text(2) = "Red";
  begin(2);
  key(kKeyEnter);
  poll();
  key(kKeyDown);
  key(kKeyF2);
  EXPECT_EQ(st.keyCode, kKeyF2);
  EXPECT_FALSE(listShown()) << "the caller may draw another screen now";
  EXPECT_EQ(text(2), "Red     ") << "nothing chosen";
  EXPECT_EQ(stored(2, kWidth), "Red     ");
  // The field is still being edited after the list was taken down, so Tab moves on as usual.
  key(kKeyTab);
  EXPECT_EQ(st.currentField, 3);
}

TEST_F(ChoiceField, AClickBesideTheListClosesItAndActsOnce) {
  text(3) = "abc";  // the click lands in its text, so the cursor goes where it clicked
  begin(2);
  key(kKeyEnter);
  poll();
  click(kLeft + 1, kRow + 1);  // on field 3, which the list does not cover
  EXPECT_FALSE(listShown());
  EXPECT_EQ(st.currentField, 2) << "the list closed, nothing chosen";
  poll();
  EXPECT_EQ(st.currentField, 3) << "then the click acts";
  poll();
  EXPECT_EQ(cursor(), std::make_pair(kRow + 1, kLeft + 1));
  click(60, 20);
  EXPECT_EQ(st.mouseClicks, 1) << "a later click outside the fields is reported";
}

TEST_F(ChoiceField, WithoutAListTheFieldIsSteppedOver) {
  // The first case has no lists at all. The second has one for another slot and one for this slot
  // without items; both leave nothing to open.
  for (const auto& lists : {formedit::ChoiceLists{}, formedit::ChoiceLists{{"3", "Red"}, {"2"}}}) {
    formedit::choiceLists = lists;
    // Clears the state that the case before it left behind.
    st = {};
    begin(2);
    key(kKeyEnter);
    EXPECT_EQ(st.currentField, 3);
    EXPECT_FALSE(listShown());
  }
}

TEST_F(ChoiceField, TheListIsPlacedWhereItFits) {
  // Three items make a frame of five rows. Beside a field on row 24 it would run off the screen,
  // so it starts at row 20 and ends at 24. Forty items cannot fit, so that list starts at row 1
  // and scrolls.
  const struct {
    const char* what;
    int row, left, count;
    int frameRow, frameCol;
  } cases[] = {
      {"beside the field", 6, 10, 3, 6, 18},
      {"below it near the right edge", 6, 62, 3, 7, 67},
      {"moved up near the foot of the screen", 24, 10, 3, 20, 18},
      {"a long list from the top, scrolling", 23, 10, 40, 1, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case afresh; the form and the lists it sets up are replaced just below.
    SetUp();
    form({typed(FieldType::Choice, c.row, c.left, kWidth, kWidth)});
    // The Choice field is alone on this form, so its slot is 1.
    std::vector<std::string> column{"1"};
    for (int k = 1; k <= c.count; ++k) column.push_back("Item " + std::to_string(k));
    formedit::choiceLists = {column};
    st = {};
    begin(1);
    key(kKeyEnter);
    poll();
    EXPECT_EQ(headless::charAt(c.frameRow, c.frameCol), kFrameTopLeft) << headless::screenDump();
    EXPECT_EQ(headless::charAt(c.frameRow + 1, c.frameCol + 2), 'I');
  }
}

}  // namespace
