// Blocks: marking with the shifted cursor keys (the mouse marks through the same state),
// the highlight painted by attributes only, capture into the paste buffer, cutting, and
// pasting in its four cases.
#include <algorithm>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/lines.h"
#include "console/text.h"
#include "console/video.h"
#include "editor/textedit_internal.h"

namespace textedit {

namespace {

// The memory limits of capture and paste. The paste buffer has a pool of its own, of a
// size chosen here; the text space is the editor's (textedit_lines.cpp).
constexpr int64_t kColumnBlockLimit = 65536;
constexpr int64_t kPastePool = 262144;
// Both reserves are added to a block's size before it is compared with the pool. The middle lines
// of a sentence block may thus take 262144 - 40000 = 222144 bytes, while a column block meets its
// own limit first: 65536 + 50000 is still below the pool.
constexpr int64_t kColumnReserve = 50000, kSentenceReserve = 40000;

const std::string kCtrlY(1, '\x19');
const std::string kEscape(1, '\x1b');
const std::string kF1 = console::keyBytes(console::kKeyF1);
const std::string kDel = console::keyBytes(console::kKeyDel);
const std::string kIns = console::keyBytes(console::kKeyIns);

TextEditState& st() { return *ed.st; }

// Shifted, these keys mark: keypad digits as characters, or the extended cursor keys.
bool isMarkingKey(const std::string& key) {
  // Two digits are left out: 5 has no entry in keypadKey's table, and a shifted 0 asks for a paste
  // in handleBlocks.
  if (key.size() == 1) return key[0] != '\0' && std::string_view("12346789").find(key[0]) != std::string_view::npos;
  if (key.size() != 2 || key[0] != '\0') return false;
  switch (uint8_t(key[1])) {
    case console::kScanCtrlLeft: case console::kScanCtrlRight: case console::kScanEnd:
    case console::kScanDown: case console::kScanPgDn: case console::kScanLeft:
    case console::kScanRight: case console::kScanHome: case console::kScanUp:
    case console::kScanPgUp:
      return true;
    default: return false;
  }
}

// A keypad digit typed with Shift stands for the cursor key printed on it.
std::string keypadKey(char digit) {
  // Indexed by the digit itself. The zero entries for 0 and 5 are not reached, because
  // isMarkingKey lets neither digit through; a caller must pass a digit it has accepted.
  static constexpr uint8_t kScans[10] = {0, console::kScanEnd, console::kScanDown,
                                         console::kScanPgDn, console::kScanLeft, 0,
                                         console::kScanRight, console::kScanHome,
                                         console::kScanUp, console::kScanPgUp};
  return std::string{'\0', char(kScans[digit - '0'])};
}

// The cursor's own column is left out when the block runs forward, but the anchor's column belongs
// to it when the block runs back. With the anchor at column 5 on one line, a cursor at 9 gives
// 5..8, at 2 gives 2..5, and at 5 still gives the single column 5..5.
Block currentBounds() {
  const TextEditState& s = st();
  const Marking& m = ed.mark;
  Block b;
  b.firstLine = std::min(m.anchorLine, s.cursorLine);
  b.lastLine = std::max(m.anchorLine, s.cursorLine);
  // A block within one line is handled as a column block whatever the mode, so a sentence block
  // from here spans at least two lines.
  b.columnMode = m.columnMode || b.firstLine == b.lastLine;
  if (b.columnMode) {
    b.firstColumn = std::min(m.anchorColumn, s.cursorColumn);
    b.lastColumn = std::max<int16_t>(m.anchorColumn, int16_t(s.cursorColumn - 1));
  } else if (s.cursorLine < m.anchorLine) {
    b.firstColumn = s.cursorColumn;
    b.lastColumn = m.anchorColumn;
  } else {
    b.firstColumn = m.anchorColumn;
    // A cursor in column 1 gives lastColumn 0: nothing of the last line is taken, only the line
    // end before it.
    b.lastColumn = int16_t(s.cursorColumn - 1);
  }
  return b;
}

// The text columns of line n inside the block, as an inclusive range (empty when a > b).
void blockColumns(const Block& b, int n, int& a, int& z) {
  a = 1;
  z = 0;
  if (n < b.firstLine || n > b.lastLine) return;
  if (b.columnMode) {
    a = b.firstColumn;
    z = b.lastColumn;
    return;
  }
  a = n == b.firstLine ? b.firstColumn : 1;
  // Lines that run on into the next are covered to column 257, one past the highest cursor column,
  // so the highlight does not stop at the end of their text.
  z = n == b.lastLine ? b.lastColumn : kMaxColumn + 1;
}

std::string restFrom(const std::string& s, int column) {
  return column >= 1 && size_t(column) <= s.size() ? s.substr(size_t(column - 1)) : std::string();
}

// The clamp turns a negative count into an empty result and a count past the end into the whole
// string.
std::string firstChars(const std::string& s, int count) {
  return s.substr(0, size_t(std::clamp<int>(count, 0, int(s.size()))));
}

// ---- Capture and cut --------------------------------------------------------------------

void deleteBlock(const Block& b, std::string& pendingKey) {
  TextEditState& s = st();
  if (b.columnMode) {
    for (int16_t n = b.firstLine; n <= b.lastLine; ++n) {
      const std::string& text = line(n);
      setLine(n, withoutTrailingBlanks(firstChars(text, b.firstColumn - 1) +
                                       restFrom(text, b.lastColumn + 1)));
    }
  } else {
    // The head of the first line and the tail of the last become one line: "abcdef" marked from
    // column 4 to column 2 of "uvwxyz" leaves "abcwxyz". This must come before deleteLines, which
    // empties the line the tail is read from.
    setLine(b.firstLine, firstChars(line(b.firstLine), b.firstColumn - 1) +
                             restFrom(line(b.lastLine), b.lastColumn + 1));
    deleteLines(int16_t(b.firstLine + 1), int16_t(b.lastLine - b.firstLine));
  }
  // A cut can leave the last lines of the text empty, and lastLine must again name a line that
  // holds text.
  recountLastLine();
  s.cursorLine = b.firstLine;
  s.cursorColumn = std::max<int16_t>(b.firstColumn, 1);
  // The view goes back to where marking began, but never below or to the right of the cursor,
  // which now stands at the start of the cut.
  s.viewLine = std::min(ed.mark.anchorViewLine, s.cursorLine);
  s.viewColumn = std::min(ed.mark.anchorViewColumn, s.cursorColumn);
  if (marginSet()) {
    splitLongLine(s.cursorLine);
    pullUpWords(s.cursorLine);
  }
  // The key has done its work here; left as it was, a Del would go on to act on the text after the
  // cut as well.
  pendingKey = keyTextReset;
  s.textChanged = -1;
  ed.fullRepaint = true;
  clampCursor();
}

// Packs the rectangle into p.bytes as rows of equal width. A block over the limits is refused
// before the buffer is touched. The width can be 0, as for Ctrl-Y on an empty line, whose bounds
// are columns 1..0.
bool captureColumnBlock(const Block& b) {
  const int64_t width = std::max(b.lastColumn - b.firstColumn + 1, 0);
  const int64_t count = b.lastLine - b.firstLine + 1;
  if (width * count > kColumnBlockLimit || width * count + kColumnReserve > kPastePool)
    return false;
  PasteBuffer& p = ed.paste;
  p.size = 0;
  // Only characters that exist are counted, not the padding: a line of 10 characters under columns
  // 8..12 adds 3, not 5.
  for (int16_t n = b.firstLine; n <= b.lastLine; ++n)
    p.size += int32_t(std::clamp<int64_t>(len(line(n)) - b.firstColumn + 1, 0, width));
  p.bytes.clear();
  console::packRows(&(*ed.text)[size_t(b.firstLine)], int16_t(count), b.firstColumn,
                    int16_t(width), p.bytes);
  // The length must be exactly width * count, since pasteColumnRows finds each row by its offset
  // alone.
  p.bytes.resize(size_t(width * count), ' ');
  return true;
}

bool captureSentenceBlock(const Block& b) {
  PasteBuffer& p = ed.paste;
  p.firstPart = restFrom(line(b.firstLine), b.firstColumn);
  p.lastPart = firstChars(line(b.lastLine), b.lastColumn);
  p.bytes.clear();
  const int16_t middle = int16_t(b.lastLine - b.firstLine - 1);
  if (middle > 0) {
    const std::string* first = &(*ed.text)[size_t(b.firstLine + 1)];
    if (console::textByteSize(first, middle) + kSentenceReserve > kPastePool) {
      beep();
      return false;
    }
    console::joinLines(first, p.bytes, middle);
  }
  p.size = len(p.firstPart) + len(p.lastPart);
  for (int16_t n = b.firstLine; n <= b.lastLine; ++n) p.size += len(line(n));
  return true;
}

// Copies the block into the paste buffer, and deletes it too if the key or the caller asks for a
// cut. Any other key that ends marking therefore copies the block and is then still acted on.
void capture(std::string& pendingKey, bool shift) {
  TextEditState& s = st();
  Block b;
  if (pendingKey == kCtrlY) {
    // Ctrl-Y takes the whole cursor line as a one-row column block, even while another block is
    // marked.
    b = {s.cursorLine, 1, s.cursorLine, len(line(s.cursorLine)), true};
    if (!ed.mark.on) {  // a block deleted from here goes back to this view
      ed.mark.anchorViewLine = s.viewLine;
      ed.mark.anchorViewColumn = s.viewColumn;
    }
  } else {
    // The bounds of the last refresh are preferred, so what is captured is what was highlighted;
    // they are computed afresh only if the block has not been painted yet.
    b = ed.mark.boundsKnown ? ed.mark.bounds : currentBounds();
  }
  s.blockFirstLine = b.firstLine;
  s.blockFirstColumn = b.firstColumn;
  s.blockLastLine = b.lastLine;
  s.blockLastColumn = b.lastColumn;
  s.blockColumnMode = b.columnMode ? int16_t(-1) : int16_t(0);
  ed.mark.on = false;
  const bool ok = b.columnMode ? captureColumnBlock(b) : captureSentenceBlock(b);
  ed.paste.captured = ok;
  ed.paste.bounds = b;
  // A failed capture must not lead to a cut: blockFirstLine 0 makes paste() return at once, and
  // the cleared key keeps a Del from acting on the text.
  if (!ok) {
    s.errorCode = 1;
    s.blockFirstLine = 0;
    pendingKey.clear();
    return;
  }
  if (pendingKey == kDel || (shift && pendingKey == ".") || s.cutRequest) {
    deleteBlock(b, pendingKey);
    s.cutRequest = 0;
  } else {
    ed.fullRepaint = true;  // the highlight goes; the key is acted on as usual
  }
}

// ---- Paste -------------------------------------------------------------------------------

void pasteColumnRows() {
  TextEditState& s = st();
  const PasteBuffer& p = ed.paste;
  const int width = std::max(p.bounds.lastColumn - p.bounds.firstColumn + 1, 0);
  const int count = p.bounds.lastLine - p.bounds.firstLine + 1;
  const int16_t N = lineCount(), column = s.cursorColumn;
  for (int u = 1; u <= count; ++u) {
    const int t = s.cursorLine + u - 1;
    if (t >= N) continue;
    if (freeTextSpace() < kLowTextSpace) {
      s.errorCode = 1;
      beep();
      break;
    }
    // Row u starts at (u - 1) * width: with width 5, the third row starts at offset 10.
    const std::string row = p.bytes.substr(size_t((u - 1) * width), size_t(width));
    const bool blankRow = row.find_first_not_of(' ') == std::string::npos;
    std::string text = line(int16_t(t));
    if (len(text) >= column) {
      // If the line's text begins before the end of the pasted columns, the row gets a line of its
      // own and the old line moves down, where the next row meets it. Otherwise those columns are
      // blank and the row is written over them. At column 5 with width 4, 7 leading blanks insert
      // a line and 8 overwrite.
      if (console::countLeadingBlanks(text) < column + width - 1) {
        const std::string placed = std::string(size_t(column - 1), ' ') + row;
        if (!insertLine(int16_t(t), blankRow ? std::string() : withoutTrailingBlanks(placed)))
          return;
      } else if (!blankRow) {
        for (int i = 0; i < width && size_t(column - 1 + i) < text.size(); ++i)
          text[size_t(column - 1 + i)] = row[size_t(i)];
        setLine(int16_t(t), std::move(text));
      }
    } else if (!blankRow) {
      text.resize(size_t(column - 1), ' ');
      setLine(int16_t(t), withoutTrailingBlanks(text + row));
    }
  }
}

void pasteOneRow() {
  TextEditState& s = st();
  std::string text = line(s.cursorLine);
  // A cursor beyond the end of the line is reached with blanks: "XY" pasted at column 6 of "abc"
  // gives "abc  XY".
  if (len(text) < s.cursorColumn - 1) text.resize(size_t(s.cursorColumn - 1), ' ');
  text.insert(size_t(s.cursorColumn - 1), ed.paste.bytes);
  setLine(s.cursorLine, withoutTrailingBlanks(std::move(text)));
  if (marginSet()) splitLongLine(s.cursorLine);
}

// The middle lines of a sentence block, as the buffer holds them (each ends in CR LF).
std::vector<std::string> middleLines() {
  // Empty lines are kept, as pasteRunningText starts a new line at them: "a", CR LF, CR LF, "b",
  // CR LF gives "a", "" and "b". An empty buffer gives no lines.
  std::vector<std::string> lines;
  const std::string& bytes = ed.paste.bytes;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

void pasteRunningText() {
  TextEditState& s = st();
  // This has to be a copy: line() returns a reference into the table, and the cursor line is
  // rewritten below while its tail is still needed.
  const std::string cursorText = line(s.cursorLine);
  const std::string tail = restFrom(cursorText, s.cursorColumn);
  // Past the end of a shorter line the text goes where the cursor is, as typing there
  // does, not against the line's last word.
  std::string head = firstChars(cursorText, s.cursorColumn - 1);
  head.resize(size_t(s.cursorColumn - 1), ' ');
  setLine(s.cursorLine, std::move(head));
  int16_t t = s.cursorLine;
  std::vector<std::string> pieces = middleLines();
  pieces.insert(pieces.begin(), ed.paste.firstPart);
  for (std::string& piece : pieces) {
    // Pieces are joined with the gap their last character calls for, so "One." and "two" become
    // "One.  two". An empty piece gets no gap and stays empty for the test below.
    piece += std::string(size_t(sentenceGap(piece)), ' ');
    // An empty or indented piece starts a new line, as a paragraph would; the others run on from
    // the current line, and reflowFrom fits the result to the margin at the end.
    if (piece.empty() || piece[0] == ' ') {
      t = std::min<int16_t>(int16_t(t + 1), lineCount());
      if (!insertLine(t, piece)) return;
    } else {
      setLine(t, line(t) + piece);
    }
  }
  setLine(t, withoutTrailingBlanks(line(t) + ed.paste.lastPart + tail));
  recountLastLine();
  reflowFrom(s.cursorLine);
}

// Without a margin the block goes in as lines of its own, and the cursor line moves down unsplit.
// The first part is indented to the column it came from: firstColumn 5 puts four blanks before it.
void pasteWholeLines() {
  TextEditState& s = st();
  const PasteBuffer& p = ed.paste;
  const std::vector<std::string> middle = middleLines();
  const int count = p.bounds.lastLine - p.bounds.firstLine + 1;
  for (int v = 1; v <= count && s.cursorLine + v - 1 <= lineCount(); ++v) {
    std::string text = v == 1 ? std::string(size_t(std::max(p.bounds.firstColumn - 1, 0)), ' ') + p.firstPart
                       : v == count ? p.lastPart
                       : size_t(v - 2) < middle.size() ? middle[size_t(v - 2)] : std::string();
    if (!insertLine(int16_t(s.cursorLine + v - 1), withoutTrailingBlanks(std::move(text)))) return;
  }
}

// A paste is whole or not at all: one that needs more lines than the table has left is
// undone, so no line is pushed out past line N.
void paste(std::string& pendingKey) {
  TextEditState& s = st();
  s.pasteRequest = 0;
  pendingKey = keyTextReset;
  const PasteBuffer& p = ed.paste;
  if (s.blockFirstLine == 0 || !p.captured) return;
  // The paste must leave more than kLowTextSpace bytes free, so it is refused before anything
  // changes.
  if (freeTextSpace() - kLowTextSpace <= p.size) {
    s.errorCode = 1;
    beep();
    return;
  }
  const TextLines linesBefore = *ed.text;
  const TextEditState stateBefore = s;
  const int32_t bytesBefore = ed.textBytes;
  const int refusalsBefore = ed.insertRefusals;
  const bool rows = p.bounds.lastLine > p.bounds.firstLine;
  if (p.bounds.columnMode && rows) pasteColumnRows();
  else if (p.bounds.columnMode) pasteOneRow();
  else if (marginSet()) pasteRunningText();
  else pasteWholeLines();
  // The paste functions return nothing, so a refused insertLine shows only in this counter. The
  // error code is set after the state is put back, which would overwrite it, and textBytes is
  // restored separately because it lives in ed.
  if (ed.insertRefusals != refusalsBefore) {
    *ed.text = linesBefore;
    s = stateBefore;
    s.pasteRequest = 0;
    s.errorCode = 2;
    ed.textBytes = bytesBefore;
    return;
  }
  recountLastLine();
  s.textChanged = -1;
  ed.fullRepaint = true;
  clampCursor();
}

}  // namespace

// Puts lines in at the cursor and splits the cursor line around them: {"X", "Y"} at column 3 of
// "abcd" gives "abX" and "Ycd". An empty list succeeds even with no editor open. On failure text,
// state and counters are as before, and false is returned.
bool insertText(TextLines& text, TextEditState& state, const std::vector<std::string>& lines) {
  ed.text = &text;
  ed.st = &state;
  if (lines.empty()) return true;
  if (!ed.open || lineCount() < 1) return false;
  TextEditState& s = state;
  int32_t size = 0;
  for (const std::string& l : lines) size += int32_t(l.size());
  if (freeTextSpace() - kLowTextSpace <= size) return false;
  const TextLines linesBefore = text;
  const TextEditState stateBefore = s;
  const int32_t bytesBefore = ed.textBytes;
  const int refusalsBefore = ed.insertRefusals;
  const std::string cursorText = line(s.cursorLine);
  std::string head = firstChars(cursorText, s.cursorColumn - 1);
  head.resize(size_t(s.cursorColumn - 1), ' ');
  setLine(s.cursorLine, head + lines.front());
  int16_t t = s.cursorLine;
  bool fits = true;
  for (size_t i = 1; i < lines.size() && fits; ++i) fits = insertLine(++t, lines[i]);
  if (fits) {
    setLine(t, line(t) + restFrom(cursorText, s.cursorColumn));
    recountLastLine();
    // Cleared before the reflow, so that a code of 2 afterwards can only come from this insertion.
    s.errorCode = 0;
    if (marginSet()) reflowFrom(s.cursorLine);
    fits = ed.insertRefusals == refusalsBefore && s.errorCode != 2;
  }
  if (!fits) {
    text = linesBefore;
    s = stateBefore;
    ed.textBytes = bytesBefore;
    ed.insertRefusals = refusalsBefore;
    return false;
  }
  s.textChanged = -1;
  ed.fullRepaint = true;
  clampCursor();
  return true;
}

// Only records the position. It has to run before the cursor moves, since the anchor is the
// block's fixed end, and beginMarking does not set it.
void setAnchor() {
  const TextEditState& s = st();
  Marking& m = ed.mark;
  m.anchorLine = s.cursorLine;
  m.anchorColumn = s.cursorColumn;
  m.anchorViewLine = s.viewLine;
  m.anchorViewColumn = s.viewColumn;
}

void beginMarking() {
  Marking& m = ed.mark;
  if (m.on) return;
  m.on = true;
  m.newBlock = true;
  // Bounds left from an earlier block must not be used if a capture comes before the next
  // paintBlock.
  m.boundsKnown = false;
  st().repaintRequest = -1;
}

void switchToSentenceMode() {
  if (ed.mark.on) ed.mark.columnMode = false;
}

void paintBlock() {
  Marking& m = ed.mark;
  if (!m.on) return;
  const TextEditState& s = st();
  // The mode is settled at the first paint, when the first marking key has moved the cursor: still
  // on the anchor's line means a column block, another line a sentence block. A block begun
  // sideways and then extended down is thus a rectangle.
  if (m.newBlock) {
    m.columnMode = s.cursorLine == m.anchorLine;
    m.newBlock = false;
  }
  m.bounds = currentBounds();
  m.boundsKnown = true;
  // Each cell of the window gets the attribute it should have; video memory tells what
  // it has, so a scroll that moved highlighted cells is followed as well.
  std::vector<uint16_t> cells(size_t(s.columns));
  for (int k = 0; k < s.rows; ++k) {
    const int16_t row = int16_t(s.screenTop + k);
    console::saveBlock(row, s.screenLeft, row, int16_t(s.screenLeft + s.columns - 1), cells.data());
    int a = 0, z = 0;
    blockColumns(m.bounds, s.viewLine + k, a, z);
    const auto wanted = [&](int c) {
      const int column = s.viewColumn + c;
      return int16_t(column >= a && column <= z ? ed.highlightAttr : s.textAttr);
    };
    const auto wrong = [&](int c) { return console::cellAttr(cells[size_t(c)]) != wanted(c); };
    for (int c = 0; c < s.columns;) {
      if (!wrong(c)) {
        ++c;
        continue;
      }
      // Neighbouring cells that need the same attribute are gathered into one run and painted with
      // a single call.
      int end = c + 1;
      while (end < s.columns && wrong(end) && wanted(end) == wanted(c)) ++end;
      console::paintAttribute(row, int16_t(s.screenLeft + c), row, int16_t(s.screenLeft + end - 1),
                              wanted(c));
      c = end;
    }
  }
}

// A shifted cursor key starts or extends marking and stays pending, so the cursor still moves.
// With marking on, another key captures the block, except Escape, which drops it, and F1 or a
// mouse read without a key, which leave it marked. A paste is considered only when nothing is
// marked.
void handleBlocks(std::string& pendingKey, bool shift) {
  if (lineCount() < 1) return;  // no line to mark
  TextEditState& s = st();
  if (shift && isMarkingKey(pendingKey)) {
    if (!ed.mark.on) {
      setAnchor();
      beginMarking();
    }
    // Changed to the cursor key so that the digit moves the cursor and is not typed into the text.
    if (pendingKey.size() == 1) pendingKey = keypadKey(pendingKey[0]);
    return;
  }
  const bool noAction = ed.mouseActed && pendingKey == keyNoAction;
  if (pendingKey == kCtrlY || ed.mark.on) {
    if (pendingKey == kEscape && ed.mark.on) {
      pendingKey = keyTextReset;  // marking cancelled; the caller never sees this Escape
    } else if (pendingKey != kF1 && !noAction && (!pendingKey.empty() || s.cutRequest)) {
      capture(pendingKey, shift);
    }
  } else if ((shift && (pendingKey == kIns || pendingKey == "0")) || s.pasteRequest) {
    paste(pendingKey);
  }
  if (!pendingKey.empty() && pendingKey != kF1 && !noAction) ed.mark.on = false;
}

}  // namespace textedit
