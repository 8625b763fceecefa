// The one-line text entry field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace console {

// The field's editing as a step object: one key in, the field's cells in video memory
// updated, no host needed. editLine is a loop over it; screens that poll feed it keys.
class LineField {
 public:
  // Starts afresh on a field of text.size() cells at (row, col) of the active page: the
  // text written in editAttr, insert mode from the cursor's height, the cursor on the
  // first cell. False, starting nothing, for an empty text or a place off video memory.
  bool start(const std::string& text, bool numericOnly, bool upperCase, uint8_t editAttr,
             int16_t row, int16_t col);
  // Takes the field up again with the text of this call (what Alt-R writes back), its
  // cells repainted in editAttr; the cursor stays, or goes to column `col` when given.
  void resume(const std::string& text, bool numericOnly, bool upperCase, uint8_t editAttr,
              std::optional<int16_t> col = std::nullopt);
  bool started() const { return width_ > 0; }
  // Acts on one key code; returns the code that ends editing, or 0 to go on.
  int16_t key(int16_t code);
  // Ends editing: the cells repainted in exitAttr, the cursor shape found at the start
  // restored; returns the field's characters, `length` the count up to the last
  // non-blank one.
  std::string finish(uint8_t exitAttr, int16_t& length);
  // The hardware cursor to the editing position.
  void placeCursor() const;

 private:
  uint8_t* cell(int offset) const;
  std::string cellsText() const;
  void writeAt(int offset, const std::string& text, uint8_t attr) const;
  void paint(uint8_t attr) const;
  std::string image(const std::string& text) const;
  void showInsertMode() const;
  void deleteAt(int offset) const;
  void insertAt(int offset) const;

  int16_t row_ = 0, col_ = 0, width_ = 0;  // first cell and number of cells
  int page_ = 0;
  bool insert_ = false;
  int16_t cursor_ = 0;  // 0-based offset in the field
  uint8_t shapeStart_ = 0, shapeEnd_ = 0;  // found when the field was started
  std::string passed_;
  bool numericOnly_ = false, upperCase_ = false;
  uint8_t editAttr_ = 0;
};

// Edits a field of text.size() cells at (row, col) of the active page. mode on entry:
// 1 resumes the previous field with the cursor where it was left, 2 resumes it with the
// cursor at col, anything else starts afresh. On return text holds the field's
// characters, length the count up to the last non-blank one, mode the ending key code.
// numericOnly / upperCase are 1 to filter; attributes are bytes.
void editLine(std::string& text, int16_t& length, int16_t& mode, int16_t numericOnly,
              int16_t upperCase, int16_t exitAttr, int16_t editAttr, int16_t row,
              int16_t col);

}  // namespace console
