#include "console/editline.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace console {

namespace {

// What a later call needs to resume the field where the last one left it.
struct FieldState {
  int16_t row = 0, col = 0, width = 0;  // first cell and number of cells
  bool insert = false;
  int16_t cursor = 0;  // 0-based offset in the field at the last exit
  int page = 0;
  uint8_t shapeStart = 0, shapeEnd = 0;  // found when the field was started
};

FieldState field;
const vpc::ResetHook resetField([] { field = FieldState{}; });

uint8_t* cell(int offset) {
  return vpc::pageMemory(field.page) +
         2 * ((field.row - 1) * vpc::kCols + (field.col - 1) + offset);
}

std::string fieldText() {
  std::string text(size_t(field.width), ' ');
  for (int i = 0; i < field.width; ++i) text[size_t(i)] = char(cell(i)[0]);
  return text;
}

// Writes text from the field's cell `offset` on; attribute 255 keeps the attributes.
void writeAt(int offset, const std::string& text, uint8_t attr) {
  vpc::setCursor(field.page, field.row - 1, field.col - 1 + offset);
  printAtCursorOnPage(text, attr, int16_t(field.page));
}

void paintField(uint8_t attr) {
  paintAttribute(field.row, field.col, field.row, int16_t(field.col + field.width - 1),
                 attr);
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// The passed text as it goes into the field: filtered for case, exactly field-wide.
std::string fieldImage(const std::string& text, bool upperCase) {
  std::string image = upperCase ? upper(text) : text;
  image.resize(size_t(field.width), ' ');
  return image;
}

void showInsertMode() {
  bool mono = videoState().displayType == 1 || videoState().displayType == 2;
  if (field.insert)
    vpc::setCursorShape(mono ? 6 : 3, mono ? 13 : 7);
  else
    vpc::setCursorShape(mono ? 12 : 6, mono ? 13 : 7);
}

// Cells from (row, col) to the end of video memory; 0 when the place is off the page.
int cellsFrom(int16_t row, int16_t col) {
  if (row < 1 || row > vpc::kMaxRows || col < 1 || col > vpc::kCols) return 0;
  return vpc::kMaxRows * vpc::kCols - ((row - 1) * vpc::kCols + (col - 1));
}

// Returns false, starting nothing, when no cell of the field lies in video memory.
bool startField(const std::string& text, bool upperCase, uint8_t editAttr, int16_t row,
                int16_t col) {
  // A field may run on into the next rows, but never past video memory.
  int width = std::min<int>(int(std::min<size_t>(text.size(), 0x7FFF)), cellsFrom(row, col));
  if (width == 0) return false;
  if (videoState().videoSegment == 0) detectDisplay();
  field = FieldState{};
  field.row = row;
  field.col = col;
  field.width = int16_t(width);
  field.page = vpc::activePage();
  vpc::getCursorShape(field.shapeStart, field.shapeEnd);
  // A hidden cursor (start line with bit 5) counts as short, so it starts in overtype.
  field.insert = field.shapeEnd - field.shapeStart + 1 >= 4;
  writeAt(0, fieldImage(text, upperCase), editAttr);
  return true;
}

int16_t lastNonBlank(const std::string& text) {
  size_t p = text.find_last_not_of(' ');
  return p == std::string::npos ? -1 : int16_t(p);
}

// Removes the character at offset, pulling the rest left; the last cell becomes blank.
void deleteAt(int offset) {
  std::string rest = fieldText().substr(size_t(offset) + 1) + ' ';
  writeAt(offset, rest, 0xFF);
}

void insertAt(int offset) {
  std::string rest = fieldText().substr(size_t(offset));
  writeAt(offset + 1, rest.substr(0, rest.size() - 1), 0xFF);
}

bool numericKey(int16_t key) {
  return (key >= '0' && key <= '9') || key == '-' || key == '+' || key == '.' ||
         key == 'E' || key == 'e';
}

// Acts on one key; returns the ending code, or 0 to go on editing.
int16_t handleKey(int16_t key, const std::string& passed, bool numericOnly,
                  bool upperCase, uint8_t editAttr) {
  int16_t& cur = field.cursor;
  const int16_t last = int16_t(field.width - 1);
  if (key == 8) {
    if (cur == 0) return 8;
    deleteAt(--cur);
    return 0;
  }
  if (key >= 1 && key <= 31) return key;
  if (key >= 32) {
    if (numericOnly && !numericKey(key)) return 0;
    if (field.insert) insertAt(cur);
    uint8_t ch = uint8_t(key);
    if (upperCase && ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 'a' + 'A');
    writeAt(cur, std::string(1, char(ch)), 0xFF);
    if (cur == last) return ch;
    ++cur;
    return 0;
  }
  switch (key) {
    case kKeyLeft:
      if (cur == 0) return kKeyLeft;
      --cur;
      return 0;
    case kKeyRight:
      if (cur == last) return kKeyRight;
      ++cur;
      return 0;
    case kKeyDel: deleteAt(cur); return 0;
    case kKeyHome: cur = 0; return 0;
    case kKeyEnd:
      cur = std::min<int16_t>(int16_t(lastNonBlank(fieldText()) + 1), last);
      return 0;
    case kKeyAltC:
      writeAt(0, std::string(size_t(field.width), ' '), editAttr);
      cur = 0;
      return 0;
    case kKeyAltR: writeAt(0, fieldImage(passed, upperCase), 0xFF); return 0;
    case kKeyIns:
      field.insert = !field.insert;
      showInsertMode();
      return 0;
    case 0: return 0;  // a key with neither character nor scan code means nothing
    default: return key;
  }
}

}  // namespace

void editLine(std::string& text, int16_t& length, int16_t& mode, int16_t numericOnly,
              int16_t upperCase, int16_t exitAttr, int16_t editAttr, int16_t row,
              int16_t col) {
  if (text.empty()) return;
  const std::string passed = text;
  bool resume = (mode == 1 || mode == 2) && field.width > 0;
  if (resume) {
    if (mode == 2) field.cursor = int16_t(std::clamp(col - field.col, 0, field.width - 1));
    paintField(uint8_t(editAttr));
  } else if (!startField(text, upperCase != 0, uint8_t(editAttr), row, col)) {
    return;
  }
  showInsertMode();
  int16_t code = 0;
  while (code == 0) {
    vpc::setCursor(field.page, field.row - 1, field.col - 1 + field.cursor);
    code = handleKey(readKey(), passed, numericOnly != 0, upperCase != 0,
                     uint8_t(editAttr));
  }
  mode = code;
  text = fieldText();
  length = int16_t(lastNonBlank(text) + 1);
  paintField(uint8_t(exitAttr));
  vpc::setCursor(field.page, field.row - 1, field.col - 1 + field.cursor);
  vpc::setCursorShape(field.shapeStart, field.shapeEnd);
}

}  // namespace console
