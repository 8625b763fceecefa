// The form editor's key table: editing keys change the open field's text, navigation
// keys move the cursor or the current field, F1 shows the field's help, and every other
// key asks for the field to be stored and goes to the caller.
#include "console/keys.h"
#include "console/video.h"
#include "forms/formcalc.h"
#include "forms/formedit_internal.h"
#include "forms/messagebox.h"
#include "platform/vpc.h"

namespace formedit::detail {

namespace {

// The end of the stretch that shifts when a character goes in or out at pos: the
// position before the next fixed mask character, or the text's end.
int16_t stretchEnd(int16_t pos) {
  int16_t end = pos;
  while (end < ed.textLength() && !fixedAt(ed.mask, end + 1)) ++end;
  return end;
}

void deleteAtCursor() {
  std::string& t = ed.text();
  if (ed.pos < 1 || ed.pos > ed.textLength()) return;
  const int16_t end = stretchEnd(ed.pos);
  t.erase(size_t(ed.pos - 1), 1);
  t.insert(size_t(end - 1), 1, ' ');
  ed.modified = true;
}

void insertAtCursor(char c) {
  std::string& t = ed.text();
  const int16_t end = stretchEnd(ed.pos);
  t.erase(size_t(end - 1), 1);  // the stretch's last character drops out
  t.insert(size_t(ed.pos - 1), 1, c);
}

void backspace() {
  --ed.pos;
  if (ed.pos < 1 || fixedAt(ed.mask, ed.pos)) return;
  if (ed.st->insertMode != 0) deleteAtCursor();
  else ed.text()[size_t(ed.pos - 1)] = ' ';
  ed.modified = true;
  redrawOpenField();
}

void end() {
  const size_t last = ed.text().find_last_not_of(' ');
  const int16_t after = last == std::string::npos ? 1 : int16_t(last + 2);
  ed.pos = std::min(after, ed.textLength());
}

void showHelp() {
  if (ed.boxShown) return;
  const std::string& help = (*ed.strings)[size_t(ed.openField)][1];
  showMessageBox(help.empty() ? "No help for this field." : help);
  ed.boxShown = true;
}

}  // namespace

bool typeKey(int16_t key) {
  if (ed.pos < 1 || ed.pos > ed.textLength()) return false;
  const char c = filterKey(ed.inputClass, key, ed.text(), ed.pos, ed.twoState);
  if (c == 0) return false;  // refused: no sound, the key still goes to the caller
  if (ed.replaceOnType && numericType(ed.type)) {
    ed.text().assign(ed.text().size(), ' ');
    ed.pos = 1;
  }
  if (ed.st->insertMode != 0) insertAtCursor(c);
  else ed.text()[size_t(ed.pos - 1)] = c;
  ed.modified = true;
  redrawOpenField();
  // A TwoState field's dependants follow each toggle at once, not only when it is left.
  if (ed.inputClass == InputClass::TwoState)
    recalcDependents(ed.st->formStart, ed.openField, *ed.strings, *ed.table);
  if (!(ed.inputClass == InputClass::TwoState && key == ' ')) ++ed.pos;
  return true;
}

void handleKey(int16_t key) {
  using namespace console;
  // While a pick list is shown only its Enter and Esc, and the keys it does not use, act.
  if (ed.listPending && !choiceListKey(key)) return;
  if (key >= 32 && key <= 254) {
    // A Choice field takes no typing: its pick list opens and reads the key first.
    if (ed.inputClass == InputClass::Choice) return openChoiceList(key);
    // A refused key leaves replace-on-type set.
    if (typeKey(key)) ed.replaceOnType = false;
    return;
  }
  switch (key) {
    case kKeyBackspace: backspace(); break;
    case kKeyLeft: --ed.pos; break;
    case kKeyRight: ++ed.pos; break;
    case kKeyHome: ed.pos = firstPosition(); break;
    case kKeyEnd: end(); break;
    case kKeyIns:
      ed.st->insertMode = ed.st->insertMode != 0 ? 0 : -1;
      setCursorShape();
      break;
    case kKeyDel:
      deleteAtCursor();
      redrawOpenField();
      break;
    case kKeyUp: fieldAbove(); break;
    case kKeyDown: fieldBelow(); break;
    case kKeyEnter:
      if (ed.inputClass == InputClass::Choice) openChoiceList(key);
      else ++ed.st->currentField;
      break;
    case kKeyTab: ++ed.st->currentField; break;
    case kKeyShiftTab: --ed.st->currentField; break;
    case kKeyCtrlHome: ed.st->currentField = int16_t(ed.st->formStart + 1); break;
    case kKeyCtrlEnd: ed.st->currentField = ed.lastField; break;
    case kKeyPgUp: ed.st->currentField = ed.st->formStart; break;
    case kKeyPgDn: ed.st->currentField = int16_t(ed.lastField + 1); break;
    case kKeyF1: showHelp(); break;
    default: ed.leaveRequest = true; break;
  }
  ed.replaceOnType = false;
}

namespace {

// The field of the row the move lands on: the last unprotected one whose left column is
// at or before the cursor's column, else the row's first.
int16_t fieldOnRow(int16_t row, int16_t column) {
  int16_t first = 0, lastBefore = 0;
  for (int16_t v = int16_t(ed.st->formStart + 1); v <= ed.lastField; ++v) {
    const FieldDef& f = ed.field(v);
    if (f.row != row || ed.isProtected(v)) continue;
    if (first == 0) first = v;
    if (f.leftCol <= column) lastBefore = v;
  }
  return lastBefore != 0 ? lastBefore : first;
}

// The nearest row above (step -1) or below (+1) the current field's that holds an
// unprotected field; 0 when there is none.
int16_t nearestRow(int step) {
  const int16_t r = ed.field(ed.st->currentField).row;
  int16_t best = 0;
  for (int16_t v = int16_t(ed.st->formStart + 1); v <= ed.lastField; ++v) {
    const int16_t row = ed.field(v).row;
    if (ed.isProtected(v) || (row - r) * step <= 0) continue;
    if (best == 0 || (row - best) * step < 0) best = row;
  }
  return best;
}

int16_t cursorColumn() { return int16_t(ed.open().leftCol + ed.pos - 1); }

}  // namespace

void fieldAbove() {
  if (ed.st->currentField <= ed.st->formStart + 1) {
    --ed.st->currentField;
    return;
  }
  const int16_t row = nearestRow(-1);
  ed.st->currentField = row == 0 ? int16_t(ed.st->formStart + 1) : fieldOnRow(row, cursorColumn());
}

void fieldBelow() {
  if (ed.st->currentField >= ed.lastField) {
    ed.st->currentField = int16_t(ed.lastField + 1);
    return;
  }
  const int16_t row = nearestRow(1);
  ed.st->currentField = row == 0 ? ed.lastField : fieldOnRow(row, cursorColumn());
}

}  // namespace formedit::detail
