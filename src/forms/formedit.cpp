#include "forms/formedit.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"
#include "forms/formcalc.h"
#include "forms/formedit_internal.h"
#include "forms/messagebox.h"
#include "platform/vpc.h"

namespace formedit {

namespace detail {

Editor ed;

namespace {

const vpc::ResetHook forgetForm([] {
  ed = Editor{};
  choiceLists.clear();
});

constexpr int16_t kBeepTune = 4;
constexpr uint8_t kMonoController = 0xB4;

// ---- The ends of a form and protected fields ----------------------------------------

int16_t headerCount(int16_t slot) { return formHeader(ed.field(slot)).fieldCount; }
int16_t lastSlot() { return int16_t(ed.table->size() - 1); }

// Every skip is bounded by the table: a form of protected fields only is refused at
// load, but a caller's table must not hang the editor either.
void skipForward();
void skipBackward();

// Into a chained form: the caller draws its screen and starts it anew.
void enterForm(int16_t header, int16_t field) {
  ed.st->formStart = header;
  ed.st->currentField = field;
  ed.lastField = int16_t(header + headerCount(header));
  *ed.phase = 1;
}

// currentField past the last field. True when the poll ends here (a chained form).
bool afterLast() {
  const int16_t next = int16_t(ed.lastField + 1);
  if (next < lastSlot() && headerCount(next) != 0) {
    enterForm(next, int16_t(next + 1));
    skipForward();
    return true;
  }
  ed.st->currentField = ed.lastField;
  ed.openField = 0;
  skipBackward();
  return false;
}

// currentField at or before the form's header. True when the poll ends here.
bool beforeFirst() {
  for (int16_t h = int16_t(ed.st->formStart - 1); h >= 0; --h) {
    if (ed.field(h).type != 0) continue;
    const int16_t previousLast = int16_t(ed.st->formStart - 1);
    enterForm(h, previousLast);
    skipBackward();
    return true;
  }
  ed.st->currentField = int16_t(ed.st->formStart + 1);
  skipForward();
  return false;
}

void skipForward() {
  for (size_t guard = 0; guard < ed.table->size(); ++guard) {
    if (ed.st->currentField > ed.lastField) {
      afterLast();
      return;
    }
    if (!ed.isProtected(ed.st->currentField)) return;
    ++ed.st->currentField;
  }
}

void skipBackward() {
  for (size_t guard = 0; guard < ed.table->size(); ++guard) {
    if (ed.st->currentField <= ed.st->formStart) {
      beforeFirst();
      return;
    }
    if (!ed.isProtected(ed.st->currentField)) return;
    --ed.st->currentField;
  }
}

// Tested at the end of every poll. True when the poll moved into another form.
bool endRules() {
  if (ed.st->currentField > ed.lastField) return afterLast();
  if (ed.st->currentField <= ed.st->formStart) return beforeFirst();
  return false;
}

// ---- Starting a form and opening a field --------------------------------------------

void normaliseCursor();

// The position a click on `column` of the open field puts the cursor on: there, or just
// after the text when the click is past it, so that typing goes on where the text ends
// and a click in the middle of an empty field types no leading blanks.
int16_t clickedPosition(int16_t column) {
  const std::string& t = ed.text();
  int16_t after = firstPosition();
  for (int16_t p = 1; p <= ed.textLength(); ++p)
    if (t[size_t(p - 1)] != ' ' && !fixedAt(ed.mask, p)) after = int16_t(p + 1);
  const int16_t clicked = int16_t(column - ed.open().leftCol + 1);
  return std::max<int16_t>(1, std::min({clicked, after, ed.textLength()}));
}

void startForm() {
  FormEditState& st = *ed.st;
  st.recordChanged = 0;
  const int16_t rows = int16_t(vpc::textRows());
  console::mouseSetWindow(1, 1, rows, 80);
  std::string& buffer = recordBuffer(*ed.strings);
  const auto length = size_t(std::max<int16_t>(formHeader(ed.field(0)).recordLength, 0));
  if (buffer.size() < length) buffer.resize(length, ' ');
  const int16_t last = lastFieldSlot(*ed.table);
  for (int16_t v = 1; v <= last; ++v) {
    const FieldDef& f = ed.field(v);
    if (f.type == 0) continue;
    if (effectiveType(f) != FieldType::Memo) {  // a memo's text is not in the record
      std::string& text = (*ed.strings)[size_t(v)][0];
      text.resize(size_t(fieldWidth(f)), ' ');
      putMaskCharacters(effectiveType(f), text);
      int16_t ignored = 0;  // a value out of range keeps its old stored value here
      packField(v, *ed.strings, *ed.table, ignored);
    }
    int16_t first = v, only = v;
    if (v > st.formStart && v <= ed.lastField) showFields(first, only, *ed.strings, *ed.table);
  }
}

void openCurrentField() {
  closeChoiceList();
  if (ed.st->currentField > ed.openField) skipForward();
  else skipBackward();
  if (*ed.phase == 1) return;
  ed.openField = ed.st->currentField;
  const FieldDef& f = ed.open();
  ed.type = effectiveType(f);
  ed.inputClass = inputClassOf(ed.type);
  ed.mask = maskOf(ed.type);
  ed.twoState[0] = f.twoStateChars[0];
  ed.twoState[1] = f.twoStateChars[2];
  ed.modified = false;
  ed.replaceOnType = true;
  ed.pos = ed.previousPos = firstPosition();
  memo.active = false;
  if (ed.type == FieldType::Memo) {  // the editor takes the field's keys and its clicks
    ed.clickColumn = 0;
    openMemo();
    return;
  }
  if (ed.clickColumn != 0) {  // the click that chose this field also places the cursor
    ed.pos = clickedPosition(ed.clickColumn);
    ed.replaceOnType = false;
    ed.clicked = true;
    ed.clickColumn = 0;
    normaliseCursor();
    ed.clicked = false;
  }
}

// ---- One poll -------------------------------------------------------------------------

void placeCursor() {
  const FieldDef& f = ed.open();
  vpc::setCursor(vpc::activePage(), f.row - 1, f.leftCol + ed.pos - 2);
  setCursorShape();
}

void readMouse() {
  int16_t status = 0, count = 0, x = 0, y = 0;
  console::mousePresses(1, status, count, x, y);
  ed.st->mouseClicks = count;
  if (count == 0) return;
  // The machine's mouse driver reports 8 pixels to a cell at every row count.
  ed.st->mouseRow = int16_t(y / console::kMouseCellHeight + 1);
  ed.st->mouseColumn = int16_t(x / console::kMouseCellWidth + 1);
}

int16_t bottomRow(const FieldDef& f) {
  return effectiveType(f) == FieldType::Memo ? f.resultType : f.row;
}

void mouseClick() {
  const int16_t row = ed.st->mouseRow, col = ed.st->mouseColumn;
  for (int16_t t = int16_t(ed.st->formStart + 1); t <= ed.lastField; ++t) {
    const FieldDef& f = ed.field(t);
    // A protected field takes no clicks: on it alone, the click is outside the fields.
    if (row < f.row || row > bottomRow(f) || col < f.leftCol || col > f.rightCol ||
        ed.isProtected(t))
      continue;
    if (t == ed.openField && ed.type == FieldType::Memo) return;  // the editor's own
    if (t == ed.openField) {
      if (ed.inputClass == InputClass::Choice) openChoiceList(0);
      else if (ed.inputClass == InputClass::TwoState) typeKey(' ');
      else ed.pos = clickedPosition(col);
      ed.clicked = true;
      ed.replaceOnType = false;
    } else {
      ed.st->currentField = t;
      ed.clickColumn = col;
    }
    return;
  }
  ed.leaveRequest = true;  // the caller may act on a click outside the fields
}

// Over fixed mask characters one position at a time in the direction of travel; off
// either end of the text to the next or the previous field. A click stays in its field.
void normaliseCursor() {
  int16_t step = ed.pos >= ed.previousPos ? 1 : -1;
  for (int guard = 0; guard <= ed.textLength() + 1; ++guard) {
    if (ed.pos > ed.textLength() || ed.pos < 1) {
      if (ed.clicked) {
        step = int16_t(-step);
        ed.pos = int16_t(std::clamp<int16_t>(ed.pos, 1, ed.textLength()));
        if (!fixedAt(ed.mask, ed.pos)) break;
        continue;
      }
      ed.st->currentField = int16_t(ed.st->currentField + (ed.pos < 1 ? -1 : 1));
      ed.pos = 1;
      break;
    }
    if (!fixedAt(ed.mask, ed.pos)) break;
    ed.pos = int16_t(ed.pos + step);
    // The century of a date is stepped over.
    if (isDateType(ed.type) && ed.pos == 7 && step > 0)
      ed.pos = 9;
  }
  ed.previousPos = ed.pos;
}

// The open field stored at the end of a poll that leaves it (or asks it stored). False
// when its value is refused: the cursor goes back to the field's start.
bool leaveField() {
  if (ed.boxShown) {
    showMessageBox("");
    ed.boxShown = false;
  }
  const bool isMemo = ed.type == FieldType::Memo;
  if (isMemo) storeMemo();
  if (!ed.modified) return true;
  ed.st->recordChanged = -1;
  int16_t outOfRange = 0;
  packField(ed.openField, *ed.strings, *ed.table, outOfRange);
  int16_t first = ed.openField, last = ed.openField;
  if (!isMemo) showFields(first, last, *ed.strings, *ed.table);
  if (outOfRange != 0) {
    placeCursor();  // the box goes below the field
    showMessageBox(rangeMessage(ed.open(), ed.text()));
    ed.boxShown = true;
    console::playTune(kBeepTune);
    ed.st->currentField = ed.openField;
    ed.clickColumn = 0;
    ed.pos = ed.previousPos = firstPosition();
    ed.replaceOnType = true;
    return false;
  }
  recalcDependents(ed.st->formStart, ed.openField, *ed.strings, *ed.table);
  return true;
}

void poll() {
  ed.leaveRequest = false;
  ed.clicked = false;
  const bool isMemo = ed.type == FieldType::Memo;
  // A memo left by a key while the cursor stayed in it (Up on the first field) is taken
  // up again by the editor: its text is never typed into as a plain field.
  if (isMemo && !memo.active) openMemo();
  if (isMemo) {
    pollMemo();
  } else if (ed.listPending) {
    pollChoiceList();
  } else {
    placeCursor();
    ed.st->keyCode = console::getKey();
    readMouse();
  }
  const int16_t before = ed.pos;
  if (ed.st->mouseClicks != 0) mouseClick();
  if (ed.st->keyCode != 0 && !memo.active) handleKey(ed.st->keyCode);
  if ((ed.pos != before || ed.clicked) && ed.st->currentField == ed.openField && !isMemo)
    normaliseCursor();
  if ((ed.st->currentField != ed.openField || ed.leaveRequest) && !leaveField()) {
    placeCursor();
    return;
  }
  endRules();
  // Storing redrew the field with the cursor hidden; a cursor that stays is shown again
  // (a memo's editor and a shown pick list keep their own cursors).
  if (ed.st->currentField == ed.openField && *ed.phase == 3 && !isMemo && !ed.listPending)
    placeCursor();
}

}  // namespace

int16_t firstPosition() { return firstTypedPosition(ed.type); }

void redrawOpenField() {
  const FieldDef& f = ed.open();
  vpc::hideCursor();
  vpc::setCursor(vpc::activePage(), f.row - 1, f.leftCol - 1);
  console::printAtCursor(ed.text(), 255);
  placeCursor();
}

void setCursorShape() {
  const uint8_t h = ed.cursorHeight;
  if (ed.st->insertMode != 0) vpc::setCursorShape(uint8_t(h / 2), h);
  else vpc::setCursorShape(uint8_t(h - 1), h);
}

}  // namespace detail

using detail::ed;

void editForm(FormStrings& strings, FieldTable& table, FormEditState& state,
              const console::ScreenColours& colours, int16_t& editPhase) {
  state.keyCode = 0;
  state.mouseClicks = 0;
  if (table.size() < 2) return;
  if (strings.size() < table.size()) strings.resize(table.size());
  ed.strings = &strings;
  ed.table = &table;
  ed.st = &state;
  ed.phase = &editPhase;
  ed.colours = &colours;
  ed.cursorHeight = vpc::biosByte(0x63) == detail::kMonoController ? 12 : 7;
  const int16_t top = int16_t(table.size() - 1);
  state.formStart = std::clamp<int16_t>(state.formStart, 0, int16_t(top - 1));
  state.currentField = std::clamp<int16_t>(state.currentField, int16_t(state.formStart + 1), top);
  ed.lastField = std::clamp<int16_t>(
      int16_t(state.formStart + formHeader(table[size_t(state.formStart)]).fieldCount),
      int16_t(state.formStart + 1), top);
  if (editPhase < 2) detail::startForm();
  if (editPhase < 3) {
    ed.openField = 0;
    editPhase = 3;
  }
  if (state.currentField != ed.openField) detail::openCurrentField();
  if (editPhase == 1) return;
  detail::poll();
}

}  // namespace formedit
