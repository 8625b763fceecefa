#include "exchange/text.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace corvalin {
namespace {

// The characters 80h-9Fh of Windows-1252; 0 where it has none.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Likenesses of U+00C0-U+00FF (consulted only for letters code page 437 lacks) and of
// U+0100-U+017F, Latin Extended-A, one blank-separated entry per character.
constexpr std::string_view kLatin1Letters =
    "A A A A A A AE C E E E E I I I I D N O O O O O x O U U U U Y Th ss "
    "a a a a a a ae c e e e e i i i i d n o o o o o / o u u u u y th y";
constexpr std::string_view kExtendedA =
    "A a A a A a C c C c C c C c D d D d E e E e E e E e E e G g G g G g G g H h H h "
    "I i I i I i I i I i IJ ij J j K k k L l L l L l L l L l N n N n N n n N n "
    "O o O o O o OE oe R r R r R r S s S s S s S s T t T t T t "
    "U u U u U u U u U u U u W w Y y Y Z z Z z Z z s";

std::vector<std::string_view> entries(std::string_view table) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < table.size();) {
    const size_t end = std::min(table.find(' ', at), table.size());
    out.push_back(table.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Punctuation and signs other producers use, sorted by character.
constexpr std::pair<char32_t, std::string_view> kSigns[] = {
    {0x00A0, " "},   {0x00A9, "(c)"}, {0x00AD, ""},    {0x00AE, "(R)"}, {0x02C6, "^"},
    {0x02DC, "~"},   {0x2002, " "},   {0x2003, " "},   {0x2009, " "},   {0x200B, ""},
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},
    {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2020, "+"},
    {0x2022, "*"},   {0x2026, "..."}, {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},
    {0x203A, ">"},   {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2212, "-"},   {0xFEFF, ""},
};

// The likeness of a character code page 437 lacks; "?" when there is none.
std::string_view likeness(char32_t c) {
  static const std::vector<std::string_view> latin1 = entries(kLatin1Letters);
  static const std::vector<std::string_view> extendedA = entries(kExtendedA);
  if (c >= 0xC0 && c <= 0xFF) return latin1[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) return extendedA[c - 0x100];
  if (c >= 0x300 && c <= 0x36F) return "";  // a combining accent
  const auto it = std::lower_bound(std::begin(kSigns), std::end(kSigns), c,
                                   [](const auto& e, char32_t v) { return e.first < v; });
  if (it != std::end(kSigns) && it->first == c) return it->second;
  return "?";
}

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

std::string toCp437(std::string_view text, TextCounts& counts, Stray stray) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t c = 0;
    if (stray == Stray::Cp437 && !vpc::nextUtf8(text, at, c)) {
      out.push_back(text[at++]);  // 80h-FFh: a letter or sign of the code page
      continue;
    }
    if (stray == Stray::Windows1252) c = nextCharacter(text, at);
    if (c == '\r' && text.substr(at, 1) == "\n") continue;  // one line end, one blank
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out.push_back(' ');
      continue;
    }
    const int code = c == 0xA0 ? -1 : vpc::unicodeToCp437(c);
    // The control-range glyphs (☺, §, ↑ ...) are no text to store: a byte under 32
    // would reach the printer and the modem as a control code.
    if (code >= 0x20 && code != 0x7F) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    const std::string_view like = likeness(c);
    ++counts.transliterated;
    if (like == "?") ++counts.unlike;
    out += like;
  }
  return out;
}

}  // namespace

std::string utf8ToCp437(std::string_view text, TextCounts& counts) {
  return toCp437(text, counts, Stray::Windows1252);
}

std::string textFileToCp437(std::string_view text, TextCounts& counts) {
  return toCp437(text, counts, Stray::Cp437);
}

std::string windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char b : text) {
    const char32_t c = b >= 0x80 && b < 0xA0 && kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : b;
    vpc::appendUtf8(out, c);
  }
  return out;
}

std::string_view trimPadding(std::string_view field) {
  const size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
}

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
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
