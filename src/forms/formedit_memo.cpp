// Memo fields: the text editor opened in the field's rectangle, one poll of it per poll
// of the form with the keys handed on one poll late, the text written back with a line
// break mark after every line, and memo fields drawn through the editor.
#include <algorithm>
#include <string>

#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/video.h"
#include "editor/textedit.h"
#include "forms/formedit_internal.h"
#include "forms/messagebox.h"
#include "platform/vpc.h"

namespace formedit::detail {

MemoField memo;

namespace {

const vpc::ResetHook forgetMemo([] { memo = MemoField{}; });

// Room to type more than the text holds, in characters, when the line table is sized.
constexpr int32_t kMemoRoom = 16000;
constexpr int32_t kMaxLines = 32000;

int16_t memoRows(const FieldDef& f) { return int16_t(f.resultType - f.row + 1); }

// Lines enough for the text broken at its marks and its margin, and room to write on:
// two lines of the window's width hold more than the margin, whatever the words.
textedit::TextLines linesFor(const FieldDef& f, const std::string& text) {
  const int32_t width = std::max<int32_t>(fieldWidth(f) - 1, 1);
  const int32_t marks = int32_t(std::count(text.begin(), text.end(), textedit::lineBreakMark));
  const int32_t n = std::min(kMaxLines, 2 * (int32_t(text.size()) + kMemoRoom) / width + marks +
                                            memoRows(f) + 1);
  textedit::TextLines lines(size_t(n) + 1);
  lines[1] = text;  // a byte string: NUL and the marks are characters like any other
  return lines;
}

// The attribute on screen at the field's top-left cell, read with the pointer hidden.
int16_t attributeAt(const FieldDef& f) {
  uint16_t cell = 0;
  console::mouseHide();
  console::saveBlock(f.row, f.leftCol, f.row, f.leftCol, &cell);
  console::mouseShow();
  return console::cellAttr(cell);
}

// The editor's window on the field, unframed, its margin one column short of the width.
void setGeometry(textedit::TextEditState& s, const FieldDef& f, int16_t attr) {
  s.rows = memoRows(f);
  s.columns = fieldWidth(f);
  s.rightMargin = int16_t(s.columns - 1);
  s.textAttr = attr;
  s.framed = 0;
  s.viewLine = s.viewColumn = s.cursorLine = s.cursorColumn = 1;
}

// The form's insert mode and the editor's meet here only: the memo opens in insert mode
// unless the form is in overwrite mode, and the form takes back insert or overwrite as
// its own values (-1, 0), never the editor's overwrite value 1.
int16_t editorInsertMode(int16_t formMode) { return formMode != 0 ? int16_t(-1) : int16_t(1); }
int16_t formInsertMode(int16_t editorMode) { return editorMode == -1 ? int16_t(-1) : int16_t(0); }

// Keys that end memo editing, to be handled as the form's keys.
bool endsMemo(int16_t key) {
  using namespace console;
  if (key == kKeyTab || key == kKeyShiftTab || key == kKeyCtrlEnd || key == kKeyCtrlHome) return true;
  const int16_t capacity = int16_t(memo.lines.size() - 1);
  return (key == kKeyDown && memo.st.cursorLine >= capacity) ||
         (key == kKeyUp && memo.st.cursorLine == 1);
}

// The editor's own codes are not keys of the user's: handed back, they ask for nothing.
bool userKey(const std::string& key) {
  return !key.empty() && key != textedit::keyNoAction && key != textedit::keyTextReset &&
         key != textedit::keyMarkClick;
}

void showFieldHelp() {
  const std::string& help = (*ed.strings)[size_t(ed.openField)][1];
  if (help.empty()) return;
  showMessageBox(help);
  ed.boxShown = true;
}

}  // namespace

void openMemo() {
  const FieldDef& f = ed.open();
  memo.lines = linesFor(f, ed.text());
  memo.attr = attributeAt(f);
  setGeometry(memo.st, f, memo.attr);
  memo.st.mousePresses = memo.st.mouseRow = memo.st.mouseColumn = 0;
  memo.st.insertMode = editorInsertMode(ed.st->insertMode);
  memo.st.textChanged = 0;
  vpc::hideCursor();
  vpc::setCursor(vpc::activePage(), f.row - 1, f.leftCol - 1);
  memo.textPhase = 1;
  memo.pendingKey.clear();
  memo.deferredKey = 0;
  memo.endingKey = 0;
  memo.active = true;
}

void pollMemo() {
  FormEditState& st = *ed.st;
  if (memo.endingKey != 0) {  // read at the poll before: now the form's key
    st.keyCode = memo.endingKey;
    memo.endingKey = 0;
    memo.active = false;
    return;
  }
  const std::string actedOn = memo.pendingKey;
  textedit::editText(memo.lines, memo.pendingKey, memo.textPhase, memo.st);
  const int16_t read = console::keyCodeOf(memo.pendingKey);
  if (ed.boxShown && read != 0) {
    showMessageBox("");
    ed.boxShown = false;
  } else if (read == console::kKeyF1) {
    showFieldHelp();
  }
  // A key the editor had no use for is the caller's: the memo is stored before the
  // caller sees it, which it does now, one poll after it was typed.
  if (memo.deferredKey != console::kKeyF1 && memo.st.keyNotHandled == -1 && userKey(actedOn))
    ed.leaveRequest = true;
  st.keyCode = memo.deferredKey;
  memo.deferredKey = read;
  if (endsMemo(read)) {  // the editor never sees it; it goes on like every key, one poll late
    memo.endingKey = read;
    memo.deferredKey = 0;
    memo.pendingKey.clear();
  }
  st.mouseClicks = memo.st.mousePresses;
  st.mouseRow = memo.st.mouseRow;
  st.mouseColumn = memo.st.mouseColumn;
}

void storeMemo() {
  const FieldDef& f = ed.open();
  console::mouseHide();
  console::paintAttribute(f.row, f.leftCol, f.resultType, f.rightCol, memo.attr);
  console::mouseShow();
  ed.modified = memo.st.textChanged != 0;
  if (ed.modified) {
    std::string text;
    const int16_t last = memo.st.lastLine;
    for (int16_t n = 1; n <= last && size_t(n) < memo.lines.size(); ++n)
      text += memo.lines[size_t(n)] + textedit::lineBreakMark;
    ed.text() = std::move(text);
  }
  ed.st->insertMode = formInsertMode(memo.st.insertMode);
}

}  // namespace formedit::detail

namespace formedit {

void drawMemoField(int16_t slot, const FieldDef& field, const std::string& text) {
  // The field being edited shows what the editor holds, newer than its display text.
  if (detail::memo.active && detail::ed.table != nullptr && slot == detail::ed.openField &&
      &field == &detail::ed.open())
    return;
  textedit::TextLines lines = detail::linesFor(field, text);
  textedit::TextEditState state;
  detail::setGeometry(state, field, detail::attributeAt(field));
  vpc::setCursor(vpc::activePage(), field.row - 1, field.leftCol - 1);
  textedit::showText(lines, state);
}

}  // namespace formedit
