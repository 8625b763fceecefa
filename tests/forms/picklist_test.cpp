// The pick list on the headless host: its frame, shadow and colours, the scroll bar,
// keys, separators and first letters, the mouse with its repeat, drag and double click
// on the virtual clock, and the places it takes on a crowded screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/colours.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/video.h"
#include "forms/vertmenu.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "../support/headless_mouse.h"
#include "platform/vpc.h"

namespace {

using vertmenu::pickList;

// kScrollBar is not in the palette below: it is kFrame with its two hex digits swapped, 0x31 to
// 0x13, so foreground and background change places. kHighlight must stay different from the
// others, because barRow finds the bar by that colour alone.
constexpr uint8_t kFrame = 0x31, kItem = 0x30, kHighlight = 0x1F, kScrollBar = 0x13;

console::ScreenColours colours() {
  console::ScreenColours c;
  c.displayType = 9;
  c.attribute = {0x30, kFrame, kItem, 0x34, kHighlight, 0x40, 0x1E};
  c.scanLine = 7;
  return c;
}

// The blank put in front makes chosen index the list directly: for {"Red", "Green"} item 1 is
// "Red".
std::vector<std::string> itemsOf(std::vector<std::string> names) {
  names.insert(names.begin(), "");  // element 0 is not used
  return names;
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("Item " + std::to_string(i));
  return itemsOf(names);
}

// Holds what the list keeps between calls: pickList takes chosen, keyText and action by each poll
// and writes its answers back into them. A test opens a list, scripts keys or mouse events, polls,
// and reads the members; to remove the list it sets action to kListTakeDown and polls once more.
class PickList : public test_support::HeadlessWithMouse {
 protected:

  // The list under a cursor at (row, col), polled: drawn, then one poll.
  void open(std::vector<std::string> list, int row, int col, int16_t first = 1, int16_t lowest = 0) {
    items = std::move(list);
    chosen = first;
    lowestRow = lowest;
    // Rows and columns are counted from 1 in these tests and from 0 by setCursor. The cursor
    // decides where the frame goes: at (5, 10) its corner is on row 5, column 10, and item 1 on
    // row 6.
    vpc::setCursor(0, row - 1, col - 1);
    // Only the first poll sees kListStart; pickList changes it to kListPoll, so later polls carry
    // on with the list already drawn.
    action = vertmenu::kListStart;
    poll();
  }
  // Everything scripted happens, then one poll.
  void poll() {
    headless::deliver();
    // The 10 is the width of the item text. With a blank on each side and the frame the list is 14
    // columns wide, so from column 10 the text fills 12-21 and the right edge is column 23.
    pickList(items, chosen, 10, lowestRow, keyText, action, palette);
  }
  void press(uint8_t scan) {
    headless::extended(scan);
    poll();
  }
  void type(char c) {
    headless::key(uint8_t(c));
    poll();
  }
  // Screen text as UTF-8, by cells.
  static std::string at(int row, int col, int length) {
    return vpc::cp437ToUtf8(headless::textAt(row, col, length));
  }
  // Looks down column 13 only, so it works for lists whose frame starts at column 10. A result of
  // 0 means no row is highlighted.
  int barRow() const {
    for (int r = 1; r <= 25; ++r)
      if (headless::attrAt(r, 13) == kHighlight) return r;
    return 0;
  }

  std::vector<std::string> items;
  int16_t chosen = 1, action = 0, lowestRow = 0;
  std::string keyText;
  console::ScreenColours palette = colours();
};

TEST_F(PickList, ShortListFrameShadowAndColours) {
  const std::string before = headless::screenDump();
  // Blank names at the end are cut off, leaving three items on rows 6-8, the frame's foot on row 9
  // and the shadow on row 10.
  open(itemsOf({"Red", "Green", "Blue", "", ""}), 5, 10);  // the list ends at "Blue"
  EXPECT_EQ(action, vertmenu::kListPoll);
  EXPECT_EQ(at(5, 1, 30), std::string(9, ' ') + "╔════════════╗" + std::string(7, ' '));
  EXPECT_EQ(at(6, 10, 14), "║ Red        ║");
  EXPECT_EQ(at(8, 10, 14), "║ Blue       ║");
  EXPECT_EQ(at(9, 10, 14), "╚════════════╝");
  EXPECT_EQ(headless::attrAt(5, 10), kFrame);
  EXPECT_EQ(headless::attrAt(6, 11), kHighlight) << "the bar covers the blank before the item";
  EXPECT_EQ(headless::attrAt(6, 22), kHighlight);
  EXPECT_EQ(headless::attrAt(7, 12), kItem);
  EXPECT_EQ(headless::attrAt(6, 23), kFrame) << "no scroll bar";
  for (int r = 6; r <= 9; ++r) EXPECT_EQ(headless::attrAt(r, 24), 8) << "shadow, row " << r;
  EXPECT_EQ(headless::attrAt(10, 12), 8);
  EXPECT_EQ(headless::attrAt(10, 11), 7) << "the shadow row starts two columns in";
  EXPECT_EQ(headless::attrAt(5, 24), 7) << "no shadow beside the top frame row";

  press(console::kScanUp);
  EXPECT_EQ(chosen, 3) << "a short list wraps";
  EXPECT_EQ(barRow(), 8);
  EXPECT_EQ(headless::attrAt(6, 12), kItem);
  press(console::kScanDown);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(keyText, console::keyBytes(console::kKeyDown));

  type('\r');
  EXPECT_EQ(action, vertmenu::kListChosen);
  EXPECT_EQ(keyText, "\r");
  EXPECT_EQ(at(6, 10, 14), "║ Red        ║") << "still shown";
  action = vertmenu::kListTakeDown;
  poll();
  EXPECT_EQ(headless::screenDump(), before);
}

// The terminal's cursor rests on the focus for a screen reader: the chosen item's first
// letter as the bar moves and the list scrolls, then where it was before the list.
TEST_F(PickList, TheFocusIsOnTheBarAndGoesBackWithTheList) {
  console::setFocus({2, 4});
  open(numbered(30), 5, 10);
  // The leading 0 stands for no key, so the focus is checked once on the freshly opened list. The
  // keys then take the bar from item 1 to 2, 30, 18 and back to 1.
  const uint8_t keys[] = {0, console::kScanDown, console::kScanEnd, console::kScanPgUp, console::kScanHome};
  for (const uint8_t scan : keys) {
    if (scan != 0) press(scan);
    const std::string item = "Item " + std::to_string(chosen);
    // Column 12 is the first letter: the frame is on 10 and the blank before the item on 11.
    EXPECT_EQ(console::focus(), (console::Focus{int16_t(barRow()), 12})) << item;
    EXPECT_EQ(headless::textAt(barRow(), 12, int(item.size())), item);
  }
  action = vertmenu::kListTakeDown;
  poll();
  EXPECT_EQ(console::focus(), (console::Focus{2, 4}));
}

TEST_F(PickList, LongListScrollsWithArrowsTrackAndThumb) {
  open(numbered(30), 5, 10);
  // Items on rows 6-23: the lowest row (24) is never reached.
  EXPECT_EQ(at(23, 10, 14), "║ Item 18    ↓");
  EXPECT_EQ(at(24, 10, 14), "╚════════════╝");
  // Characters 24 and 25 are the up and down arrows of code page 437. They take the first and last
  // item rows, 6 and 23, which leaves rows 7-22 as the track.
  EXPECT_EQ(headless::charAt(6, 23), 24);
  EXPECT_EQ(headless::charAt(7, 23), 8) << "the thumb at the top of the track";
  EXPECT_EQ(headless::attrAt(7, 23), kFrame);
  EXPECT_EQ(headless::charAt(8, 23), 178);
  EXPECT_EQ(headless::attrAt(8, 23), kScrollBar);

  // Each step starts from where the one before left the list. With 18 rows for 30 items the view
  // can move down 12 at most, so page up from item 30 shows item 1 at the top and puts the bar on
  // 30 - 12 = 18. A thumb of 0 leaves the thumb unchecked.
  const struct {
    const char* what;
    uint8_t scan;
    int16_t chosen;
    const char* firstRow;
    int thumb;
  } steps[] = {
      {"up on item 1 stays", console::kScanUp, 1, "Item 1 ", 7},
      {"end", console::kScanEnd, 30, "Item 13 ", 22},
      {"page up keeps the bar's row", console::kScanPgUp, 18, "Item 1 ", 0},
      {"page down", console::kScanPgDn, 30, "Item 13 ", 22},
      {"down on the last stays", console::kScanDown, 30, "Item 13 ", 22},
      {"home", console::kScanHome, 1, "Item 1 ", 7},
  };
  for (const auto& s : steps) {
    press(s.scan);
    EXPECT_EQ(chosen, s.chosen) << s.what;
    // The blank at the end of "Item 1 " matters: without it "Item 13" would match too.
    EXPECT_EQ(headless::textAt(6, 12, 8).substr(0, std::string(s.firstRow).size()), s.firstRow) << s.what;
    // Item k is on row k + 5 while item 1 is at the top, and 12 rows higher once item 13 is: 30 +
    // 5 - 12 = 23. Comparing with 18 is enough because the steps stop only on items 1, 18 and 30.
    EXPECT_EQ(barRow(), chosen + 5 - (chosen > 18 ? 12 : 0)) << s.what;
    if (s.thumb) {
      EXPECT_EQ(headless::charAt(s.thumb, 23), 8) << s.what;
    }
  }
  for (int i = 0; i < 18; ++i) press(console::kScanDown);
  EXPECT_EQ(chosen, 19);
  EXPECT_EQ(headless::textAt(6, 12, 6), "Item 2") << "one row scrolled";
  EXPECT_EQ(barRow(), 23);
}

TEST_F(PickList, SeparatorsAndFirstLetters) {
  open(itemsOf({"apple", "-", "banana", "Berry", "-"}), 5, 10);
  EXPECT_EQ(at(7, 12, 11), "────────── ");
  press(console::kScanDown);
  EXPECT_EQ(chosen, 3) << "the separator is stepped over";
  press(console::kScanUp);
  EXPECT_EQ(chosen, 1);
  press(console::kScanUp);
  EXPECT_EQ(chosen, 4) << "wrapping past the last separator";
  // The search ignores case, starts after the bar and wraps round. From "Berry" (4) a b goes round
  // to "banana" (3), the next B to 4 again, and z, which matches nothing, leaves the bar on 1.
  const struct {
    char letter;
    int16_t want;
  } letters[] = {{'b', 3}, {'B', 4}, {'b', 3}, {'A', 1}, {'z', 1}};
  for (const auto& l : letters) {
    type(l.letter);
    EXPECT_EQ(chosen, l.want) << l.letter;
  }
  open(itemsOf({"-", "-", "-"}), 5, 10);
  press(console::kScanDown);
  press(console::kScanUp);
  EXPECT_EQ(chosen, 1) << "nothing but separators: the bar stays";
  open(itemsOf({"", ""}), 5, 10);
  EXPECT_EQ(at(6, 10, 14), "║            ║") << "an empty list: one blank item";
  type('\r');
  EXPECT_EQ(chosen, 1);
}

TEST_F(PickList, DoubleClickChoosesWithinHalfASecond) {
  // The clock ticks about 18.2 times a second, so 9 ticks are just under half a second and 10 just
  // over.
  const struct {
    const char* what;
    int ticksBetween;
    int secondRow;
    bool enter;
  } cases[] = {
      {"9 ticks apart", 9, 7, true},
      {"10 ticks apart", 10, 7, false},
      {"on another item", 2, 8, false},
  };
  for (const auto& c : cases) {
    // Starts the host afresh for each row of the table, so no click or tick of the previous case
    // can count towards this one.
    SetUp();
    open(itemsOf({"Red", "Green", "Blue"}), 5, 10);
    // The mouse calls take the button, then column, then row, the reverse of textAt and attrAt.
    // Row 7 is the second item.
    headless::mousePress(1, 13, 7);
    headless::mouseRelease(1, 13, 7);
    poll();
    EXPECT_EQ(chosen, 2) << c.what;
    // open does not clear keyText, and the first case leaves "\r" in it, so the empty text here
    // shows that pickList clears it when no key came.
    EXPECT_EQ(keyText, "") << c.what;
    headless::advanceTicks(c.ticksBetween);
    headless::mousePress(1, 13, c.secondRow);
    headless::mouseRelease(1, 13, c.secondRow);
    poll();
    EXPECT_EQ(keyText, c.enter ? "\r" : "") << c.what;
    EXPECT_EQ(action, c.enter ? vertmenu::kListChosen : vertmenu::kListPoll) << c.what;
  }
}

TEST_F(PickList, ModalListReturnsOnEnterOrTheRightButtonAndPutsTheScreenBack) {
  items = itemsOf({"Red", "Green", "Blue"});
  const std::string before = headless::screenDump();
  vpc::setCursor(0, 4, 9);
  // The whole script is queued beforehand, since the modal call returns only when the list is
  // finished. The two clicks on row 8, 3 ticks apart, make a double click on item 3, wherever the
  // bar was.
  headless::extended(console::kScanDown);
  headless::mousePress(1, 13, 8);
  headless::mouseRelease(1, 13, 8);
  headless::ticks(3);
  headless::mousePress(1, 13, 8);
  headless::mouseRelease(1, 13, 8);
  action = vertmenu::kListModal;
  chosen = 0;
  pickList(items, chosen, 10, 0, keyText, action, palette);
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(keyText, "\r");
  EXPECT_EQ(headless::screenDump(), before);

  headless::mousePress(2, 40, 20);
  pickList(items, chosen, 10, 0, keyText, action, palette);
  EXPECT_EQ(keyText, "\x1b") << "the right button cancels";
  EXPECT_EQ(chosen, 3);
}

TEST_F(PickList, HeldArrowRepeatsAfterTheFirstDelay) {
  open(numbered(30), 5, 10);
  headless::mousePress(1, 23, 23);  // the down arrow
  std::vector<int16_t> shown;
  // Entry n of shown is the item chosen n ticks after the press, as the poll comes before the
  // tick. The first poll moves the bar to item 18, the last one shown, and then one down to 19.
  for (int tick = 0; tick < 8; ++tick) {
    poll();
    shown.push_back(chosen);
    headless::advanceTicks(1);
  }
  // At once (the bar pulled to the last row first), after 5 ticks, then every tick.
  EXPECT_EQ(shown, (std::vector<int16_t>{19, 19, 19, 19, 19, 20, 21, 22}));
  EXPECT_EQ(headless::textAt(6, 12, 7), "Item 5 ");
  headless::mouseRelease(1, 23, 23);
  poll();
  headless::advanceTicks(5);
  poll();
  EXPECT_EQ(chosen, 22) << "released: no more keys";
  // Item 5 is now on row 6, so row 10 holds item 9.
  headless::mousePress(1, 14, 10);  // an item, then held below the last row
  poll();
  EXPECT_EQ(chosen, 9);
  headless::mouseMove(14, 25);
  poll();
  EXPECT_EQ(chosen, 23) << "kept to the frame's bottom row: Down from the last row shown";
  EXPECT_EQ(headless::textAt(6, 12, 7), "Item 6 ");
}

TEST_F(PickList, ThumbDragAndTrackPresses) {
  open(numbered(30), 5, 10);
  headless::mousePress(1, 23, 7);  // the thumb
  poll();
  headless::mouseMove(23, 22);
  poll();
  EXPECT_EQ(chosen, 30) << "the foot of the track is the last item";
  EXPECT_EQ(headless::textAt(6, 12, 8), "Item 13 ");
  // The 16 track rows span 15 steps, so row 14 is 7 steps down: 29 * 7 / 15 is 13 in whole
  // numbers, plus 1 gives item 14. It is already in view, so the list does not scroll.
  headless::mouseMove(23, 14);
  poll();
  EXPECT_EQ(chosen, 14);  // 29 * 7 / 15 + 1
  EXPECT_EQ(headless::textAt(6, 12, 8), "Item 13 ");
  headless::mouseMove(40, 2);
  poll();
  EXPECT_EQ(chosen, 1) << "the pointer kept to the track: its head";
  headless::mouseRelease(1, 40, 2);
  poll();
  headless::mousePress(1, 23, 20);  // the track below the thumb
  headless::mouseRelease(1, 23, 20);
  poll();
  EXPECT_EQ(keyText, console::keyBytes(console::kKeyPgDn));
  // Only 30 - 18 = 12 rows are left to scroll, so the page stops there and the bar goes from item
  // 1 to 13.
  EXPECT_EQ(chosen, 13) << "the bar's row, a page on";
}

TEST_F(PickList, ThreeRowsScrollByKeysWithoutThumbOrDrag) {
  // The lowest row given, 9, is taken by the frame's foot. Between the two arrows the track is a
  // single cell, with no room for a thumb to move.
  open(numbered(10), 5, 10, 1, 9);  // rows 6-8 only
  EXPECT_EQ(headless::charAt(6, 23), 24);
  EXPECT_EQ(headless::charAt(7, 23), 178) << "no thumb";
  EXPECT_EQ(headless::charAt(8, 23), 25);
  headless::mousePress(1, 23, 7);
  headless::mouseMove(23, 8);
  poll();
  EXPECT_EQ(chosen, 1) << "no drag";
  headless::mouseRelease(1, 23, 8);
  poll();
  press(console::kScanEnd);
  EXPECT_EQ(chosen, 10);
  EXPECT_EQ(headless::textAt(6, 12, 7), "Item 8 ");
  // The bar is first pulled to the top row shown, item 8, then moves up one to 7, and the list
  // scrolls with it.
  headless::mousePress(1, 23, 6);  // the up arrow
  poll();
  EXPECT_EQ(chosen, 7);
  EXPECT_EQ(headless::textAt(6, 12, 7), "Item 7 ");
}

TEST_F(PickList, PressOutsideStaysPendingForTheCaller) {
  open(itemsOf({"Red", "Green", "Blue"}), 5, 10);
  headless::mousePress(1, 50, 20);
  headless::mouseRelease(1, 50, 20);
  poll();
  poll();
  EXPECT_EQ(chosen, 1);
  int16_t status, count, x, y;
  // The count is still 1 after two polls, so the list has not used up the press. The position is
  // in pixels, 8 to a text row: row 20 is y = 152, and 152 / 8 + 1 gives 20 again.
  console::mousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(y / 8 + 1, 20);
}

TEST_F(PickList, PlacedOnTheScreenWhateverTheCursor) {
  // Above the cursor, the frame, its foot and the shadow all end before the cursor row: five items
  // from row 15 have the foot on 21 and the shadow on 22, with the cursor on 23. Below, the
  // frame's top covers the cursor row itself: from row 19 four items fit, with the foot on 24 and
  // the shadow on 25.
  const struct {
    const char* what;
    int row, col, count;
    int frameTop, frameLeft, visible;
  } cases[] = {
      {"no room below: above the cursor", 23, 10, 5, 15, 10, 5},
      {"last row, a long list above", 25, 10, 40, 1, 10, 21},
      {"near the right edge: the shadow ends on column 80", 5, 78, 3, 5, 65, 3},
      {"a little room below is used", 19, 10, 8, 19, 10, 4},
  };
  for (const auto& c : cases) {
    SetUp();
    open(numbered(c.count), c.row, c.col);
    EXPECT_EQ(headless::charAt(c.frameTop, c.frameLeft), 201) << c.what;
    EXPECT_EQ(headless::charAt(c.frameTop + c.visible + 1, c.frameLeft), 200) << c.what;
    EXPECT_EQ(headless::attrAt(c.frameTop + c.visible + 2, c.frameLeft + 14), 8) << c.what << ": the shadow";
  }
}

}  // namespace
