// editText: opening the window, formatting the text, one step of editing per call, and
// closing with the screen put back as it was.
#include "editor/textedit.h"

#include <algorithm>

#include "console/displays.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"
#include "editor/textedit_internal.h"
#include "platform/vpc.h"

namespace textedit {

namespace {

constexpr int16_t kMaxTabWidth = 64;
constexpr int16_t kBeepTune = 4;

int16_t screenRows() {
  int16_t mode = 0, page = 0, pageSize = 0, rows = 25, cols = 80;
  console::getVideoState(mode, page, pageSize, rows, cols);
  return rows;
}

// The window takes its top-left corner from the text cursor. A corner too near the
// bottom or right edge for the smallest window is moved up or left so that it fits.
void placeWindow() {
  TextEditState& s = *ed.st;
  const int16_t f = s.framed ? 1 : 0, screen = screenRows();
  int row0 = 0, col0 = 0;
  vpc::getCursor(0, row0, col0);
  int16_t row = int16_t(std::min(row0 + 1, screen - kMinRows + 1 - 2 * f));
  int16_t col = int16_t(std::min(col0 + 1, vpc::kCols - kMinColumns + 1 - 2 * f));
  s.screenTop = int16_t(row + f);
  s.screenLeft = int16_t(col + f);
  s.rows = std::min<int16_t>(std::max(s.rows, kMinRows), int16_t(screen - row + 1 - 2 * f));
  s.columns = std::min<int16_t>(std::max(s.columns, kMinColumns),
                                int16_t(vpc::kCols - col + 1 - 2 * f));
}

void openEditor() {
  TextEditState& s = *ed.st;
  ed.open = true;
  s.errorCode = 0;
  ed.formattedMargin = s.rightMargin;
  s.tabWidth = std::clamp<int16_t>(s.tabWidth, 1, kMaxTabWidth);
  ed.insertMode = s.insertMode < 0 ? int16_t(-1) : int16_t(1);
  ed.lowestTyped = 32;
  ed.ctrlK = false;
  ed.trimPending = false;
  ed.beepPending = false;
  buildRuler();
  ed.scanBottom = cursorBottom();
  placeWindow();
  ed.outer = {};
  ed.savedRows = ed.screenRowCount = screenRows();
  ed.mark = Marking{};
  ed.refreshedSinceOpen = ed.readSinceOpen = false;
  ed.savedScreen.assign(size_t(ed.savedRows) * vpc::kCols, 0);
  console::saveBlock(1, 1, ed.savedRows, vpc::kCols, ed.savedScreen.data());
  s.viewColumn = std::max<int16_t>(s.viewColumn, 1);
  s.cursorColumn = std::max<int16_t>(s.cursorColumn, 1);
  s.viewLine = std::max<int16_t>(s.viewLine, 1);
  s.cursorLine = std::max<int16_t>(s.cursorLine, 1);
  measureText();
  adjustView();
}

void format(int16_t phase) {
  TextEditState& s = *ed.st;
  const int16_t N = lineCount();
  // The caller may have changed lines between calls (the memo's heading for a new margin).
  rescanText();
  ed.lineBreaks = s.rightMargin != 0;
  if (s.rightMargin != 0) {
    s.rightMargin = std::clamp<int16_t>(s.rightMargin, 10, 255);
    clampCursor();
    if (phase == 4) {
      splitLongLine(s.cursorLine);
      pullUpWords(s.cursorLine);
    } else if (N >= 1) {
      reflowFrom(1);
    }
  }
  ed.formattedMargin = s.rightMargin;
  buildShownRuler();
  int16_t fg = 0, bg = 0;
  console::splitAttribute(s.textAttr, fg, bg);
  ed.frameAttr = int16_t(fg < 8 ? s.textAttr + 8 : s.textAttr);
  ed.highlightAttr = s.textAttr == 112 ? 7 : 112;
  clampCursor();
  layoutWindow();
  setCursorShape();
}

// The one beep the refusals since the last one asked for.
void soundBeep() {
  if (!ed.beepPending) return;
  ed.beepPending = false;
  console::playTune(kBeepTune);
}

// Acts on the key and refreshes the window: steps 1 to 3 of every call.
void step(std::string& pendingKey) {
  TextEditState& s = *ed.st;
  s.keyNotHandled = 0;
  ed.keyLine = s.cursorLine;
  actOnKey(pendingKey);
  refresh();
  ed.refreshedSinceOpen = true;
  placeCursor();
  if (!pendingKey.empty()) paintBlock();
  soundBeep();
}

// Steps 4 to 6: the next key (waiting for one in modal use), the mouse, and the block
// handling on what was read. The Shift state is read as the key is taken, before the
// mouse is polled.
// Ctrl-K and then R (or Ctrl-R) asks the caller to read a file in. After Ctrl-P the
// Ctrl-K is typed as it is.
void commandPrefix(std::string& pendingKey) {
  if (pendingKey.empty() || ed.lowestTyped == 0) return;
  const bool after = ed.ctrlK;
  ed.ctrlK = pendingKey == "\x0b";
  if (after && (pendingKey == "r" || pendingKey == "R" || pendingKey == "\x12"))
    pendingKey = keyReadFile;
}

void readInput(std::string& pendingKey, bool wait) {
  do {
    pendingKey = console::getKeyText();
    commandPrefix(pendingKey);
    const bool shift = console::shiftDown() != 0;
    ed.mouseActed = false;
    pollMouse(pendingKey);
    ed.readSinceOpen = true;
    handleBlocks(pendingKey, shift);
    soundBeep();
  } while (wait && pendingKey.empty());
}

void closeEditor() {
  if (ed.open && ed.savedRows > 0)
    console::restoreBlock(1, 1, ed.savedRows, vpc::kCols, ed.savedScreen.data());
  ed.savedScreen.clear();
  ed.savedScreen.shrink_to_fit();
  ed.paste = PasteBuffer{};
  ed.mark = Marking{};
  ed.open = false;
  ed.outer = {};
  vpc::setCursorShape(uint8_t(ed.scanBottom - 1), ed.scanBottom);
}

void runModal(std::string& pendingKey) {
  for (;;) {
    const bool escape = pendingKey == "\x1b";
    step(pendingKey);
    if (escape) {
      closeEditor();
      return;
    }
    readInput(pendingKey, true);
  }
}

}  // namespace

uint8_t cursorBottom() { return console::displayInfo(console::detectDisplay()).editorCursor; }

void editText(TextLines& text, std::string& pendingKey, int16_t& textPhase,
              TextEditState& state) {
  ed.text = &text;
  ed.st = &state;
  console::mouseHide();
  switch (textPhase) {
    case 0:
      openEditor();
      format(0);
      runModal(pendingKey);
      break;
    case 1: case 2: case 4:
      if (textPhase == 1 || !ed.open) openEditor();
      format(textPhase);
      step(pendingKey);
      pendingKey.clear();
      textPhase = 3;
      break;
    case 3:
      if (!ed.open) {
        openEditor();
        format(1);
      }
      step(pendingKey);
      readInput(pendingKey, false);
      break;
    case 5:
      closeEditor();
      textPhase = 1;
      break;
    default: break;
  }
  state.insertMode = ed.insertMode;
  console::mouseShow();
}

void showText(TextLines& text, TextEditState& state) {
  Editor open = std::move(ed);
  int row0 = 0, col0 = 0;
  uint8_t shapeStart = 0, shapeEnd = 0;
  vpc::getCursor(0, row0, col0);
  vpc::getCursorShape(shapeStart, shapeEnd);
  ed = Editor{};
  ed.text = &text;
  ed.st = &state;
  console::mouseHide();
  openEditor();
  format(1);
  refresh();
  console::mouseShow();
  ed = std::move(open);
  vpc::setCursor(0, row0, col0);
  vpc::setCursorShape(shapeStart, shapeEnd);
}

}  // namespace textedit
