#include "console/barmenu.h"

#include <algorithm>
#include <string_view>

#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace console {

namespace {

constexpr int kDoubleClickTicks = 8;
constexpr int16_t kLeft = 1, kRight = 2, kMiddle = 4;

// Where the items are: strings, item 1's length being the width, or one buffer of
// fixed-width items.
struct Source {
  const std::string* strings = nullptr;
  FixedItems fixed{};

  int width() const { return strings ? int(strings[0].size()) : fixed.width; }
  std::string_view item(int number) const {
    if (strings) return strings[number - 1];
    return {fixed.first + size_t(number - 1) * size_t(fixed.width), size_t(fixed.width)};
  }
};

// One call's view of its parameters, so the helpers below stay small.
struct Menu {
  Source items;
  int16_t& choice;
  int16_t& firstShown;
  int count;
  int16_t normalAttr, barAttr;
  int rows, columns, gap;
  int topRow, leftCol;
  int width;
};

// Press times of this call, in the low 16 bits of the tick counter.
struct Clicks {
  uint16_t previous = 0, latest = 0;
  bool releasedSincePress = false;  // the left button was seen up after the latest press
  bool doubleClick = false;
};

uint16_t now16() { return uint16_t(tickCount() & 0xFFFF); }

// Exactly `width` characters of the item; a short item is padded rather than overrun.
// Into one buffer kept from row to row, as a key redraws rows.
const std::string& itemText(const Menu& m, int number) {
  static std::string text;
  text.assign(m.items.item(number).substr(0, size_t(m.width)));
  text.resize(size_t(m.width), ' ');
  return text;
}

// Writes at (row, col) of the active page, leaving its cursor where it was.
void writeAt(const std::string& text, int row, int col, int16_t attr) {
  const int page = vpc::activePage();
  int row0, col0;
  vpc::getCursor(page, row0, col0);
  vpc::setCursor(page, row - 1, col - 1);
  printAtCursorOnPage(text, int16_t(attr & 0xFF), int16_t(page));
  vpc::setCursor(page, row0, col0);
}

// The slot in column k, row r of the window; `focus` moves to the bar's first letter,
// where a screen reader starts to read the item.
void drawSlot(const Menu& m, int k, int r, Focus& focus) {
  const int number = m.firstShown + k * m.rows + r;
  const int row = m.topRow + r, col = m.leftCol + k * (m.width + m.gap);
  if (number < 1 || number > m.count) {
    static std::string blank;
    blank.assign(size_t(m.width), ' ');
    writeAt(blank, row, col, m.normalAttr);
    return;
  }
  const std::string& text = itemText(m, number);
  writeAt(text, row, col, number == m.choice ? m.barAttr : m.normalAttr);
  if (number == m.choice) {
    const size_t letter = text.find_first_not_of(' ');
    focus = {int16_t(row), int16_t(col + (letter == std::string::npos ? 0 : int(letter)))};
  }
}

void draw(const Menu& m) {
  mouseHide();
  Focus focus{int16_t(m.topRow), int16_t(m.leftCol)};
  for (int k = 0; k < m.columns; ++k)
    for (int r = 0; r < m.rows; ++r) drawSlot(m, k, r, focus);
  setFocus(focus);
  mouseShow();
}

// After the bar moved inside the window: only the slots it left and reached change.
void drawBarMove(const Menu& m, int before) {
  mouseHide();
  Focus focus{int16_t(m.topRow), int16_t(m.leftCol)};
  for (const int number : {before, int(m.choice)}) {
    const int slot = number - m.firstShown;
    if (slot >= 0 && slot < m.rows * m.columns) drawSlot(m, slot / m.rows, slot % m.rows, focus);
  }
  setFocus(focus);
  mouseShow();
}

// Keeps the choice inside the window by scrolling whole columns.
void scrollToChoice(Menu& m) {
  if (m.choice - m.firstShown >= m.rows * m.columns)
    m.firstShown = int16_t(m.firstShown + m.rows);
  else if (m.choice < m.firstShown)
    m.firstShown = int16_t(m.firstShown - m.rows);
}

// The cursor keys; returns false for any other extended key.
bool moveByKey(Menu& m, int16_t key) {
  const int16_t before = m.choice, firstBefore = m.firstShown;
  switch (key) {
    case kKeyDown: if (m.choice < m.count) ++m.choice; break;
    case kKeyUp: if (m.choice > 1) --m.choice; break;
    case kKeyLeft:
      if (m.choice > m.rows) m.choice = int16_t(m.choice - m.rows);
      else m.choice = m.firstShown = 1;
      break;
    case kKeyRight: m.choice = int16_t(std::min(m.choice + m.rows, m.count)); break;
    default: return false;
  }
  if (m.choice == before && m.firstShown == firstBefore) return true;
  scrollToChoice(m);
  if (m.firstShown == firstBefore) drawBarMove(m, before);
  else draw(m);
  return true;
}

// The item number of the slot under (row, col), 0 outside every slot or in a gap.
int slotAt(const Menu& m, int row, int col) {
  const int r = row - m.topRow, dx = col - m.leftCol, pitch = m.width + m.gap;
  // Items of no width cover no cell (and a pitch of 0 would divide by zero).
  if (m.width <= 0 || pitch <= 0 || r < 0 || r >= m.rows || dx < 0) return 0;
  const int k = dx / pitch;
  if (k >= m.columns || dx % pitch >= m.width) return 0;
  return std::min(m.firstShown + k * m.rows + r, m.count);
}

// A left press or a held left button over a slot.
void leftOnItem(Menu& m, Clicks& clicks, int number) {
  if (clicks.releasedSincePress) {
    clicks.releasedSincePress = false;
    clicks.previous = clicks.latest;
    clicks.latest = now16();
    if (uint16_t(clicks.latest - clicks.previous) < kDoubleClickTicks) clicks.doubleClick = true;
  }
  if (number != m.choice || clicks.doubleClick) {
    const int before = m.choice;
    m.choice = int16_t(number);
    drawBarMove(m, before);
  }
}

// Handles the mouse state; returns a code to hand back, or 0 to go on waiting.
int16_t pollMouse(Menu& m, Clicks& clicks, int16_t& topRow, int16_t& leftCol) {
  int16_t col, row, buttons;
  mouseState(col, row, buttons);
  if (buttons == kLeft) {
    const int number = slotAt(m, row, col);
    if (number > 0) {
      leftOnItem(m, clicks, number);
      return clicks.doubleClick ? kMenuDoubleClick : 0;
    }
  } else if (buttons != kRight && buttons != kMiddle) {
    clicks.releasedSincePress = true;
    return 0;
  }
  topRow = row;
  leftCol = col;
  return buttons == kLeft ? kMenuLeftOutside
                          : buttons == kRight ? kMenuRightButton : kMenuMiddleButton;
}

// The wait of barMenu, on either kind of items.
void runMenu(const Source& items, int16_t& choice, int16_t& firstShown, int16_t count,
             int16_t& code, int16_t normalAttr, int16_t barAttr, int16_t rows,
             int16_t columns, int16_t gap, int16_t& topRow, int16_t& leftCol) {
  Menu m{items, choice, firstShown, count, normalAttr, barAttr, std::max<int>(rows, 1),
         std::max<int>(columns, 1), gap, topRow, leftCol, items.width()};
  Clicks clicks;
  clicks.previous = clicks.latest = now16();
  firstShown = int16_t(firstShown - (firstShown - 1) % m.rows);
  draw(m);
  for (;;) {
    const int16_t key = getKey();
    if (key > 0 || (key < 0 && !moveByKey(m, key))) {
      code = key;
      return;
    }
    if (key != 0 || !mousePresent) continue;
    code = pollMouse(m, clicks, topRow, leftCol);
    if (code != 0) return;
  }
}

void showMenu(const Source& items, int16_t choice, int16_t firstShown, int16_t count,
              int16_t normalAttr, int16_t barAttr, int16_t rows, int16_t columns, int16_t gap,
              int16_t topRow, int16_t leftCol) {
  const Menu m{items, choice, firstShown, count, normalAttr, barAttr, std::max<int>(rows, 1),
               std::max<int>(columns, 1), gap, topRow, leftCol, items.width()};
  draw(m);
}

}  // namespace

void barMenu(const std::string* items, int16_t& choice, int16_t& firstShown, int16_t count,
             int16_t& code, int16_t normalAttr, int16_t barAttr, int16_t rows,
             int16_t columns, int16_t gap, int16_t& topRow, int16_t& leftCol) {
  runMenu(Source{items}, choice, firstShown, count, code, normalAttr, barAttr, rows, columns,
          gap, topRow, leftCol);
}

void barMenu(FixedItems items, int16_t& choice, int16_t& firstShown, int16_t count,
             int16_t& code, int16_t normalAttr, int16_t barAttr, int16_t rows,
             int16_t columns, int16_t gap, int16_t& topRow, int16_t& leftCol) {
  runMenu(Source{nullptr, items}, choice, firstShown, count, code, normalAttr, barAttr, rows,
          columns, gap, topRow, leftCol);
}

void showBarMenu(const std::string* items, int16_t choice, int16_t firstShown, int16_t count,
                 int16_t normalAttr, int16_t barAttr, int16_t rows, int16_t columns, int16_t gap,
                 int16_t topRow, int16_t leftCol) {
  showMenu(Source{items}, choice, firstShown, count, normalAttr, barAttr, rows, columns, gap,
           topRow, leftCol);
}

void showBarMenu(FixedItems items, int16_t choice, int16_t firstShown, int16_t count,
                 int16_t normalAttr, int16_t barAttr, int16_t rows, int16_t columns, int16_t gap,
                 int16_t topRow, int16_t leftCol) {
  showMenu(Source{nullptr, items}, choice, firstShown, count, normalAttr, barAttr, rows,
           columns, gap, topRow, leftCol);
}

}  // namespace console
