// The memo screen: a note about the contact written in the text editor, perhaps headed
// with the date and the contact's address, then saved to a named file, printed, or both.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/keybar.h"
#include "app/memofile.h"
#include "app/memoheading.h"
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
#include "platform/cp437.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

constexpr int kMemoLines = 200;
constexpr int16_t kKeyBarRow = 24, kMessageRow = 25;
constexpr size_t kNameWidth = 40;
constexpr int16_t kMarginWidth = 6;  // room to type a number too large, and be told

const std::string kEscape = console::keyText(console::kKeyEscape);
const std::string kF2 = console::keyText(console::kKeyF2);

// A file this memo made or replaced: saving to it again replaces it without a question.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

struct Memo {
  textedit::TextLines text = textedit::TextLines(kMemoLines + 1);
  std::vector<FileId> madeFiles;
  MemoHeading heading;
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

int16_t lastNonEmptyLine(const Memo& memo) {
  for (int n = kMemoLines; n >= 1; --n)
    if (!memo.text[size_t(n)].empty()) return int16_t(n);
  return 0;
}

// ---- Saving ---------------------------------------------------------------------------

std::optional<FileId> regularFileId(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::string memoBytes(const Memo& memo) {
  return memoFileBytes({memo.text.begin() + 1, memo.text.begin() + 1 + lastNonEmptyLine(memo)});
}

// Any name the file system takes, but for an empty one, a folder's and the program's own
// files. The field is typed in the PC's characters; the file system's names are UTF-8.
bool acceptedName(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  const std::string base = std::filesystem::path(path).filename().string();
  return base != "." && base != ".." && !isOwnFile(path);
}

enum class SaveResult { Saved, Failed, Abandoned };

// A choice of a small box drawn in the style of the options box, alone over the editor
// (`under`, the screen before the options); Escape is `escape`.
int16_t askInBox(const console::SavedBlock& under, void (*box)(int16_t), const std::string* items,
                 int16_t count, int16_t choice, int16_t topRow, int16_t escape) {
  vpc::hideCursor();
  under.restore();
  box(0);
  for (int16_t code = 0;;) {
    int16_t firstShown = 1, top = topRow, left = 41;
    console::barMenu(items, choice, firstShown, count, code, 31, 15, count, 1, 0, top, left);
    if (code == console::kKeyEnter || code == console::kMenuDoubleClick) return choice;
    if (code == console::kKeyEscape) return escape;
  }
}

enum ReplaceChoice : int16_t { kReplace = 1, kAddAtEnd = 2, kGoBack = 3 };

// A file of that name is there already: replace it, add the memo at its end, or go back
// to the name. The highlight starts on Go back, so a quick Enter loses nothing.
int16_t askAboutExistingFile(const console::SavedBlock& under) {
  static const std::array<std::string, 3> kChoices{" Replace    ", " Add at end ", " Go back    "};
  return askInBox(under, console::memoReplaceBox, kChoices.data(), 3, kGoBack, 11, kGoBack);
}

SaveResult saveDialogue(Memo& memo, const console::SavedBlock& under) {
  std::string field(kNameWidth, ' ');
  for (;;) {
    // The same cursor height at every prompt, so the field starts in the same mode.
    vpc::setCursorShape(7, textedit::cursorBottom());
    console::savePathBox(0);
    int16_t length = 0, mode = 0;
    // The name is kept as typed: file names here tell capitals apart, so capitals would
    // put a memo beside the one meant, and no typed folder like /home/ann would be found.
    console::editLine(field, length, mode, 0, 0, 0x70, 0x0F, 12, 20);
    const std::string path = vpc::cp437TextToUtf8(trimmed(field));
    if (!acceptedName(path)) {
      vpc::hideCursor();
      console::badFileNameBox(0);
      if (console::readKey() == console::kKeyF10) return SaveResult::Abandoned;
      field.assign(kNameWidth, ' ');
      continue;
    }
    const std::optional<FileId> existing = regularFileId(path);
    console::SaveMode how = console::SaveMode::Replace;
    if (existing && std::find(memo.madeFiles.begin(), memo.madeFiles.end(), *existing) ==
                        memo.madeFiles.end()) {
      const int16_t choice = askAboutExistingFile(under);
      if (choice == kGoBack) continue;  // the name stays in the field to be changed
      if (choice == kAddAtEnd) how = console::SaveMode::Append;
    }
    std::string why;
    if (!console::saveUserFile(path, memoBytes(memo), how, why)) {
      showBottomMessage("Not saved: " + why + ".");
      return SaveResult::Failed;
    }
    // A file the memo was added to holds more than the memo: a later save asks again.
    if (how == console::SaveMode::Replace)
      if (const std::optional<FileId> made = regularFileId(path)) memo.madeFiles.push_back(*made);
    return SaveResult::Saved;
  }
}

// ---- Printing ---------------------------------------------------------------------------

// True when every line went to the printer.
bool printMemo(const Memo& memo) {
  vpc::hideCursor();
  console::mouseHide();
  showBuiltInScreen(console::preparingPrintScreen);
  if (!waitUntilPrinterReady()) {
    console::mouseShow();
    return false;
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
  return complete;
}

// ---- The options box --------------------------------------------------------------------

int16_t chooseOption() {
  static const std::array<std::string, 4> kOptions{" Save  ", " Print ", " Both  ", " Exit  "};
  console::memoExitBox(0);
  // The keys go to the box now: as on every menu the text cursor hides, and the
  // terminal's cursor follows the highlight rather than rest in the text.
  vpc::hideCursor();
  int16_t choice = 1, code = 0;
  do {
    int16_t firstShown = 1, topRow = 11, leftCol = 41;
    console::barMenu(kOptions.data(), choice, firstShown, 4, code, 31, 15, 4, 1, 0, topRow,
                     leftCol);
  } while (code != console::kKeyEnter && code != console::kMenuDoubleClick);
  console::setFocus({});  // the save and print boxes that follow have no highlight
  return choice;
}

// Text typed since the memo was last saved or printed whole would be lost by leaving:
// ask first. Going back is the first choice, and the highlight starts there.
bool mayLeave(const Memo& memo, const console::SavedBlock& under) {
  if (memo.st.textChanged == 0) return true;
  static const std::array<std::string, 2> kChoices{" Go back ", " Drop it "};
  return askInBox(under, console::memoUnsavedBox, kChoices.data(), 2, 1, 11, 1) == 2;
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
      if (!mayLeave(memo, screen)) {
        screen.restore();
        continue;
      }
      memoRequested = 0;
      memo.ended = true;
      return;
    }
    bool kept = false;
    if (choice == kSave || choice == kBoth) {
      const SaveResult saved = saveDialogue(memo, screen);
      if (saved == SaveResult::Failed) continue;  // the reason stays on row 25
      // F10 at the invalid name gives up saving, not the memo: back to the editor.
      if (saved == SaveResult::Abandoned) break;
      kept = true;
    }
    if (choice == kPrint || choice == kBoth) kept = printMemo(memo) || kept;
    if (kept) memo.st.textChanged = 0;
    break;
  }
  memoRequested = 0;
  screen.restore();
  vpc::setCursorShape(shapeStart, shapeEnd);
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

// The text re-flowed for a new margin, the heading laid out for it first.
void reformat(Memo& memo) {
  refitHeading(memo.heading, memo.text, memo.st.rightMargin);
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
    if (readMargin(kMessageRow, 24, kMarginWidth, memo.st.rightMargin)) reformat(memo);
  } else {
    for (int16_t key = 0; key != console::kKeyEnter;) {
      console::marginKeysBar(0);
      key = console::readKey();
      if (key == console::kKeyEscape) {
        console::marginPromptBar(0);
        vpc::setCursor(0, kKeyBarRow - 1, 30);
        if (readMargin(kKeyBarRow, 31, kMarginWidth, memo.st.rightMargin)) reformat(memo);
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

// ---- Reading a file in (Ctrl-K R) -------------------------------------------------------

// Row 25 asks for the name; what was read, or why nothing was, stays there until the
// next key. Escape gives up.
void readFileIn(Memo& memo) {
  memo.pendingKey.clear();
  const console::SavedBlock bottomRow(kMessageRow, 1, kMessageRow, 80);
  uint8_t shapeStart = 0, shapeEnd = 0;
  vpc::getCursorShape(shapeStart, shapeEnd);
  vpc::setCursorShape(7, textedit::cursorBottom());
  const std::string prompt = " File to read in at the cursor: ";
  console::printAt(prompt + std::string(80 - prompt.size(), ' '), kMessageRow, 1, 0x70);
  std::string field(kNameWidth, ' ');
  int16_t length = 0, mode = 0;
  console::editLine(field, length, mode, 0, 0, 0x70, 0x0F, kMessageRow, int16_t(prompt.size() + 1));
  vpc::setCursorShape(shapeStart, shapeEnd);
  const std::string name = trimmed(field);
  bottomRow.restore();
  if (mode == console::kKeyEscape || name.empty()) return;
  std::vector<std::string> lines;
  std::string why;
  if (!readMemoFile(vpc::cp437TextToUtf8(name), kMemoLines, memo.st.tabWidth, lines, why)) {
    showBottomMessage("Not read: " + why + ".");
  } else if (!textedit::insertText(memo.text, memo.st, lines)) {
    showBottomMessage("Not read: " + name + " does not fit in the memo's " +
                      std::to_string(kMemoLines) + " lines.");
  } else {
    showBottomMessage("Read " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                      " of " + name + ".");
  }
  memo.noticeShown = true;
}

// ---- Opening and the editing loop ----------------------------------------------------

void openMemo(Memo& memo) {
  const int16_t margin = configNumber(fieldText(config.rightMargin));
  if (config.memoHeading[0] == 'Y') memo.heading = placeHeading(memo.text, margin);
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
  // A margin dragged on the ruler lays the heading out again too, before the re-flow.
  textedit::setMarginHook([&memo](textedit::TextLines& text, int16_t margin) {
    refitHeading(memo.heading, text, margin);
  });
  const console::SavedBlock bottomRow(kMessageRow, 1, kMessageRow, 80);
  FreshPress press;
  while (!memo.ended) {
    MouseSample mouse = MouseSample::now();
    press.filter(mouse);
    clearRefusal(memo, bottomRow);
    textedit::editText(memo.text, memo.pendingKey, memo.phase, memo.st);
    showRefusal(memo);
    if (memo.pendingKey == kF2) marginDialogue(memo);
    if (memo.pendingKey == textedit::keyReadFile) readFileIn(memo);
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
  textedit::setMarginHook(nullptr);
  vpc::setCursorShape(shapeStart, shapeEnd);
}

}  // namespace corvalin
