#include "console/editline.h"

#include <algorithm>

#include "console/displays.h"
#include "console/keyboard.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace console {

namespace {

// The field of the last editLine call, which a later call may resume.
LineField field;
const vpc::ResetHook resetField([] { field = LineField{}; });

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// Cells from (row, col) to the end of video memory; 0 when the place is off the page.
int cellsFrom(int16_t row, int16_t col) {
  if (row < 1 || row > vpc::kMaxRows || col < 1 || col > vpc::kCols) return 0;
  return vpc::kMaxRows * vpc::kCols - ((row - 1) * vpc::kCols + (col - 1));
}

int16_t lastNonBlank(const std::string& text) {
  size_t p = text.find_last_not_of(' ');
  return p == std::string::npos ? -1 : int16_t(p);
}

bool numericKey(int16_t key) {
  return (key >= '0' && key <= '9') || key == '-' || key == '+' || key == '.' ||
         key == 'E' || key == 'e';
}

}  // namespace

uint8_t* LineField::cell(int offset) const {
  return vpc::pageMemory(page_) + 2 * ((row_ - 1) * vpc::kCols + (col_ - 1) + offset);
}

std::string LineField::cellsText() const {
  std::string text(size_t(width_), ' ');
  for (int i = 0; i < width_; ++i) text[size_t(i)] = char(cell(i)[0]);
  return text;
}

// Writes text from the field's cell `offset` on; attribute 255 keeps the attributes.
void LineField::writeAt(int offset, const std::string& text, uint8_t attr) const {
  vpc::setCursor(page_, row_ - 1, col_ - 1 + offset);
  printAtCursorOnPage(text, attr, int16_t(page_));
}

void LineField::paint(uint8_t attr) const {
  paintAttribute(row_, col_, row_, int16_t(col_ + width_ - 1), attr);
}

// The passed text as it goes into the field: filtered for case, exactly field-wide.
std::string LineField::image(const std::string& text) const {
  std::string out = upperCase_ ? upper(text) : text;
  out.resize(size_t(width_), ' ');
  return out;
}

void LineField::showInsertMode() const {
  const bool mono = displayInfo(videoState().displayType).monochromeFieldCursor;
  if (insert_)
    vpc::setCursorShape(mono ? 6 : 3, mono ? 13 : 7);
  else
    vpc::setCursorShape(mono ? 12 : 6, mono ? 13 : 7);
}

// Removes the character at offset, pulling the rest left; the last cell becomes blank.
void LineField::deleteAt(int offset) const {
  std::string rest = cellsText().substr(size_t(offset) + 1) + ' ';
  writeAt(offset, rest, 0xFF);
}

void LineField::insertAt(int offset) const {
  std::string rest = cellsText().substr(size_t(offset));
  writeAt(offset + 1, rest.substr(0, rest.size() - 1), 0xFF);
}

bool LineField::start(const std::string& text, bool numericOnly, bool upperCase,
                      uint8_t editAttr, int16_t row, int16_t col) {
  // A field may run on into the next rows, but never past video memory.
  int width = std::min<int>(int(std::min<size_t>(text.size(), 0x7FFF)), cellsFrom(row, col));
  if (width == 0) return false;
  if (videoState().videoSegment == 0) detectDisplay();
  *this = LineField{};
  row_ = row;
  col_ = col;
  width_ = int16_t(width);
  page_ = vpc::activePage();
  passed_ = text;
  numericOnly_ = numericOnly;
  upperCase_ = upperCase;
  editAttr_ = editAttr;
  vpc::getCursorShape(shapeStart_, shapeEnd_);
  // A hidden cursor (start line with bit 5) counts as short, so it starts in overtype.
  insert_ = shapeEnd_ - shapeStart_ + 1 >= 4;
  writeAt(0, image(text), editAttr);
  showInsertMode();
  return true;
}

void LineField::resume(const std::string& text, bool numericOnly, bool upperCase,
                       uint8_t editAttr, std::optional<int16_t> col) {
  passed_ = text;
  numericOnly_ = numericOnly;
  upperCase_ = upperCase;
  editAttr_ = editAttr;
  if (col) cursor_ = int16_t(std::clamp(*col - col_, 0, width_ - 1));
  paint(editAttr);
  showInsertMode();
}

int16_t LineField::key(int16_t code) {
  int16_t& cur = cursor_;
  const int16_t last = int16_t(width_ - 1);
  if (code == kKeyBackspace) {
    if (cur == 0) return kKeyBackspace;
    deleteAt(--cur);
    return 0;
  }
  if (code >= 1 && code <= 31) return code;
  if (code >= 32) {
    if (numericOnly_ && !numericKey(code)) return 0;
    if (insert_) insertAt(cur);
    uint8_t ch = uint8_t(code);
    if (upperCase_ && ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 'a' + 'A');
    writeAt(cur, std::string(1, char(ch)), 0xFF);
    if (cur == last) return ch;
    ++cur;
    return 0;
  }
  switch (code) {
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
      cur = std::min<int16_t>(int16_t(lastNonBlank(cellsText()) + 1), last);
      return 0;
    case kKeyAltC:
      writeAt(0, std::string(size_t(width_), ' '), editAttr_);
      cur = 0;
      return 0;
    case kKeyAltR: writeAt(0, image(passed_), 0xFF); return 0;
    case kKeyIns:
      insert_ = !insert_;
      showInsertMode();
      return 0;
    case 0: return 0;  // a key with neither character nor scan code means nothing
    default: return code;
  }
}

std::string LineField::finish(uint8_t exitAttr, int16_t& length) {
  const std::string text = cellsText();
  length = int16_t(lastNonBlank(text) + 1);
  paint(exitAttr);
  placeCursor();
  vpc::setCursorShape(shapeStart_, shapeEnd_);
  return text;
}

void LineField::placeCursor() const { vpc::setCursor(page_, row_ - 1, col_ - 1 + cursor_); }

void editLine(std::string& text, int16_t& length, int16_t& mode, int16_t numericOnly,
              int16_t upperCase, int16_t exitAttr, int16_t editAttr, int16_t row,
              int16_t col) {
  if (text.empty()) return;
  if ((mode == 1 || mode == 2) && field.started())
    field.resume(text, numericOnly != 0, upperCase != 0, uint8_t(editAttr),
                 mode == 2 ? std::optional<int16_t>(col) : std::nullopt);
  else if (!field.start(text, numericOnly != 0, upperCase != 0, uint8_t(editAttr), row, col))
    return;
  int16_t code = 0;
  while (code == 0) {
    field.placeCursor();
    code = field.key(readKey());
  }
  mode = code;
  text = field.finish(uint8_t(exitAttr), length);
}

}  // namespace console
