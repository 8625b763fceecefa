// Code page 437, the character set of the PC's text video memory, to and from Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vpc {

// The glyph the PC shows for a byte, control range included (1 is ☺, 24 is ↑).
// Byte 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t code);
// The code page 437 byte for a character, or -1 when the code page has none.
// Characters that only the control-range glyphs show (☺, ↑ ...) map to those bytes too.
int unicodeToCp437(char32_t c);

// Typed and imported text is stored through these two, so both keep the same letters.
// The byte that stores a character: its code page 437 byte when that is text, or -1 when
// the code page lacks it or has it only as a control-range glyph (which would reach the
// printer and the modem as a control code), or as the blank-looking 255.
int storableCp437(char32_t c);
// What stands for a character storableCp437 refuses, in ASCII: its likeness (ł l, “ ",
// – -, Œ OE, € EUR), nothing for a combining accent or a zero-width sign, or "?".
std::string_view cp437Likeness(char32_t c);

void appendUtf8(std::string& out, char32_t c);
// Reads one UTF-8 character of `text` at `at` into `c` and moves `at` past it; false, with
// nothing moved, when no valid character starts there (a stray or cut-off byte, an
// overlong form, a surrogate).
bool nextUtf8(std::string_view text, std::size_t& at, char32_t& c);
std::string cp437ToUtf8(std::string_view bytes);
// Text as printouts and saved memos carry it to other programs: each character as the
// UTF-8 of its glyph, except the control characters (CR, LF, form feed, tab ...), which
// act rather than show and pass unchanged.
std::string cp437TextToUtf8(std::string_view bytes);

}  // namespace vpc
