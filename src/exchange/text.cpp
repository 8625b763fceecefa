#include "exchange/text.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace corvalin {
namespace {

// The characters 80h-9Fh of Windows-1252; 0 where it has none.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 character at `at` (moved past it); a byte that starts no valid
// sequence is taken alone as Windows-1252.
char32_t nextCharacter(std::string_view s, size_t& at) {
  char32_t c = 0;
  if (vpc::nextUtf8(s, at, c)) return c;
  const unsigned char b = static_cast<unsigned char>(s[at++]);
  if (b >= 0x80 && b < 0xA0) return kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : b;
  return b;
}

// What a byte that begins no UTF-8 character stands for.
enum class Stray { Windows1252, Cp437 };

// Into a string, growing it.
struct AppendTo {
  std::string& out;
  void put(char c) { out.push_back(c); }
  void put(std::string_view text) { out.append(text); }
};

// Into a fixed-width field: what passes its width is only measured, and `kept` is the
// length without the trailing blanks.
struct FieldOf {
  char* field;
  size_t width;
  size_t size = 0, kept = 0;
  void put(char c) {
    if (size < width) field[size] = c;
    if (c != ' ') kept = size + 1;
    ++size;
  }
  void put(std::string_view text) {
    if (size < width) text.substr(0, width - size).copy(field + size, width - size);
    const size_t last = text.find_last_not_of(' ');
    if (last != std::string_view::npos) kept = size + last + 1;
    size += text.size();
  }
};

// Where the printable ASCII from `at` ends, looked at eight bytes at a time.
size_t plainEnd(std::string_view text, size_t at) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + at, 8);
    // A high bit in any byte: one of 80h-FFh, one below 20h (its borrow), or 7Fh (its carry).
    if ((w | (w - 0x20 * kOnes) | (w + kOnes)) & kHighs) break;
  }
  while (at < text.size() && text[at] >= 0x20 && text[at] < 0x7F) ++at;
  return at;
}

template <typename Out>
void toCp437(std::string_view text, TextCounts& counts, Stray stray, Out& out) {
  for (size_t at = 0; at < text.size();) {
    // Printable ASCII, most of any text, is the same in the code page.
    const size_t plain = plainEnd(text, at);
    if (plain > at) {
      out.put(text.substr(at, plain - at));
      at = plain;
      continue;
    }
    char32_t c = 0;
    if (stray == Stray::Cp437 && !vpc::nextUtf8(text, at, c)) {
      out.put(text[at++]);  // 80h-FFh: a letter or sign of the code page
      continue;
    }
    if (stray == Stray::Windows1252) c = nextCharacter(text, at);
    if (c == '\r' && text.substr(at, 1) == "\n") continue;  // one line end, one blank
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out.put(' ');
      continue;
    }
    const int code = vpc::storableCp437(c);
    if (code >= 0) {
      out.put(static_cast<char>(code));
      continue;
    }
    const std::string_view like = vpc::cp437Likeness(c);
    ++counts.transliterated;
    if (like == "?") ++counts.unlike;
    out.put(like);
  }
}

}  // namespace

std::string utf8ToCp437(std::string_view text, TextCounts& counts) {
  std::string out;
  out.reserve(text.size());
  appendUtf8ToCp437(out, text, counts);
  return out;
}

void appendUtf8ToCp437(std::string& out, std::string_view text, TextCounts& counts) {
  AppendTo to{out};
  toCp437(text, counts, Stray::Windows1252, to);
}

size_t utf8ToCp437Field(char* field, size_t width, std::string_view text, TextCounts& counts) {
  FieldOf to{field, width};
  toCp437(text, counts, Stray::Windows1252, to);
  for (size_t k = std::min(to.kept, width); k < width; ++k) field[k] = ' ';
  return to.kept;
}

std::string textFileToCp437(std::string_view text, TextCounts& counts) {
  std::string out;
  out.reserve(text.size());
  AppendTo to{out};
  toCp437(text, counts, Stray::Cp437, to);
  return out;
}

void windows1252ToUtf8Into(std::string& out, std::string_view text) {
  out.clear();
  out.reserve(text.size());
  for (unsigned char b : text) {
    const char32_t c = b >= 0x80 && b < 0xA0 && kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : b;
    vpc::appendUtf8(out, c);
  }
}

std::string_view trimPadding(std::string_view field) {
  // Eight blanks at a time: most of a field is its padding.
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  size_t end = field.size();
  for (uint64_t word; end >= 8 && (std::memcpy(&word, field.data() + end - 8, 8), word == kBlanks);) end -= 8;
  while (end > 0 && field[end - 1] == ' ') --end;
  return field.substr(0, end);
}

std::string_view trimBlanks(std::string_view text) {
  // A test a byte, not the library's search for each byte in the set.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t first = 0, end = text.size();
  while (first < end && blank(text[first])) ++first;
  while (end > first && blank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

char foldCase(char c) {
  // Capital and small forms of the accented letters, both in code page 437.
  static constexpr unsigned char kPairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82},
                                                {0x8E, 0x84}, {0x8F, 0x86}, {0x92, 0x91},
                                                {0x99, 0x94}, {0xA5, 0xA4}};
  if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
  for (const auto& pair : kPairs)
    if (static_cast<unsigned char>(c) == pair[0]) return static_cast<char>(pair[1]);
  return c;
}

void appendSearchFolded(std::string& out, std::string_view text) {
  // The letters of code page 437 from 80h to A5h, and ß at E1h, without their accents.
  static constexpr std::string_view kPlain[] = {
      "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a",   // 80h
      "e", "ae", "ae", "o", "o", "o", "u", "u", "y", "o", "u", "", "", "", "", "",    // 90h
      "a", "i", "o", "u", "n", "n"};                                                   // A0h
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    else if (b < 0x80 + std::size(kPlain) && !kPlain[b - 0x80].empty()) out += kPlain[b - 0x80];
    else if (b == 0xE1) out += "ss";
    else out.push_back(foldCase(c));
  }
}

std::string searchFolded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendSearchFolded(out, text);
  return out;
}

bool equalsNoCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k] >= 'a' && text[k] <= 'z' ? char(text[k] - 'a' + 'A') : text[k];
    if (c != upper[k]) return false;
  }
  return true;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace corvalin
