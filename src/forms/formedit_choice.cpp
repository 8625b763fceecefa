// The pick list of a Choice field: found by the field's slot in the application's lists,
// placed beside the field (or below it near the right edge) and polled inside the form
// editor's own poll; Enter copies the chosen item into the field.
#include <algorithm>

#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/numbers.h"
#include "forms/formedit_internal.h"
#include "forms/vertmenu.h"
#include "platform/vpc.h"

namespace formedit {

ChoiceLists choiceLists;

namespace detail {

namespace {

// The first list whose row 0 names the slot among its ","-separated numbers.
const std::vector<std::string>* listOf(int16_t slot) {
  for (const std::vector<std::string>& column : choiceLists) {
    if (column.empty()) continue;
    const std::string& slots = column[0];
    for (size_t from = 0; from <= slots.size();) {
      const size_t comma = std::min(slots.find(',', from), slots.size());
      if (console::leadingNumber(std::string_view(slots).substr(from, comma - from)) == slot)
        return &column;
      from = comma + 1;
    }
  }
  return nullptr;
}

// Beside the field, or below it when the list would pass column 75; moved up near the
// foot of the screen so that the items fit. The list draws from the cursor's place.
void placeList() {
  const FieldDef& f = ed.open();
  int row = f.row, col = f.rightCol + 1;
  if (f.rightCol + 1 > 75 - f.storedLength) {
    col = 75 - f.storedLength;
    row = f.row + 1;
  }
  const int rows = vpc::textRows(), count = int(ed.listItems.size()) - 1;
  if (row > rows - 4) row = std::min(row, std::max(1, rows - count - 2));
  vpc::hideCursor();
  vpc::setCursor(vpc::activePage(), row - 1, col - 1);
}

// The key back in front of the keys still waiting, for the list to read first.
void putBack(int16_t key) {
  std::string keys = console::keyBytes(key);
  for (std::string next = console::getKeyText(); !next.empty(); next = console::getKeyText())
    keys += next;
  console::stuffKeys(keys);
}

// Whether a left press waits that the list left alone (it takes those on itself).
bool pressOutsideList() {
  std::vector<uint8_t> state;
  console::mouseSaveState(state);
  int16_t status = 0, count = 0, x = 0, y = 0;
  console::mousePresses(1, status, count, x, y);
  console::mouseRestoreState(state);
  return count > 0;
}

void callList(int16_t& phase, std::string& keyText) {
  vertmenu::pickList(ed.listItems, ed.listChosen, ed.open().storedLength, 0, keyText, phase,
                     *ed.colours);
}

}  // namespace

void openChoiceList(int16_t key) {
  const std::vector<std::string>* column = listOf(ed.openField);
  const auto width = size_t(ed.open().storedLength);
  ed.listItems.assign(1, "");
  for (size_t r = 1; column != nullptr && r < column->size() && !(*column)[r].empty(); ++r) {
    std::string item = (*column)[r];
    // A separator stays "-", so that the list draws it as a line and steps over it.
    if (item != "-") item.resize(width, ' ');
    ed.listItems.push_back(item);
  }
  if (ed.listItems.size() == 1) {  // no list, or one without items: stepped over
    ++ed.st->currentField;
    return;
  }
  const auto found = std::find(ed.listItems.begin() + 1, ed.listItems.end(), ed.text());
  ed.listChosen = found == ed.listItems.end() ? 1 : int16_t(found - ed.listItems.begin());
  ed.listPhase = vertmenu::kListStart;
  ed.listPending = true;
  if (key == console::kKeyEnter) ed.st->keyCode = 0;
  else if (key != 0) putBack(key);
}

void pollChoiceList() {
  ed.st->mouseClicks = 0;
  if (ed.listPhase == vertmenu::kListStart) placeList();
  std::string keyText;
  callList(ed.listPhase, keyText);
  ed.st->keyCode = console::keyCodeOf(keyText);
  // A press beside the list closes it as Esc does; the press itself is left for the next
  // poll, which acts on it as on any click (another field, or a place the caller knows).
  if (keyText.empty() && pressOutsideList()) closeChoiceList();
}

bool choiceListKey(int16_t key) {
  if (key == console::kKeyEscape) {
    closeChoiceList();
    ed.st->keyCode = 0;
    return false;
  }
  if (key == console::kKeyEnter) {
    closeChoiceList();
    std::string item = ed.listItems[size_t(ed.listChosen)];
    item.resize(size_t(fieldWidth(ed.open())), ' ');
    ed.text() = item;
    ed.inputClass = InputClass::Any;  // so that the Enter moves on
    ed.modified = true;
    return true;
  }
  if (vertmenu::listKey(key) || (key >= 32 && key <= 254)) return false;
  // A key the list does not use takes it down first: a command key then reaches the
  // caller (which may draw another screen), a move or an edit acts on the field.
  closeChoiceList();
  return true;
}

void closeChoiceList() {
  if (!ed.listPending) return;
  ed.listPending = false;
  int16_t phase = vertmenu::kListTakeDown;
  std::string keyText;
  callList(phase, keyText);
}

}  // namespace detail

}  // namespace formedit
