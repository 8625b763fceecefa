#include "forms/vertmenu.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/lines.h"
#include "console/mouse.h"
#include "console/video.h"
#include "forms/vertmenu_internal.h"
#include "platform/vpc.h"

namespace vertmenu {

namespace detail {

List list;

namespace {

const vpc::ResetHook resetList([] { list = List{}; });

constexpr uint8_t kShadow = 8;
constexpr uint8_t kThumb = 8, kTrack = 178, kUpArrow = 24, kDownArrow = 25, kLine = 196;

// Writes at (row, col) of the active page.
void writeAt(const std::string& text, int row, int col, uint8_t attr) {
  vpc::setCursor(vpc::activePage(), row - 1, col - 1);
  console::printAtCursorOnPage(text, attr, -1);
}

void paint(int row, int fromCol, int toCol, uint8_t attr) {
  console::paintAttribute(int16_t(row), int16_t(fromCol), int16_t(row), int16_t(toCol), attr);
}

// The frame colour with foreground and background exchanged, the old intensity dropped.
uint8_t scrollBarColour(int16_t frame) {
  return uint8_t((frame % 16 % 8) * 16 + (frame & 0xFF) / 16);
}

// The right frame column of item row r.
void drawRightColumn(int r) {
  const List& l = list;
  if (!l.scrolling())
    writeAt("\xBA", r, l.right, l.frame);
  else
    writeAt(std::string(1, char(r == l.top ? kUpArrow : r == l.bottom ? kDownArrow : kTrack)), r,
            l.right, l.scrollBar);
}

void drawItems() {
  List& l = list;
  l.drawnOffset = l.offset;
  vpc::setCursor(vpc::activePage(), l.top - 1, l.left + 1);
  console::showTextRowsOnPage(&l.lines[size_t(l.offset + 1)], int16_t(l.visible), 1,
                              int16_t(l.width + 1), 255, -1);
}

void drawFrame() {
  List& l = list;
  l.drawnOffset = l.offset;
  console::mouseHide();
  const std::string across(size_t(l.width + 2), '\xCD');
  writeAt("\xC9" + across + "\xBB", l.top - 1, l.left, l.frame);
  for (int r = l.top; r <= l.bottom; ++r) {
    writeAt("\xBA ", r, l.left, l.frame);
    writeAt(l.lines[size_t(l.offset + r - l.top + 1)], r, l.left + 2, l.item);
    drawRightColumn(r);
  }
  writeAt("\xC8" + across + "\xBC", l.bottom + 1, l.left, l.frame);
  console::paintAttribute(int16_t(l.top), int16_t(l.right + 1), int16_t(l.bottom + 1),
                          int16_t(l.right + 2), kShadow);
  paint(l.bottom + 2, l.left + 2, l.right + 2, kShadow);
  console::mouseShow();
}

// The bar on the chosen item's row, the thumb at its place, the cursor on the bar.
void drawBar() {
  List& l = list;
  const int row = l.chosen + l.top - l.offset - 1;
  console::mouseHide();
  if (row != l.barRow) {
    if (l.barRow != 0) paint(l.barRow, l.left + 1, l.left + l.width + 2, l.item);
    paint(row, l.left + 1, l.left + l.width + 2, l.highlight);
    l.barRow = row;
  }
  if (l.hasThumb()) {
    const int thumb = l.top + (l.visible - 3) * l.chosen / (l.n - 1) + 1;
    if (thumb != l.thumbRow) {
      if (l.thumbRow != 0) writeAt(std::string(1, char(kTrack)), l.thumbRow, l.right, l.scrollBar);
      writeAt(std::string(1, char(kThumb)), thumb, l.right, l.frame);
      l.thumbRow = thumb;
    }
  }
  console::mouseShow();
  vpc::setCursor(vpc::activePage(), row - 1, l.left + 1);
  console::setFocus({int16_t(row), int16_t(l.left + 2)});
}

// Where the list goes for a cursor at (row, col): below it, scrolling when the items do
// not fit; above it when there is less room below than that and more above; always at
// least one item row, frame and shadow on the screen.
void place(int row, int col, int lowest) {
  List& l = list;
  l.left = std::clamp(col, 1, 80 - (l.width + 5));
  l.right = l.left + l.width + 3;
  l.top = row + 1;
  const int below = lowest - l.top, above = row - 4;  // item rows: top..lowest-1, 2..row-3
  if (below < std::min(l.n, 3) && above > below) {
    l.bottom = row - 3;
    l.top = std::max(2, l.bottom - l.n + 1);
  } else {
    l.bottom = l.top + l.n - 1 >= lowest ? lowest - 1 : l.top + l.n - 1;
  }
  if (l.bottom < l.top) l.top = l.bottom = std::clamp(std::min(l.top, lowest - 1), 2, l.screenRows - 2);
  l.visible = l.bottom - l.top + 1;
}

void start(const std::vector<std::string>& items, int16_t width, int16_t lowestRow,
           const console::ScreenColours& colours) {
  List& l = list;
  if (l.shown) {  // a list never taken down goes first
    l.saved->restore();
    console::setFocus(l.focusBefore);
  }
  const int chosen = l.chosen;
  l = List{};
  l.chosen = chosen;
  int16_t mode, page, pageSize, rows, cols;
  console::getVideoState(mode, page, pageSize, rows, cols);
  l.screenRows = rows;
  freePointer();
  const int16_t count = int16_t(std::min<size_t>(items.size() > 0 ? items.size() - 1 : 0, 32767));
  l.n = std::max<int>(1, count > 0 ? console::lastNonEmpty(&items[size_t(count)], count) : 0);
  l.width = std::clamp<int>(width, 1, kWidestList);
  l.lines.assign(size_t(l.n) + 1, "");
  for (int k = 1; k <= std::min<int>(count, l.n); ++k) {  // an empty list: one blank item
    const std::string& text = items[size_t(k)];
    l.lines[size_t(k)] = text == "-" ? std::string(size_t(l.width), char(kLine)) : text.substr(0, size_t(l.width));
  }
  for (std::string& line : l.lines) line.resize(size_t(l.width + 1), ' ');
  const int lowest = lowestRow <= 0 || lowestRow > rows - 1 ? rows - 1 : lowestRow;
  int row0, col0;
  vpc::getCursor(vpc::activePage(), row0, col0);
  place(row0 + 1, col0 + 1, lowest);
  if (l.chosen < 1 || l.chosen > l.n) l.chosen = 1;
  l.offset = l.chosen > l.visible ? l.chosen - l.visible : 0;
  l.frame = uint8_t(colours.listFrameColour());
  l.item = uint8_t(colours.listItemColour());
  l.highlight = uint8_t(colours.listHighlightColour());
  l.scrollBar = scrollBarColour(colours.listFrameColour());
  l.saved.emplace(int16_t(l.top - 1), int16_t(l.left), int16_t(l.bottom + 2), int16_t(l.right + 2));
  l.focusBefore = console::focus();
  l.shown = true;
  drawFrame();
  drawBar();
}

void takeDown() {
  List& l = list;
  if (!l.shown) return;
  l.saved->restore();
  l.saved.reset();
  console::setFocus(l.focusBefore);
  l.shown = false;
  l.barRow = l.thumbRow = 0;
  l.hold = Hold::None;
  freePointer();
}

// The next item after the chosen one, cyclically, whose first character is c in either
// case; the chosen one stays when there is none.
void jumpToLetter(char c) {
  List& l = list;
  auto lower = [](char x) { return x >= 'A' && x <= 'Z' ? char(x + 32) : x; };
  for (int step = 1; step <= l.n; ++step) {
    const int k = (l.chosen - 1 + step) % l.n + 1;
    if (lower(l.lines[size_t(k)][0]) == lower(c)) {
      l.chosen = k;
      return;
    }
  }
}

void page(int16_t key) {
  List& l = list;
  const int barOffset = l.chosen - l.offset;
  if (key == console::kKeyPgUp) {
    if (l.offset == 0) return;
    l.offset = std::max(0, l.offset - l.visible);
  } else {
    l.offset = l.offset + 2 * l.visible < l.n ? l.offset + l.visible : l.n - l.visible;
  }
  l.chosen = l.offset + barOffset;
}

// Acts on a key; true for Enter and Esc.
bool handleKey(const std::string& keyText) {
  List& l = list;
  const int16_t code = console::keyCodeOf(keyText);
  if (code == console::kKeyEnter || code == console::kKeyEscape) return true;
  if (!listKey(code)) return false;
  if (code >= 33 && code <= 122) jumpToLetter(char(code));
  else if (code == console::kKeyUp) stepUp();
  else if (code == console::kKeyDown) stepDown();
  else if (code == console::kKeyPgUp || code == console::kKeyPgDn) page(code);
  else if (code == console::kKeyHome) l.chosen = 1, l.offset = 0;
  else l.chosen = l.n, l.offset = l.n - l.visible;  // End
  settle();
  return false;
}

void showCursor(const console::ScreenColours& colours) {
  uint8_t start, end;
  vpc::getCursorShape(start, end);
  if (start & 0x20) vpc::setCursorShape(uint8_t(colours.scanLine - 1), uint8_t(colours.scanLine));
}

// One poll: a key, or else what the mouse gives; true when it was Enter or Esc.
bool poll(std::string& keyText) {
  keyText = console::getKeyText();
  if (keyText.empty()) keyText = pollMouse();
  return handleKey(keyText);
}

}  // namespace

bool List::separator(int k) const { return uint8_t(lines[size_t(k)][0]) == kLine; }

uint32_t ticksSince(uint32_t from) {
  const uint32_t now = vpc::tickCount();
  return now >= from ? now - from : now + vpc::kTicksPerDay - from;
}

void freePointer() {
  console::mouseSetWindow(1, 1, int16_t(list.screenRows), 80);
}

void settle() {
  List& l = list;
  l.chosen = std::clamp(l.chosen, 1, l.n);
  l.offset = std::clamp(l.offset, l.chosen - l.visible, l.chosen - 1);
  l.offset = std::clamp(l.offset, 0, l.n - l.visible);
  if (l.offset != l.drawnOffset) drawItems();
  drawBar();
}

// A scrolling list stays on its first item; a short one wraps. Separators are stepped
// over, but never round the whole list: a list of nothing but separators stays put.
void stepUp() {
  List& l = list;
  const int from = l.chosen;
  for (int steps = 0; steps < l.n; ++steps) {
    if (l.chosen == 1 && l.scrolling()) break;
    l.chosen = l.chosen == 1 ? l.n : l.chosen - 1;
    if (!l.separator(l.chosen)) return;
  }
  l.chosen = from;
}

void stepDown() {
  List& l = list;
  const int from = l.chosen;
  for (int steps = 0; steps < l.n; ++steps) {
    if (l.chosen == l.n && l.scrolling()) break;
    l.chosen = l.chosen == l.n ? 1 : l.chosen + 1;
    if (!l.separator(l.chosen)) return;
  }
  l.chosen = from;
}

}  // namespace detail

bool listKey(int16_t code) {
  using namespace console;
  switch (code) {
    case kKeyEnter: case kKeyEscape: case kKeyUp: case kKeyDown: case kKeyPgUp: case kKeyPgDn:
    case kKeyHome: case kKeyEnd:
      return true;
    default:
      return code >= 33 && code <= 122;  // a first letter
  }
}

void pickList(const std::vector<std::string>& items, int16_t& chosen, int16_t width,
              int16_t lowestRow, std::string& keyText, int16_t& action,
              const console::ScreenColours& colours) {
  using namespace detail;
  keyText.clear();
  if (action == kListTakeDown) {
    takeDown();
    return;
  }
  list.chosen = chosen;
  const bool modal = action == kListModal;
  if (modal || action == kListStart || action == kListChosen || !list.shown) {
    start(items, width, lowestRow, colours);
  } else if (action == kListRedraw) {
    drawItems();
    settle();
  }
  bool done = poll(keyText);
  while (modal && !done) done = poll(keyText);
  chosen = int16_t(list.chosen);
  if (!done) {
    if (!modal) action = kListPoll;
    return;
  }
  showCursor(colours);
  if (modal) takeDown();
  else action = kListChosen;
}

}  // namespace vertmenu
