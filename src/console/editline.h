// The one-line text entry field.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Edits a field of text.size() cells at (row, col) of the active page. mode on entry:
// 1 resumes the previous field with the cursor where it was left, 2 resumes it with the
// cursor at col, anything else starts afresh. On return text holds the field's
// characters, length the count up to the last non-blank one, mode the ending key code.
// numericOnly / upperCase are 1 to filter; attributes are bytes.
void editLine(std::string& text, int16_t& length, int16_t& mode, int16_t numericOnly,
              int16_t upperCase, int16_t exitAttr, int16_t editAttr, int16_t row,
              int16_t col);

}  // namespace console
