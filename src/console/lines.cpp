#include "console/lines.h"

#include <algorithm>

namespace console {

namespace {

// Writes bytes at offset into buffer, lengthening it when needed.
void writeAt(std::string& buffer, std::size_t offset, const std::string& bytes) {
  if (buffer.size() < offset + bytes.size()) buffer.resize(offset + bytes.size(), ' ');
  std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Fills a fixed-length text from buffer offset on; positions past the buffer's end are
// blanks.
void fillFrom(std::string& text, const std::string& buffer, std::size_t offset) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = offset + i < buffer.size() ? buffer[offset + i] : ' ';
  }
}

// Offset of the start of line n (n >= 1) of a text buffer among its first `limit` bytes;
// npos when there are fewer lines.
std::size_t lineStart(const std::string& buffer, std::size_t limit, int n) {
  std::size_t pos = 0;
  for (int k = 1; k < n; ++k) {
    std::size_t cr = buffer.find('\r', pos);
    if (cr == std::string::npos || cr >= limit) return std::string::npos;
    pos = cr + 2;
  }
  return pos;
}

std::string helpLine(const std::string& text, char last) {
  std::string line = "\xba" + text;
  line.resize(kEditorHelpWidth - 1, ' ');
  return line + last;
}

// The pages speak of no key bar, but the editor pages them with presses on row 24 (the
// arrows in columns 30 and 32, "Exit-Help" in 69-77), where the memo screen shows them. In
// a form's memo field the same places fall on the form's own key bar; that is kept.
std::string buildEditorHelp() {
  const char kSide = '\xba', kArrows = '\x12';
  const std::string kTop = "\xc9" + std::string(23, '\xcd') + "\xb5 Help \xc6" +
                           std::string(24, '\xcd') + "\xbb";
  const std::string kBottom = "\xc8" + std::string(13, '\xcd') + "\xb5 Press Escape to exit help \xc6" +
                              std::string(13, '\xcd') + "\xbc";
  // Lines 2-34 after the top border; a null entry stands for the bottom border (line 10).
  const char* const kTexts[] = {
      " Home/End        - Move cursor to start/end of line",
      " Ctrl-Home/End   - Move cursor to top/bottom of screen",
      " PgUp/PgDn       - Display previous/next page",
      " Ctrl-PgUp/PgDn  - Display first/last page",
      " Ctrl-Left/Right - Move cursor by whole words",
      " Ctrl-Y          - Delete the current line",
      " Ctrl-N          - Insert a new line above",
      " Escape          - Exit edit window",
      nullptr,
      "",
      " Use the Shift-Cursor keys to begin a block operation.",
      " To mark a column use Shift-Right and then Shift-Down.",
      " Once a block has been marked, any key except Escape",
      " will capture it into the Paste buffer.  If Delete is",
      " pressed, the block will be captured and then deleted.",
      " Use Shift-Ins to paste the block at a new location.",
      " Ctrl-K R reads a text file into a memo at the cursor.",
      "",
      " To mark a block with the mouse, simply position the",
      " mouse cursor at the beginning of the block and press",
      " the left button.  While the button is down the cursor",
      " may be moved in any direction.  If the mouse is first",
      " moved up or down, marking is in \"sentence\" mode.  To",
      " mark a block in column mode move left or right first.",
      "",
      " The text may be scrolled either by sliding the scroll",
      " bar diamonds at the bottom and right, or by pressing",
      " on the arrow icons near the bottom right corner.  The",
      " window may be resized by pressing on the lower right",
      " or top left corners, and then moving the mouse.  The",
      " right margin may be changed by pressing on the right",
      " margin icon at the top of the screen, and then moving",
      " it to the desired new position.",
  };
  std::string help = kTop;
  int lineNo = 2;
  for (const char* text : kTexts) {
    if (text == nullptr) {
      help += kBottom;
    } else {
      // The last line of each page carries the paging mark instead of the side line.
      bool pageEnd = lineNo == 9 || lineNo == 18 || lineNo == 26 || lineNo == 34;
      help += helpLine(text, pageEnd ? kArrows : kSide);
    }
    ++lineNo;
  }
  return help;
}

}  // namespace

int16_t lastNonEmpty(const std::string* last, int16_t n) {
  for (int16_t i = n; i >= 1; --i) {
    if (!last[i - n].empty()) return i;
  }
  return 0;
}

void deleteRow(std::string* e, int16_t n) {
  if (n > 0) std::rotate(e, e + 1, e + n + 1);
}

void insertRow(std::string* e, std::string& extra, int16_t n) {
  if (n < 0) return;
  std::swap(extra, e[n]);
  std::rotate(e, e + n, e + n + 1);
}

void packRows(const std::string* e, int16_t count, int16_t start, int16_t width,
              std::string& buffer) {
  if (width <= 0 || start < 1) return;
  for (int16_t i = 0; i < count; ++i) {
    std::string row = e[i].size() >= static_cast<std::size_t>(start) ? e[i].substr(start - 1, width) : "";
    row.resize(width, ' ');
    writeAt(buffer, static_cast<std::size_t>(i) * width, row);
  }
}

void getBufferRecord(std::string& text, int16_t n, const std::string& buffer) {
  if (n < 1) {
    fillFrom(text, buffer, buffer.size());
    return;
  }
  fillFrom(text, buffer, static_cast<std::size_t>(n - 1) * text.size());
}

void getTextLine(std::string& text, const std::string& buffer, int16_t n) {
  if (n <= 0) return;
  std::size_t start = lineStart(buffer, buffer.size(), n);
  fillFrom(text, buffer, start == std::string::npos ? buffer.size() : start);
}

int16_t textLineLength(const std::string& buffer, int32_t limit, int16_t n) {
  if (n <= 0 || limit < 0) return 0;
  std::size_t scanned = std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(limit) + 1);
  std::size_t start = lineStart(buffer, scanned, n);
  if (start == std::string::npos || start >= scanned) return 0;
  std::size_t cr = buffer.find('\r', start);
  std::size_t end = (cr == std::string::npos || cr >= scanned) ? scanned : cr;
  return static_cast<int16_t>(end - start);
}

int32_t textByteSize(const std::string* e, int16_t n) {
  int32_t total = 0;
  for (int16_t i = 0; i < n; ++i) total += static_cast<int32_t>(e[i].size()) + 2;
  return total;
}

void joinLines(const std::string* e, std::string& buffer, int16_t n) {
  std::size_t offset = 0;
  for (int16_t i = 0; i < n; ++i) {
    writeAt(buffer, offset, e[i] + "\r\n");
    offset += e[i].size() + 2;
  }
}

void splitLines(std::string* e, const std::string& buffer, int16_t n) {
  std::size_t offset = 0;
  for (int16_t i = 0; i < n; ++i) {
    fillFrom(e[i], buffer, offset);
    offset += e[i].size() + 2;
  }
}

void copyEditorHelp(std::string& buffer) {
  static const std::string help = buildEditorHelp();
  writeAt(buffer, 0, help);
}

}  // namespace console
