/*
 * Measures, trims, searches and rewrites byte strings, holding no state between calls. Blank tests
 * and trimming share blankChar, which takes NUL for a blank, while stripBlanks drops spaces alone.
 * countMatches and findLast both lean on matchesAt for '?' patterns and must keep the whole
 * pattern inside the text before calling it. printableText walks its input by the lengths
 * printableLength returns, and a length of 0 sends one byte to the hex escape.
 */
#include "console/text.h"

#include <algorithm>
#include <cstring>

namespace console {

namespace {

bool blankChar(char c) { return c == ' ' || c == '\0'; }

// Does pattern ('?' matching anything) stand in text at 0-based position at?
bool matchesAt(const std::string& text, std::size_t at, const std::string& pattern) {
  // No bounds check is made here: the caller ensures that at + pattern.size() does not exceed
  // text.size().
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != text[at + i]) return false;
  }
  return true;
}

// The length of the printable UTF-8 character at `at`; 0 for a control character or a
// byte that begins no well-formed sequence.
std::size_t printableLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t tail = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    tail = 1;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    tail = 2;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    tail = 3;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its tail is read: with E2 82 as
  // the last bytes, 2 remain and tail is 2, so the result is 0.
  if (text.size() - at <= tail) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k <= tail; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return tail + 1;
}

}  // namespace

int16_t textLength(const std::string& text) { return static_cast<int16_t>(text.size()); }

int16_t charCode(const std::string& text) {
  return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
}

int16_t isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), blankChar) ? -1 : 0;
}

int16_t countLeadingBlanks(const std::string& text) {
  auto first = std::find_if_not(text.begin(), text.end(), blankChar);
  return static_cast<int16_t>(first - text.begin());
}

std::string trimRight(const std::string& text) {
  auto last = std::find_if_not(text.rbegin(), text.rend(), blankChar);
  return std::string(text.begin(), last.base());
}

void stripBlanks(std::string& text) {
  bool quoted = false;
  // Kept characters are written back into the same string. out never passes the reading position,
  // so no character is overwritten before it is read. After a quote without a partner the
  // remaining spaces stay.
  std::size_t out = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    text[out++] = c;
  }
  text.resize(out);
}

void capitalizeWords(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool wordStart = i == 0 || text[i - 1] == ' ';
    if (wordStart && text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
  }
}

int16_t countMatches(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return 0;
  int16_t count = 0;
  std::size_t at = 0;
  while (at + pattern.size() <= text.size()) {
    if (matchesAt(text, at, pattern)) {
      ++count;
      // Matches do not overlap: "aa" counts twice in "aaaa", not three times.
      at += pattern.size();
    } else {
      ++at;
    }
  }
  return count;
}

int16_t findLast(int16_t start, const std::string& text, const std::string& pattern) {
  if (pattern.empty() || pattern.size() > text.size() || start == 0) return 0;
  std::size_t lastStart = text.size() - pattern.size();  // 0-based
  if (start > 0) lastStart = std::min<std::size_t>(lastStart, static_cast<std::size_t>(start - 1));
  // Testing before the decrement lets the unsigned index reach 0 and stop. For "abcabc", "bc" and
  // start 4, lastStart is min(4, 3) = 3 and the match at index 1 returns 2; start -1 begins at
  // index 4 and returns 5.
  for (std::size_t at = lastStart + 1; at-- > 0;) {
    if (matchesAt(text, at, pattern)) return static_cast<int16_t>(at + 1);
  }
  return 0;
}

int16_t matchParen(const std::string& text) {
  int opens = 0, closes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++opens;
    // In "(a(b))" the first ")" makes 1 against 2; the second makes 2 against 2, so 6 is returned.
    if (text[i] == ')' && ++closes == opens) return static_cast<int16_t>(i + 1);
  }
  return 0;
}

std::string printableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = printableLength(text, at); length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    // One byte is escaped, then decoding resumes at the next, so a good character right after a
    // bad byte is kept.
    const auto byte = static_cast<unsigned char>(text[at++]);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

int16_t minInt(int16_t a, int16_t b) { return std::min(a, b); }
int16_t maxInt(int16_t a, int16_t b) { return std::max(a, b); }

int16_t clampInt(int16_t value, int16_t low, int16_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

void copyMemory(const void* source, void* target, std::size_t count, int16_t backwards) {
  if (count == 0) return;
  const char* from = static_cast<const char*>(source);
  char* to = static_cast<char*>(target);
  if (backwards != 0) {
    // With count 4 both pointers step back 3, to the first bytes of their areas. The early return
    // for 0 matters here, as count - 1 would wrap.
    from -= count - 1;
    to -= count - 1;
  }
  std::memmove(to, from, count);
}

}  // namespace console
