// The form editor's working state between polls, shared by its two sources: the poll
// and the moves between fields (formedit.cpp), and the key table (formedit_keys.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/textedit.h"
#include "forms/fieldtypes.h"
#include "forms/formedit.h"

namespace formedit::detail {

struct Editor {
  FormStrings* strings = nullptr;
  FieldTable* table = nullptr;
  FormEditState* st = nullptr;
  int16_t* phase = nullptr;
  const console::ScreenColours* colours = nullptr;

  int16_t openField = 0;   // 0: none open, the current field is opened at the next poll
  int16_t lastField = 0;   // formStart + the form's field count
  int16_t pos = 1;         // cursor position in the open field's text, 1-based
  int16_t previousPos = 1;
  bool clicked = false;    // this poll placed the cursor with the mouse
  int16_t clickColumn = 0; // a click that chose another field: where its cursor goes
  FieldType type = FieldType::Text;
  InputClass inputClass = InputClass::Any;
  std::string mask;
  char twoState[2] = {' ', ' '};
  bool replaceOnType = false;
  bool modified = false;
  bool leaveRequest = false;
  bool boxShown = false;
  uint8_t cursorHeight = 7;

  // The open Choice field's pick list, shown or to be drawn at the next poll.
  bool listPending = false;
  int16_t listPhase = 0;  // the list's action word
  std::vector<std::string> listItems;  // element 0 unused
  int16_t listChosen = 1;

  FieldDef& field(int16_t slot) const { return (*table)[size_t(slot)]; }
  const FieldDef& open() const { return field(openField); }
  std::string& text() const { return (*strings)[size_t(openField)][0]; }
  int16_t textLength() const { return int16_t(text().size()); }
  bool isProtected(int16_t slot) const { return field(slot).protectedFlag != 0; }
};

extern Editor ed;

// The text editor on the open Memo field. One editor record serves every memo field, so
// a block captured in one can be pasted into another.
struct MemoField {
  bool active = false;
  textedit::TextLines lines;
  textedit::TextEditState st;
  std::string pendingKey;
  int16_t textPhase = 1;
  int16_t deferredKey = 0;  // the key the editor read last, reported at the next poll
  int16_t endingKey = 0;    // a key that ends memo editing, handled at the next poll
  int16_t attr = 0;         // the field's colour as it was opened
};

extern MemoField memo;

void openMemo();   // the editor set up on the open field, drawn at the next poll
void pollMemo();   // one poll of the editor: keyCode, the mouse, a leave request
void storeMemo();  // the editor's lines into the display text, marks after each

// The first position typing goes to: 2 in a Phone field, else 1.
int16_t firstPosition();
void redrawOpenField();
void setCursorShape();
// One key of the key table; the key's code is already in the state's keyCode.
void handleKey(int16_t key);
// A printable key (also the space bar of a TwoState click) typed into the open field;
// false when the field's input class refuses it.
bool typeKey(int16_t key);
// Up and Down: the field on the nearest row above or below.
void fieldAbove();
void fieldBelow();

// ---- Choice fields (formedit_choice.cpp) ---------------------------------------------
// Opens the open field's pick list for Enter, a printable key (the list reads it as its
// first key) or a click (key 0); a field without a list is stepped over.
void openChoiceList(int16_t key);
// One poll of the shown list; the key it read becomes this poll's key.
void pollChoiceList();
// A key while the list is shown: Enter chooses, Esc cancels. False when the key ends here.
bool choiceListKey(int16_t key);
// Takes the list down, if one is shown, leaving the field as it is.
void closeChoiceList();

}  // namespace formedit::detail

namespace formedit {
// A Memo field's text drawn in its rectangle through the text editor, leaving an editor
// open on another field as it was; the field being edited is left as the editor shows it.
void drawMemoField(int16_t slot, const FieldDef& field, const std::string& text);
}  // namespace formedit
