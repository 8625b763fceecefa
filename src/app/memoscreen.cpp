// The memo screen: a note about the contact written in the text editor, perhaps headed
// with the date and the contact's address, then saved to a named file, printed, or both.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/keybar.h"
#include "app/printing.h"
#include "contacts/records.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/displays.h"
#include "console/dosfile.h"
#include "console/editline.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/printer.h"
#include "console/replacefile.h"
#include "console/saveunder.h"
#include "console/timing.h"
#include "console/video.h"
#include "editor/textedit.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

constexpr int kMemoLines = 200;
constexpr int16_t kKeyBarRow = 24, kMessageRow = 25;
constexpr size_t kNameWidth = 40;
constexpr int16_t kMarginWidth = 6;  // room to type a number too large, and be told

const std::string kEscape = console::keyText(console::kKeyEscape);
const std::string kF2 = console::keyText(console::kKeyF2);

struct Memo {
  textedit::TextLines text = textedit::TextLines(kMemoLines + 1);
  textedit::TextEditState st;
  std::string pendingKey;
  int16_t phase = 1;
  bool noticeShown = false;
  bool ended = false;
};

// A stored number field read as a number and rounded.
int16_t configNumber(std::string_view field) {
  std::string text(field);
  const double value = std::strtod(text.c_str(), nullptr);
  return int16_t(std::clamp(std::lround(value), -32768L, 32767L));
}

std::string trimmed(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Lines 2-6: the date ending in column 51 and the address, each filled with blanks to
// the margin so that the word wrap keeps them apart.
void prepareHeading(Memo& memo, int16_t margin) {
  const std::array<std::string, 5> heading{
      std::string(39, ' ') + longDateText(), trimmed(memoHeader.name),
      trimmed(memoHeader.company), trimmed(memoHeader.address),
      trimmed(memoHeader.cityStateZip)};
  for (size_t i = 0; i < heading.size(); ++i) {
    std::string line = heading[i];
    if (line.size() < size_t(std::max<int16_t>(margin, 0))) line.resize(size_t(margin), ' ');
    memo.text[i + 2] = line;
  }
}

int16_t lastNonEmptyLine(const Memo& memo) {
  for (int n = kMemoLines; n >= 1; --n)
    if (!memo.text[size_t(n)].empty()) return int16_t(n);
  return 0;
}

// ---- Saving ---------------------------------------------------------------------------

// The program's own files: a memo must never replace one of them, whatever the name.
bool ownFile(const std::string& name) {
  static const char* const kOwn[] = {kDirectoryFile, kConfigFile,    kCallLogFile,
                                     kDeleteScratchFile, kIdentityFile, kSyncStateFile,
                                     "corv.KSL", "configur.KSL", "corv.Frm", "configur.Frm"};
  for (const char* own : kOwn)
    if (console::sameFile(name, own)) return true;
  return false;
}

std::string memoBytes(const Memo& memo) {
  std::string bytes;
  for (int n = 1, last = lastNonEmptyLine(memo); n <= last; ++n)
    bytes += memo.text[size_t(n)] + "\r\n";
  return bytes;
}

enum class SaveResult { Saved, Failed, Abandoned };

SaveResult saveDialogue(const Memo& memo) {
  for (;;) {
    // The same cursor height at every prompt, so the field starts in the same mode.
    vpc::setCursorShape(7, textedit::cursorBottom());
    console::savePathBox(0);
    std::string field(kNameWidth, ' ');
    int16_t length = 0, mode = 0;
    // The name is kept as typed: file names here tell capitals apart, so capitals would
    // put a memo beside the one meant, and no typed folder like /home/ann would be found.
    console::editLine(field, length, mode, 0, 0, 0x70, 0x0F, 12, 20);
    const std::string name = trimmed(field);
    if (console::validFileName(name) && !ownFile(name)) {
      std::string why;
      if (console::replaceFile(name, memoBytes(memo), why)) return SaveResult::Saved;
      showBottomMessage("Not saved: " + why + ".");
      return SaveResult::Failed;
    }
    vpc::hideCursor();
    console::badFileNameBox(0);
    if (console::readKey() == console::kKeyF10) return SaveResult::Abandoned;
  }
}

// ---- Printing ---------------------------------------------------------------------------

void printMemo(const Memo& memo) {
  vpc::hideCursor();
  console::mouseHide();
  showBuiltInScreen(console::preparingPrintScreen);
  if (!waitUntilPrinterReady()) {
    console::mouseShow();
    return;
  }
  showBuiltInScreen(console::printingScreen);
  // The setting is two characters of text; whatever the file holds, 0-99 blanks.
  const int16_t blanks = std::clamp<int16_t>(configNumber(fieldText(config.printMargin)), 0, 99);
  const std::string margin(size_t(blanks), ' ');
  // A refused line stops the printout and says why, as for the call log, rather than
  // leaving holes in the memo without a word.
  bool complete = true;
  for (int n = 1, last = lastNonEmptyLine(memo); n <= last && complete; ++n) {
    int16_t result = 0;
    console::printerWrite(kPrinterPort, margin + memo.text[size_t(n)] + "\r\n", result);
    complete = complete && result == -1;
  }
  endPrintout(complete);
  console::mouseShow();
}

// ---- The options box --------------------------------------------------------------------

int16_t chooseOption() {
  static const std::array<std::string, 4> kOptions{" Save  ", " Print ", " Both  ", " Exit  "};
  console::memoExitBox(0);
  int16_t choice = 1, code = 0;
  do {
    int16_t firstShown = 1, topRow = 11, leftCol = 41;
    console::barMenu(kOptions.data(), choice, firstShown, 4, code, 31, 15, 4, 1, 0, topRow,
                     leftCol);
  } while (code != console::kKeyEnter && code != console::kMenuDoubleClick);
  return choice;
}

enum Option : int16_t { kSave = 1, kPrint = 2, kBoth = 3, kExit = 4 };

void exitOptions(Memo& memo) {
  console::waitTicks(5);
  const console::SavedBlock screen(1, 1, 25, 80);
  uint8_t shapeStart = 0, shapeEnd = 0;
  vpc::getCursorShape(shapeStart, shapeEnd);
  for (;;) {
    const int16_t choice = chooseOption();
    if (choice == kExit) {
      memoRequested = 0;
      memo.ended = true;
      return;
    }
    if (choice == kSave || choice == kBoth) {
      const SaveResult saved = saveDialogue(memo);
      if (saved == SaveResult::Abandoned) {
        memoRequested = 0;
        memo.ended = true;
        return;
      }
      if (saved == SaveResult::Failed) continue;  // the reason stays on row 25
    }
    if (choice == kPrint || choice == kBoth) printMemo(memo);
    memoRequested = 0;
    screen.restore();
    vpc::setCursorShape(shapeStart, shapeEnd);
    return;
  }
}

// ---- The margin dialogue ---------------------------------------------------------------

// A whole number 0-255 typed into a field of `width` cells at (row, col), asked again
// until one is typed; false when the user gave up with Escape.
bool readMargin(int16_t row, int16_t col, int16_t width, int16_t& margin) {
  for (;;) {
    std::string field(size_t(width), ' ');
    int16_t length = 0, mode = 0;
    console::editLine(field, length, mode, 1, 0, 0x70, 0x70, row, col);
    if (mode == console::kKeyEscape) return false;
    const std::string typed = trimmed(field);
    if (!typed.empty() && typed.size() <= 3 &&
        typed.find_first_not_of("0123456789") == std::string::npos && std::stoi(typed) <= 255) {
      margin = int16_t(std::stoi(typed));
      return true;
    }
  }
}

void reformat(Memo& memo) {
  memo.phase = 2;
  textedit::editText(memo.text, memo.pendingKey, memo.phase, memo.st);
}

void marginDialogue(Memo& memo) {
  console::mouseSetPosition(8, 40);
  const console::SavedBlock rows(23, 1, 25, 80);
  uint8_t shapeStart = 0, shapeEnd = 0;
  vpc::getCursorShape(shapeStart, shapeEnd);
  if (memo.st.rightMargin == 0) {
    vpc::setCursor(0, kMessageRow - 1, 0);
    console::printAt(std::string(80, ' '), kMessageRow, 1, 255);
    console::printAt("Enter new right margin: ", kMessageRow, 1, 255);
    if (readMargin(kMessageRow, 24, kMarginWidth, memo.st.rightMargin)) memo.phase = 2;
  } else {
    for (int16_t key = 0; key != console::kKeyEnter;) {
      console::marginKeysBar(0);
      key = console::readKey();
      if (key == console::kKeyEscape) {
        console::marginPromptBar(0);
        vpc::setCursor(0, kKeyBarRow - 1, 30);
        if (readMargin(kKeyBarRow, 31, kMarginWidth, memo.st.rightMargin)) memo.phase = 2;
        break;
      }
      if (key == console::kKeyLeft || key == console::kKeyRight) {
        memo.st.rightMargin = int16_t(memo.st.rightMargin + (key == console::kKeyLeft ? -1 : 1));
        reformat(memo);
      }
    }
  }
  rows.restore();
  vpc::setCursorShape(shapeStart, shapeEnd);
}

// ---- Opening and the editing loop ----------------------------------------------------

void openMemo(Memo& memo) {
  const int16_t margin = configNumber(fieldText(config.rightMargin));
  if (config.memoHeading[0] == 'Y') prepareHeading(memo, margin);
  console::editorFrame(0);
  memo.st = textedit::TextEditState{};
  memo.st.rows = 17;
  memo.st.columns = 80;
  memo.st.rightMargin = margin;
  memo.st.tabWidth = 4;
  memo.st.textAttr = console::displayInfo(console::detectDisplay()).memoTextAttr;
  memo.st.framed = -1;
  vpc::setCursor(0, 3, 0);
  memo.phase = 1;
  console::mouseSetPosition(8, 40);
}

// A refusal of the editor (no line left, no text space) is said on row 25 until the
// next key, so no typing vanishes silently.
void showRefusal(Memo& memo) {
  if (memo.st.errorCode == 0) return;
  showBottomMessage(memo.st.errorCode == 2 ? "The memo is full: no line is left for more text."
                                            : "The memo is out of text space.");
  memo.st.errorCode = 0;
  memo.noticeShown = true;
}

void clearRefusal(Memo& memo, const console::SavedBlock& bottomRow) {
  if (!memo.noticeShown || memo.pendingKey.empty()) return;
  memo.noticeShown = false;
  bottomRow.restore();
}

// Whether the pointer is on the editor's window, frame included.
bool overEditor(const Memo& memo, const MouseSample& mouse) {
  const textedit::TextEditState& s = memo.st;
  return mouse.row >= s.screenTop - 1 && mouse.row <= s.screenTop + s.rows &&
         mouse.col >= s.screenLeft - 1 && mouse.col <= s.screenLeft + s.columns;
}

}  // namespace

void memoScreen() {
  // The screens around the memo run with the text cursor as they left it (hidden).
  uint8_t shapeStart = 0, shapeEnd = 0;
  vpc::getCursorShape(shapeStart, shapeEnd);
  Memo memo;
  openMemo(memo);
  const console::SavedBlock bottomRow(kMessageRow, 1, kMessageRow, 80);
  FreshPress press;
  while (!memo.ended) {
    MouseSample mouse = MouseSample::now();
    press.filter(mouse);
    clearRefusal(memo, bottomRow);
    textedit::editText(memo.text, memo.pendingKey, memo.phase, memo.st);
    showRefusal(memo);
    if (memo.pendingKey == kF2) marginDialogue(memo);
    if (overEditor(memo, mouse)) {
      // The maximised window's bottom frame lies on the key bar: the press is the editor's.
    } else if (const int16_t key = console::keyBarHit(console::editorFrameKeys(), mouse)) {
      press.used();
      // Escape opens the exit options at once; the other keys go to the editor as typed.
      if (key == console::kKeyEscape) memo.pendingKey = kEscape;
      else console::stuffKeys(console::keyText(key));
    }
    if (memo.pendingKey == kEscape) exitOptions(memo);
  }
  vpc::setCursorShape(shapeStart, shapeEnd);
}

}  // namespace corvalin
