// barMenu on the headless host: keys and scrolling, drawing, mouse slots and the double
// click on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/barmenu.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/video.h"
#include "platform/headless.h"
#include "../support/headless_mouse.h"
#include "platform/vpc.h"

namespace {

// Screen attributes with the background in the high four bits and the foreground in the low four.
// They differ in both, so an attribute check tells the bar from an ordinary item.
constexpr int16_t kNormal = 0x1F, kBar = 0x70;

// Gives items of exactly the asked width, filled with dots or cut. Dots instead of blanks keep the
// end of an item visible in the screen memory.
std::vector<std::string> numbered(int count, int width) {
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) {
    std::string s = "Item " + std::to_string(i);
    s.resize(size_t(width), '.');
    items.push_back(s);
  }
  return items;
}

// What barMenu leaves in its reference arguments. topRow and leftCol go in as the window's corner
// and, when a mouse press ends the menu, come back as the mouse's row and column.
struct Result {
  int16_t code, choice, firstShown, topRow, leftCol;
};

// The default window covers rows 5 to 17; with items 8 wide it covers columns 10 to 17.
struct Layout {
  int16_t rows = 13, columns = 1, gap = 0, topRow = 5, leftCol = 10;
};

// Calls the menu on copies of the arguments and returns them as changed. Input must be queued
// before the call, because barMenu does not return until a key or mouse event ends it.
Result run(const std::vector<std::string>& items, int16_t choice, int16_t firstShown,
           const Layout& l = {}) {
  Result r{0, choice, firstShown, l.topRow, l.leftCol};
  console::barMenu(items.data(), r.choice, r.firstShown, int16_t(items.size()), r.code, kNormal,
                   kBar, l.rows, l.columns, l.gap, r.topRow, r.leftCol);
  return r;
}

// These helpers take column before row and put the button last, while the headless calls want the
// button first.
void press(int col, int row, int button = 1) { headless::mousePress(button, col, row); }
void release(int col, int row, int button = 1) { headless::mouseRelease(button, col, row); }
void wait(int ticks) { headless::ticks(ticks); }

class BarMenu : public test_support::HeadlessWithMouse {};

// The window moves by whole columns, so firstShown is 1 plus a multiple of rows. With 4 rows,
// Right from item 7 would reach 11, is held at the count of 10, and the window starts at 9. With 3
// rows and 2 columns, Right from 6 reaches 9 and the window slides one column to start at 4.
TEST_F(BarMenu, CursorKeysMoveAndScrollByWholeColumns) {
  const struct {
    const char* what;
    int count, rows, columns;
    int16_t choice, firstShown;
    std::vector<uint8_t> keys;
    int16_t wantChoice, wantFirst;
  } cases[] = {
      {"down on the last item", 5, 13, 1, 5, 1, {console::kScanDown}, 5, 1},
      {"up on the first item", 5, 13, 1, 1, 1, {console::kScanUp}, 1, 1},
      {"down past the window", 20, 13, 1, 13, 1, {console::kScanDown}, 14, 14},
      {"and up again", 20, 13, 1, 13, 1, {console::kScanDown, console::kScanUp}, 13, 1},
      {"right beyond the count", 10, 4, 1, 7, 5, {console::kScanRight}, 10, 9},
      {"right a column", 10, 3, 2, 6, 1, {console::kScanRight}, 9, 4},
      {"left within the first column", 20, 13, 1, 5, 1, {console::kScanLeft}, 1, 1},
      {"left back a column", 20, 13, 1, 16, 14, {console::kScanLeft}, 3, 1},
      {"left a column", 10, 3, 2, 8, 4, {console::kScanLeft}, 5, 4},
      {"left past the window", 10, 3, 2, 4, 4, {console::kScanLeft}, 1, 1},
      {"first shown already aligned", 10, 4, 1, 6, 5, {}, 6, 5},
      {"first shown moved to its column", 10, 4, 1, 6, 6, {}, 6, 5},
  };
  for (const auto& c : cases) {
    // Runs on top of the fixture's own SetUp, and TearDown likewise below, so each case starts on
    // a fresh host. Both must therefore bear being called twice in a row.
    SetUp();
    for (uint8_t scan : c.keys) headless::extended(scan);
    // Escape is not handled by the menu and so ends it with code 27; without it the call would go
    // on waiting for input.
    headless::key(console::kKeyEscape);
    Layout l;
    l.rows = int16_t(c.rows);
    l.columns = int16_t(c.columns);
    l.gap = 2;
    const Result r = run(numbered(c.count, 8), c.choice, c.firstShown, l);
    EXPECT_EQ(r.code, 27) << c.what;
    EXPECT_EQ(r.choice, c.wantChoice) << c.what;
    EXPECT_EQ(r.firstShown, c.wantFirst) << c.what;
    TearDown();
  }
}

TEST_F(BarMenu, OtherKeysAreReturned) {
  // A key with an ASCII code returns that code; one with ASCII 0 returns its scan code negated, so
  // scan 71 gives -71 and cannot be taken for the letter 'G', which is also 71.
  const struct { uint8_t ascii, scan; int16_t code; } cases[] = {
      {13, 28, 13}, {27, 1, 27}, {' ', 57, 32}, {'a', 30, 'a'},
      {0, 71, -71}, {0, 79, -79}, {0, 73, -73}, {0, 81, -81}, {0, 59, -59}, {0, 68, -68},
  };
  for (const auto& c : cases) {
    headless::key(c.ascii, c.scan);
    const Result r = run(numbered(20, 8), 7, 1);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.choice, 7);
    EXPECT_EQ(r.topRow, 5);
  }
}

TEST_F(BarMenu, DrawsSlotsInColumnOrderWithGapsAndBlanks) {
  // A mark under the window tells blanks from gaps left alone.
  for (int r = 3; r <= 4; ++r)
    for (int c = 5; c <= 22; ++c) {
      // Each cell is two bytes, character then attribute, with 80 cells to a row. Row 3, column 5
      // is at (2 * 80 + 4) * 2 = 328.
      uint8_t* cell = vpc::pageMemory(0) + ((r - 1) * 80 + c - 1) * 2;
      cell[0] = 'x';
      cell[1] = 0x07;
    }
  const std::vector<std::string> items = {"AAAA", "BBBBBBB", "CCCC", "DDDD", "EEEE"};
  headless::key(console::kKeyEscape);
  Layout l;
  l.rows = 2;
  l.columns = 3;
  l.gap = 2;
  l.topRow = 3;
  l.leftCol = 5;
  // The first item sets the width of 4, and with the gap of 2 the columns start at 5, 11 and 17.
  // Items run down before across, so item 3 heads the second column, where the bar is expected at
  // column 11.
  run(items, 3, 1, l);
  // The marks at the end show that nothing is drawn after the last column.
  EXPECT_EQ(headless::textAt(3, 5, 18), "AAAAxxCCCCxxEEEExx");
  EXPECT_EQ(headless::textAt(4, 5, 18), "BBBBxxDDDDxx    xx");  // item 2 cut to width 4
  EXPECT_EQ(headless::attrAt(3, 11), kBar);
  EXPECT_EQ(headless::attrAt(3, 5), kNormal);
  EXPECT_EQ(headless::attrAt(4, 17), kNormal);  // the empty slot
  EXPECT_EQ(headless::attrAt(3, 9), 0x07);      // the gap
}

// The terminal's cursor rests on the focus for a screen reader: the bar's first letter,
// in whichever column and scroll position the bar is.
TEST_F(BarMenu, TheFocusIsOnTheBarsFirstLetter) {
  // The wanted place is worked out from the window: from item 6 of 10 in 3 rows, Right gives item
  // 9 with items 4 to 9 shown, so the bar is on the third row of the second column, row 7, column
  // 10 + 8 + 2 = 20.
  const struct {
    const char* what;
    std::vector<std::string> items;
    int16_t rows, columns, choice;
    std::vector<uint8_t> keys;
    console::Focus want;
  } cases[] = {
      {"the first item", numbered(5, 8), 13, 1, 1, {}, {5, 10}},
      {"down one", numbered(5, 8), 13, 1, 1, {console::kScanDown}, {6, 10}},
      {"past the item's leading blanks", {"  Two ", " One  "}, 13, 1, 1, {}, {5, 12}},
      {"an item of blanks", {"      ", " One  "}, 13, 1, 1, {}, {5, 10}},
      {"scrolled down", numbered(20, 8), 13, 1, 13, {console::kScanDown}, {5, 10}},
      {"in the second column", numbered(10, 8), 3, 2, 6, {console::kScanRight}, {7, 20}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (uint8_t scan : c.keys) headless::extended(scan);
    headless::key(console::kKeyEscape);
    Layout l;
    l.rows = c.rows;
    l.columns = c.columns;
    l.gap = 2;
    run(c.items, c.choice, 1, l);
    EXPECT_EQ(console::focus(), c.want) << c.what << ": row " << console::focus().row << ", column "
                                        << console::focus().col;
    EXPECT_EQ(headless::attrAt(c.want.row, c.want.col), kBar) << c.what;
    TearDown();
  }
}

// Item k of the default layout (one column at row 5, column 10, width 8) is on row 4 + k.
constexpr int kItemCol = 12;
// Holds while the window starts at item 1. A number above the item count gives the row of an empty
// slot.
int itemRow(int k) { return 4 + k; }

TEST_F(BarMenu, TheBarFollowsTheHeldLeftButton) {
  // Lets more than eight ticks pass after the menu's entry time would have counted as a first
  // press; otherwise this single press could be a double click.
  wait(20);
  press(kItemCol, itemRow(2));
  wait(3);
  headless::mouseMove(kItemCol, itemRow(5));
  release(kItemCol, itemRow(5));
  headless::key(console::kKeyEscape);
  const Result r = run(numbered(20, 8), 1, 1);
  EXPECT_EQ(r.code, 27);
  EXPECT_EQ(r.choice, 5);
}

TEST_F(BarMenu, MousePressesTheMenuDoesNotHandleAreReturned) {
  Layout twoColumns;
  twoColumns.columns = 2;
  twoColumns.gap = 3;  // item columns 10-17, gap 18-20, second column 21-28
  // Left presses are returned when they miss the items, the gap included; right and middle ones
  // are returned even on an item. The choice stays at 4 in each case.
  const struct { const char* what; int button, col, row; int16_t code; } cases[] = {
      {"left in the gap", 1, 19, 6, console::kMenuLeftOutside},
      {"left right of the window", 1, 29, 6, console::kMenuLeftOutside},
      {"left above the window", 1, 12, 4, console::kMenuLeftOutside},
      {"left below the window", 1, 12, 18, console::kMenuLeftOutside},
      {"right on an item", 2, 12, 6, console::kMenuRightButton},
      {"middle on an item", 3, 22, 7, console::kMenuMiddleButton},
  };
  for (const auto& c : cases) {
    SetUp();
    wait(20);
    press(c.col, c.row, c.button);
    const Result r = run(numbered(30, 8), 4, 1, twoColumns);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.choice, 4) << c.what;
    // The window's corner has been overwritten here, so a caller that wants to show the menu again
    // must set both values anew.
    EXPECT_EQ(r.topRow, c.row) << c.what;
    EXPECT_EQ(r.leftCol, c.col) << c.what;
    TearDown();
  }
}

TEST_F(BarMenu, DraggingOutOfTheWindowReturnsTheMousePlace) {
  wait(20);
  press(kItemCol, itemRow(3));
  // The button is never released: leaving the window is enough to end the call, and the choice
  // stays on the last item the bar reached.
  headless::mouseMove(40, 22);
  const Result r = run(numbered(20, 8), 1, 1);
  EXPECT_EQ(r.code, console::kMenuLeftOutside);
  EXPECT_EQ(r.choice, 3);
  EXPECT_EQ(r.topRow, 22);
  EXPECT_EQ(r.leftCol, 40);
}

TEST_F(BarMenu, APressOnAnEmptySlotChoosesTheLastItem) {
  wait(20);
  // Row 14 lies inside the window of 13 rows but beyond the 6 items, so the bar goes to item 6 and
  // the menu keeps running until Enter.
  press(kItemCol, itemRow(10));
  release(kItemCol, itemRow(10));
  headless::key(console::kKeyEnter);
  const Result r = run(numbered(6, 8), 1, 1);
  EXPECT_EQ(r.code, 13);
  EXPECT_EQ(r.choice, 6);
}

// The time runs from press to press, and the place is not compared: presses on items 2 and 4 still
// make a double click. At 8 ticks the second press just moves the bar, and Escape ends the menu.
TEST_F(BarMenu, DoubleClickIsTwoPressesUnderEightTicksApart) {
  const struct { int apart; int16_t code; } cases[] = {
      {0, console::kMenuDoubleClick}, {7, console::kMenuDoubleClick}, {8, 27}, {30, 27}};
  for (const auto& c : cases) {
    SetUp();
    wait(20);
    press(kItemCol, itemRow(2));
    release(kItemCol, itemRow(2));
    wait(c.apart);
    press(kItemCol, itemRow(4));
    release(kItemCol, itemRow(4));
    headless::key(console::kKeyEscape);
    const Result r = run(numbered(20, 8), 1, 1);
    EXPECT_EQ(r.code, c.code) << c.apart << " ticks apart";
    EXPECT_EQ(r.choice, 4) << c.apart << " ticks apart";
    TearDown();
  }
}

// A single press within 7 ticks of entry already returns a double click, which is why the other
// mouse tests first wait 20 ticks.
TEST_F(BarMenu, TheEntryTimeCountsAsTheFirstPress) {
  const struct { int after; int16_t code; } cases[] = {
      {7, console::kMenuDoubleClick}, {8, 27}};
  for (const auto& c : cases) {
    SetUp();
    wait(c.after);
    press(kItemCol, itemRow(3));
    release(kItemCol, itemRow(3));
    headless::key(console::kKeyEscape);
    const Result r = run(numbered(20, 8), 1, 1);
    EXPECT_EQ(r.code, c.code) << c.after << " ticks after entry";
    EXPECT_EQ(r.choice, 3);
    TearDown();
  }
}

TEST_F(BarMenu, AButtonHeldIntoTheNextCallIsNoDoubleClick) {
  wait(20);
  press(kItemCol, 20);  // outside: the caller gets 1000 and calls again at once
  const std::vector<std::string> items = numbered(20, 8);
  ASSERT_EQ(run(items, 1, 1).code, console::kMenuLeftOutside);
  headless::mouseMove(kItemCol, itemRow(3));
  // Applies the queued move before barMenu is entered, so the second call finds the button already
  // down on item 3. The bar goes there, but a held button is no new press and must not pair with
  // the entry time.
  headless::deliver();  // still held as the next call begins
  release(kItemCol, itemRow(3));
  headless::key(console::kKeyEscape);
  const Result r = run(items, 1, 1);
  EXPECT_EQ(r.code, 27);
  EXPECT_EQ(r.choice, 3);
}

TEST_F(BarMenu, ItemsOfNoWidthHaveNoSlotsToPress) {
  wait(20);
  press(10, 5);
  // An empty first item makes the slots zero columns wide, so even a press on the window's own
  // corner counts as outside.
  const std::vector<std::string> items(3, "");
  const Result r = run(items, 1, 1);
  EXPECT_EQ(r.code, console::kMenuLeftOutside);
  EXPECT_EQ(r.choice, 1);
}

}  // namespace
