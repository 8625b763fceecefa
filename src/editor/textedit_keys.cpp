// What the editor does with each key: typing, deleting, Tab, Enter, the cursor keys,
// paging and the line commands, with the re-flow each change calls for.
#include <algorithm>
#include <string>

#include "console/keyboard.h"
#include "console/text.h"
#include "console/timing.h"
#include "console/video.h"
#include "editor/textedit_internal.h"

namespace textedit {

namespace {

TextEditState& st() { return *ed.st; }
// The reference points into the stored text, so a routine that edits the line takes a copy first
// and hands it back through setLine.
const std::string& cursorText() { return line(st().cursorLine); }
// The flag uses -1 for true, as keyNotHandled does.
void changed() { st().textChanged = -1; }

// Columns count from 1, and a column outside the text counts as a delimiter, so a word also ends
// where its line ends: in "ab cd" columns 3 and 6 are delimiters.
bool isDelimiter(const std::string& s, int column) {
  if (column < 1 || size_t(column) > s.size()) return true;
  return std::string_view(" ^*()[]-=+,.<>/\\").find(s[size_t(column - 1)]) !=
         std::string_view::npos;
}

// A second identical cursor key waiting is taken, and the step doubled.
int16_t repeatCount(int16_t key) {
  // At most one waiting key is taken, so the step is 1 or 2 however many are queued.
  if (console::peekKey() != key) return 1;
  console::getKey();
  return 2;
}

void typeCharacter(char k) {
  TextEditState& s = st();
  std::string text = cursorText();
  const int16_t length = len(text);
  // A full line refuses the character in overwrite mode too, although overwriting would not
  // lengthen it.
  if (length >= kMaxColumn || s.cursorColumn >= kMaxColumn) return;
  // With the cursor past the text, blanks fill the gap and make a cell for the character: length 3
  // and column 6 give a line of 6, whose last blank is replaced below.
  if (length < s.cursorColumn) text.resize(size_t(s.cursorColumn), ' ');
  s.lastLine = std::max(s.lastLine, s.cursorLine);
  const int16_t column = s.cursorColumn;
  // A negative insertMode means inserting. The test uses the length before padding, so a cursor
  // past the text takes the overwrite branch and fills the padded cell.
  if (ed.insertMode < 0 && column <= length) {
    text.insert(size_t(column - 1), 1, k);
    setLine(s.cursorLine, std::move(text));
    writeCursorRowFrom(column, int16_t(s.textAttr));
    // An insertion anywhere can push the end of the line over the margin, so the split is tried
    // whatever the column. Overwriting calls for it only when the character itself lands beyond
    // the margin.
    if (marginSet()) splitLongLine(s.cursorLine);
  } else {
    text[size_t(column - 1)] = k;
    setLine(s.cursorLine, std::move(text));
    writeCursorRowFrom(column, int16_t(s.textAttr));
    if (marginSet() && column > s.rightMargin) splitLongLine(s.cursorLine);
  }
  ++s.cursorColumn;
  adjustView();
  changed();
  ed.trimPending = true;
}

void joinWithLineAbove() {
  TextEditState& s = st();
  const int16_t above = int16_t(s.cursorLine - 1);
  const std::string& P = line(above);
  const int16_t g = sentenceGap(P);
  // The cursor goes to where the joined text begins: after "End." the gap is 2, so it lands in
  // column 4 + 2 + 1 = 7.
  s.cursorColumn = int16_t(std::min<int>(len(P) + g + 1, kMaxColumn));
  setLine(above, P + std::string(size_t(g), ' ') + cursorText());
  // The view moves right just far enough to show the cursor, and does not move left: column 100 in
  // a window of 78 needs a view from column 23.
  s.viewColumn = std::max<int16_t>(int16_t(s.cursorColumn - s.columns + 1), s.viewColumn);
  // The lower line may go only now that its text is part of the line above, and cursorLine must
  // still name it here.
  deleteLine(s.cursorLine);
  s.cursorLine = above;
  scrollUp();
  ed.fullRepaint = true;
  if (marginSet()) splitLongLine(s.cursorLine);
  changed();
}

void backspace() {
  TextEditState& s = st();
  if (s.cursorColumn >= 2) {
    // Stepping back first makes c the column of the character to remove.
    --s.cursorColumn;
    std::string text = cursorText();
    const int16_t c = s.cursorColumn, length = len(text);
    if (ed.insertMode < 0) {
      // Past the end of the text there is nothing to erase and only the cursor moves.
      if (c <= length) text.erase(size_t(c - 1), 1);
      setLine(s.cursorLine, std::move(text));
      changed();
      if (marginSet()) pullUpWords(s.cursorLine);
    } else {
      // Overwrite mode keeps the characters to the right in their columns: an inner character
      // becomes a blank, and only the last one shortens the line.
      if (c == length) {
        text.pop_back();
      } else if (c < length) {
        text[size_t(c - 1)] = ' ';
        ed.trimPending = true;
      }
      setLine(s.cursorLine, std::move(text));
      changed();
    }
    // The cursor has stepped one column, so moving the view by one is enough to bring it back.
    if (s.cursorColumn < s.viewColumn) {
      --s.viewColumn;
      ed.fullRepaint = true;
    } else {
      writeCursorRow();
    }
  } else if (s.cursorLine >= 2) {
    joinWithLineAbove();
  }
}

// Moves to the next tab stop. The width must be at least 1, since both Tab routines divide by it.
void tab() {
  TextEditState& s = st();
  const int16_t t = s.tabWidth;
  // Stops lie at multiples of the width plus 1. With width 8, columns 1 to 8 go to 9, and column 9
  // goes to 17.
  int16_t target = int16_t((s.cursorColumn + t - 1) / t * t + 1);
  target = std::min<int16_t>(target, int16_t(255 - t));
  if (marginSet() && target > s.rightMargin) return;
  // Blanks are inserted only when text follows the cursor; otherwise the cursor just moves. The
  // cap above can leave the target left of the cursor, so the last test keeps the number of blanks
  // positive.
  if (ed.insertMode < 0 && s.cursorColumn < len(cursorText()) && target > s.cursorColumn) {
    std::string text = cursorText();
    text.insert(size_t(s.cursorColumn - 1), size_t(target - s.cursorColumn), ' ');
    setLine(s.cursorLine, std::move(text));
    if (marginSet()) splitLongLine(s.cursorLine);
    changed();
  }
  s.cursorColumn = target;
  if (s.cursorColumn >= s.viewColumn + s.columns) {
    // The cursor advances by at most one tab width, so moving the view by that much shows it
    // again.
    s.viewColumn = int16_t(s.viewColumn + t);
    ed.fullRepaint = true;
  } else {
    writeCursorRow();
  }
}

void shiftTab() {
  TextEditState& s = st();
  const int16_t t = s.tabWidth;
  // With width 8, column 10 goes back to 9 and column 9 to 1. Column 1 is a case of its own
  // because with width 1 the formula would give 0.
  const int16_t target = s.cursorColumn <= 1 ? 1 : int16_t((s.cursorColumn - 2) / t * t + 1);
  if (ed.insertMode < 0 && s.cursorColumn <= len(cursorText())) {
    std::string text = cursorText();
    // Whatever stands between the stop and the cursor is erased, not only blanks.
    text.erase(size_t(target - 1), size_t(s.cursorColumn - target));
    setLine(s.cursorLine, std::move(text));
    if (marginSet()) pullUpWords(s.cursorLine);
    changed();
  }
  s.cursorColumn = target;
  if (target < s.viewColumn) {
    s.viewColumn = target;
    ed.fullRepaint = true;
  } else {
    writeCursorRow();
  }
}

// In insert mode this splits the line at the cursor and keeps its indentation; in overwrite mode
// it only moves down. On line N it does nothing, as there is no line below.
void enter() {
  TextEditState& s = st();
  const int16_t N = lineCount();
  if (s.cursorLine >= N) return;
  const std::string text = cursorText();
  const int16_t i = console::countLeadingBlanks(text);
  if (ed.insertMode < 0) {
    if (s.lastLine < N) {
      const std::string rest = text.size() >= size_t(s.cursorColumn)
                                   ? text.substr(size_t(s.cursorColumn - 1))
                                   : std::string();
      // The indentation is limited to the blanks left of the cursor, because the rest carries its
      // own. For "    word" with the cursor in column 3, two blanks plus "  word" give four again,
      // not six.
      const std::string lead(size_t(std::min<int>(i, s.cursorColumn - 1)), ' ');
      setLine(s.cursorLine, withoutTrailingBlanks(text.substr(
                                0, std::min(text.size(), size_t(s.cursorColumn - 1)))));
      insertLine(int16_t(s.cursorLine + 1), lead + withoutTrailingBlanks(rest));
      changed();
    } else {
      // Every line holds text: a new one would push the last line out.
      s.errorCode = 2;
      beep();
    }
  }
  // The cursor goes under the indentation. It keeps its column only when there was no indentation
  // and the line is now empty.
  if (i > 0 || !cursorText().empty()) s.cursorColumn = int16_t(i + 1);
  s.cursorLine = std::min<int16_t>(int16_t(s.cursorLine + 1), N);
  adjustView();
  ed.fullRepaint = true;
}

void deleteKey() {
  TextEditState& s = st();
  std::string text = cursorText();
  if (s.cursorColumn <= len(text)) {
    text.erase(size_t(s.cursorColumn - 1), 1);
    setLine(s.cursorLine, std::move(text));
    // The cells right of the cursor have shifted, so the row is redrawn from the view's first
    // column.
    writeCursorRowFrom(s.viewColumn, 255);
  } else {
    // Padding up to the cursor makes the line below join exactly there: a text of 3 and a cursor
    // in column 6 give 5 cells, then the joined text.
    text.resize(size_t(s.cursorColumn - 1), ' ');
    if (s.cursorLine < lineCount()) {
      const int16_t next = int16_t(s.cursorLine + 1);
      const std::string& below = line(next);
      const size_t start = below.find_first_not_of(' ');
      // The lower line loses its indentation in the join, and a blank one adds nothing. The
      // reference into storage must be used up before deleteLine moves the lines.
      if (start != std::string::npos) text += below.substr(start);
      setLine(s.cursorLine, std::move(text));
      deleteLine(next);
    } else {
      setLine(s.cursorLine, std::move(text));
    }
    ed.fullRepaint = true;
    if (marginSet()) splitLongLine(s.cursorLine);
  }
  if (marginSet()) pullUpWords(s.cursorLine);
  changed();
  ed.trimPending = true;
}

void wordLeft() {
  TextEditState& s = st();
  do {
    if (s.cursorColumn == 1 && s.cursorLine >= 2) {
      --s.cursorLine;
      s.cursorColumn = std::max<int16_t>(len(cursorText()), 1);
      switchToSentenceMode();
    }
    const std::string& text = cursorText();
    bool skipping = true;
    while (s.cursorColumn >= 2) {
      --s.cursorColumn;
      const bool delimiter = isDelimiter(text, s.cursorColumn);
      if (skipping) {
        if (!delimiter) skipping = false;
      } else if (delimiter) {
        ++s.cursorColumn;
        break;
      }
    }
  } while (s.cursorLine >= 2 && isDelimiter(cursorText(), s.cursorColumn));
}

// Scans right to the end of the present word, then to the next non-delimiter: in "ab cd" column 1
// leads to 4. With no further word the search continues on the next line, and on the last text
// line it stops just past the text.
void wordRight() {
  TextEditState& s = st();
  do {
    const std::string& text = cursorText();
    bool skipping = true;
    while (s.cursorColumn <= len(text)) {
      ++s.cursorColumn;
      const bool delimiter = isDelimiter(text, s.cursorColumn);
      if (skipping) {
        if (delimiter) skipping = false;
      } else if (!delimiter) {
        break;
      }
    }
    if (s.cursorColumn <= len(text) || s.cursorLine >= s.lastLine) return;
    s.cursorColumn = 1;
    ++s.cursorLine;
    switchToSentenceMode();
  } while (isDelimiter(cursorText(), s.cursorColumn));
}

// Alternates between the first non-blank and column 1: with an indentation of 4, column 12 goes to
// 5, then to 1, then to 5 again.
void home() {
  TextEditState& s = st();
  const int16_t c = int16_t(console::countLeadingBlanks(cursorText()) + 1);
  s.cursorColumn = c == s.cursorColumn ? int16_t(1) : c;
  adjustView();
}

void left() {
  TextEditState& s = st();
  if (s.cursorColumn >= 2) {
    // From column 2 a doubled step gives 0; no limit is applied in this branch itself.
    s.cursorColumn = int16_t(s.cursorColumn - repeatCount(console::kKeyLeft));
    scrollLeft();
  } else if (s.cursorLine >= 2 && marginSet()) {
    s.cursorColumn = s.rightMargin;
    // Puts the margin in the window's last column, or the view at column 1 if the margin fits
    // anyway.
    s.viewColumn = std::max<int16_t>(int16_t(s.rightMargin - s.columns + 1), 1);
    --s.cursorLine;
    scrollUp();
    ed.fullRepaint = true;
    switchToSentenceMode();
  }
}

void right() {
  TextEditState& s = st();
  if (s.cursorColumn >= kMaxColumn) return;
  s.cursorColumn = int16_t(s.cursorColumn + repeatCount(console::kKeyRight));
  scrollRight();
  // With a margin set, stepping over it wraps to the start of the next line, the counterpart of
  // the wrap in left().
  if (marginSet() && s.cursorColumn > s.rightMargin) {
    s.cursorColumn = 1;
    s.viewColumn = 1;
    ++s.cursorLine;
    scrollDown();
    ed.fullRepaint = true;
    switchToSentenceMode();
  }
}

void pageDown() {
  TextEditState& s = st();
  const int16_t N = lineCount();
  if (s.viewLine > N - 2 * s.rows) {
    const int16_t d = int16_t(s.cursorLine - s.viewLine);
    s.viewLine = std::max<int16_t>(1, int16_t(N - s.rows + 1));
    s.cursorLine = int16_t(s.viewLine + d);
  } else {
    s.viewLine = int16_t(s.viewLine + s.rows);
    s.cursorLine = int16_t(s.cursorLine + s.rows);
  }
  ed.fullRepaint = true;
}

void pageUp() {
  TextEditState& s = st();
  if (s.viewLine < 2) return;
  const int16_t v = std::max<int16_t>(1, int16_t(s.viewLine - s.rows));
  s.cursorLine = int16_t(s.cursorLine - (s.viewLine - v));
  s.viewLine = v;
  ed.fullRepaint = true;
}

void lastPage() {
  TextEditState& s = st();
  if (s.viewLine > lineCount() - s.rows || s.lastLine < 1) return;
  s.cursorLine = s.lastLine;
  // The view stays if the last text line already shows below the top row; otherwise that line is
  // put on the bottom row.
  if (s.cursorLine - s.viewLine < 1 || s.cursorLine - s.viewLine >= s.rows) {
    s.viewLine = std::max<int16_t>(int16_t(s.cursorLine - s.rows + 1), 1);
    ed.fullRepaint = true;
  }
  s.cursorColumn = int16_t(std::min<int>(len(cursorText()) + 1, kMaxColumn));
  adjustView();  // the line is in view already: this moves the view's column only
}

// When line N holds text, insertLine refuses, sets the error and beeps by itself; the text is then
// not marked as changed.
void insertEmptyLine() {
  TextEditState& s = st();
  // Among the empty lines past the text a new empty line changes nothing.
  if (s.cursorLine <= s.lastLine && insertLine(s.cursorLine, std::string())) changed();
  ed.fullRepaint = true;
}

void deleteCursorLine() {
  TextEditState& s = st();
  if (s.cursorLine > s.lastLine) return;
  if (cursorInWindow())
    console::paintAttribute(int16_t(s.screenTop + s.cursorLine - s.viewLine), s.screenLeft,
                            int16_t(s.screenTop + s.cursorLine - s.viewLine),
                            int16_t(s.screenLeft + s.columns - 1), ed.highlightAttr);
  deleteLine(s.cursorLine);
  // The highlighted row stays visible for this tick, since deleteLine alters the stored text but
  // not the screen.
  console::waitTicks(1);
  ed.fullRepaint = true;
  changed();
}

void actOnCharacter(uint8_t code) {
  TextEditState& s = st();
  // The threshold is 32 except after code 16, which lowers it to 0 for one key: code 9 is then put
  // into the text instead of acting as Tab.
  if (code >= ed.lowestTyped) {
    ed.lowestTyped = 32;
    typeCharacter(char(code));
  } else {
    switch (code) {
      case console::kKeyBackspace: backspace(); break;
      case console::kKeyTab: tab(); break;
      case console::kKeyEnter: enter(); break;
      case 14: insertEmptyLine(); break;
      case 16: ed.lowestTyped = 0; ed.trimPending = true; break;
      case 25: deleteCursorLine(); break;
      default: s.keyNotHandled = -1; break;  // Escape among them: the caller's key
    }
  }
  // The key has already taken effect, so this warns of low space and refuses nothing.
  if (freeTextSpace() < kLowTextSpace) {
    s.errorCode = 1;
    beep();
  }
}

void actOnExtended(uint8_t scan) {
  TextEditState& s = st();
  switch (scan) {
    case console::kScanF1: showHelp(); break;
    case console::kScanUp: s.cursorLine = int16_t(s.cursorLine - repeatCount(console::kKeyUp)); scrollUp(); break;
    case console::kScanDown: s.cursorLine = int16_t(s.cursorLine + repeatCount(console::kKeyDown)); scrollDown(); break;
    case console::kScanLeft: left(); break;
    case console::kScanRight: right(); break;
    case console::kScanCtrlLeft: wordLeft(); adjustView(); break;
    case console::kScanCtrlRight: wordRight(); adjustView(); break;
    case console::kScanHome: home(); break;
    case console::kScanEnd:
      // End leaves the usual sentence gap: after "Done." the cursor goes to column 5 + 2 + 1 = 8,
      // ready for the next sentence.
      s.cursorColumn = int16_t(std::min<int>(len(cursorText()) + sentenceGap(cursorText()) + 1,
                                             kMaxColumn));
      adjustView();
      break;
    case console::kScanCtrlHome: s.cursorLine = s.viewLine; break;
    case console::kScanCtrlEnd: s.cursorLine = int16_t(s.viewLine + s.rows - 1); break;
    case console::kScanPgUp: pageUp(); break;
    case console::kScanPgDn: pageDown(); break;
    case console::kScanCtrlPgUp:
      s.cursorColumn = s.cursorLine = s.viewLine = s.viewColumn = 1;
      ed.fullRepaint = true;
      break;
    case console::kScanCtrlPgDn: lastPage(); break;
    case console::kScanIns:
      ed.insertMode = ed.insertMode < 0 ? int16_t(1) : int16_t(-1);
      setCursorShape();
      break;
    case console::kScanDel: deleteKey(); break;
    case console::kScanShiftTab: shiftTab(); break;
    default: s.keyNotHandled = -1; break;  // the editor's own codes among them
  }
}

}  // namespace

// One byte is a character or control code; two bytes with a leading zero are an extended key, told
// by its second byte. An empty or other key does nothing. The routines may leave the cursor out of
// range, so clampCursor has to come last.
void actOnKey(const std::string& key) {
  if (lineCount() < 1) return;  // no line to edit
  if (key.size() == 1) actOnCharacter(uint8_t(key[0]));
  if (key.size() == 2 && key[0] == '\0') actOnExtended(uint8_t(key[1]));
  clampCursor();
}

}  // namespace textedit
