// Small text helpers shared by the forms engine, the evaluator and the editor. Texts are
// code page 437 byte strings; positions are 1-based; truths are -1/0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

int16_t textLength(const std::string& text);
int16_t charCode(const std::string& text);          // first byte 0-255, -1 when empty
int16_t isBlank(const std::string& text);           // only spaces and NULs (or empty)
int16_t countLeadingBlanks(const std::string& text);
std::string trimRight(const std::string& text);     // without trailing spaces and NULs
void stripBlanks(std::string& text);      // removes spaces outside double quotes
void capitalizeWords(std::string& text);  // a-z at the start or after a space to A-Z
// '?' in a pattern matches any character.
int16_t countMatches(const std::string& text, const std::string& pattern);
// Rightmost match beginning at or before start (-1: anywhere); 0 when none.
int16_t findLast(int16_t start, const std::string& text, const std::string& pattern);
int16_t matchParen(const std::string& text);  // the ")" that balances the "(" so far

// A name as the user gave it (a file, a folder, an option), for a message on a terminal:
// control characters (C0, DEL and C1) and bytes that are no UTF-8 become \xHH, so a name
// cannot send the terminal a command; everything else is kept as it is.
std::string printableText(std::string_view text);

int16_t minInt(int16_t a, int16_t b);
int16_t maxInt(int16_t a, int16_t b);
int16_t clampInt(int16_t value, int16_t low, int16_t high);

// Moves count bytes. With backwards not 0 both pointers address the last bytes of their
// areas. Either way the move is safe for overlapping areas: there is no segment memory to
// imitate, so the bytes arrive as they were before the move.
void copyMemory(const void* source, void* target, std::size_t count, int16_t backwards);

}  // namespace console
