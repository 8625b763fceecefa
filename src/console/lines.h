// Moving lines between string arrays and flat text buffers (lines each followed by CR LF),
// as the editor keeps its texts. An array is addressed by a pointer to one element; "the
// n strings from e" are e[0] .. e[n-1]. Buffers are byte strings: the writing helpers
// write from offset 0 and lengthen a buffer that is too short (never shortening it); the
// reading helpers treat bytes past a buffer's end as absent.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Among the n strings ending at last (last[1-n] .. last[0]), the number (1..n) of the
// last non-empty one; 0 when all are empty.
int16_t lastNonEmpty(const std::string* last, int16_t n);
// e[0] goes to e[n]; e[1] .. e[n] move one place down.
void deleteRow(std::string* e, int16_t n);
// e[0] .. e[n-1] move one place up, extra takes e[0], and the old e[n] comes back in extra.
void insertRow(std::string* e, std::string& extra, int16_t n);
// For each of count strings, width characters from its 1-based position start (blanks
// past its end), one after another without separators.
void packRows(const std::string* e, int16_t count, int16_t start, int16_t width,
              std::string& buffer);
// Fills the fixed-length text from buffer offset (n-1) * text.size(); blanks past the end.
void getBufferRecord(std::string& text, int16_t n, const std::string& buffer);
// Fills the fixed-length text from the start of line n of a text buffer; n 0 leaves it.
void getTextLine(std::string& text, const std::string& buffer, int16_t n);
// Length of line n without its CR, scanning at most limit + 1 bytes; 0 for n 0.
int16_t textLineLength(const std::string& buffer, int32_t limit, int16_t n);
int32_t textByteSize(const std::string* e, int16_t n);  // sum of lengths + 2n
void joinLines(const std::string* e, std::string& buffer, int16_t n);
// Fills each of the n fixed-length strings with the next bytes, skipping CR LF after each.
void splitLines(std::string* e, const std::string& buffer, int16_t n);

constexpr int kEditorHelpLines = 34;
constexpr int kEditorHelpWidth = 57;
// The editor's help pages: 34 lines of 57 characters, 1938 bytes.
void copyEditorHelp(std::string& buffer);

}  // namespace console
