// Text between the directory's code page 437 and the UTF-8 of the exchange files, with
// the counts an import reports: nothing that cannot be stored goes without a count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvalin {

struct TextCounts {
  int32_t transliterated = 0;  // characters stored as their likeness, or dropped accents
  int32_t unlike = 0;          // of those, characters with no likeness, stored as "?"
};

// UTF-8 to code page 437. A character the code page lacks becomes its likeness (ł l,
// “ ” ", – -, Œ OE) or "?", counted once; a combining accent is dropped and counted.
// Control characters become blanks. A byte that does not begin valid UTF-8 is read as
// Windows-1252 (the code of most older exports), so nothing is lost to a wrong guess.
std::string utf8ToCp437(std::string_view text, TextCounts& counts);
// The same, appended to `out`, so a field converts in a buffer kept from one to the next.
void appendUtf8ToCp437(std::string& out, std::string_view text, TextCounts& counts);
// The same, into a record's field of `width` bytes: the text without its trailing blanks,
// cut to the width and padded with blanks. Returns that text's length before the cut
// (more than `width` when cut). Every character counts, those past the cut too.
size_t utf8ToCp437Field(char* field, size_t width, std::string_view text, TextCounts& counts);

// The same for a text file read in (a memo written elsewhere): UTF-8 where the bytes are
// UTF-8, and the PC's own character set (code page 437) where they are not.
std::string textFileToCp437(std::string_view text, TextCounts& counts);

// ISO 8859-1 or Windows-1252 text, as a vCard 2.1 CHARSET may declare it, to UTF-8,
// into `out` (its room kept).
void windows1252ToUtf8Into(std::string& out, std::string_view text);

// Without the blanks at its end: a fixed-width field's padding.
std::string_view trimPadding(std::string_view field);
// Without blanks, tabs and line ends at either end.
std::string_view trimBlanks(std::string_view text);

// A code page 437 character in small letters (A-Z, and the accented capitals the code
// page pairs with small ones: Ç ü é ä å Æ ö Ñ ...).
char foldCase(char c);

// Code page 437 text as a person compares it in a search: small letters without their
// accents ("Müller" muller, "Straße" strasse, "Æ" ae).
std::string searchFolded(std::string_view text);
// The same, appended to `out`.
void appendSearchFolded(std::string& out, std::string_view text);

// `text` is `upper` with its ASCII letters in any case ("Work" is "WORK"; nothing is
// "prefix"): a test made without a new string, for texts read a line at a time.
bool equalsNoCase(std::string_view text, std::string_view upper);

// ASCII letters in capitals, or in small letters; other bytes as they are.
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);

}  // namespace corvalin
