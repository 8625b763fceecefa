/*
 * Converts text between code page 437 bytes, Unicode characters and UTF-8. One 256-entry table
 * gives the character of a byte, and a sorted copy of it, built at the first lookup that needs it,
 * gives the byte of a character by binary search. For characters the code page lacks, a second set
 * of tables offers a short plain spelling. Incoming UTF-8 is decoded one character at a time, with
 * the caller's position moving only past a well-formed sequence.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace vpc {
namespace {

// Indexed by the byte itself, so the order is fixed. Bytes 1 to 31 and 127 stand here for their
// screen pictures, not for control codes.
constexpr char32_t kTable[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

using Entry = std::pair<char32_t, uint8_t>;

// Sorted (character, byte) pairs for the reverse lookup. Byte 0 and byte 32 both show a
// blank; the blank maps back to 32.
std::array<Entry, 255> buildReverse() {
  // Starting at byte 1 keeps U+0020 in the list once, under 32, and fills the 255 slots exactly.
  std::array<Entry, 255> r{};
  for (int b = 1; b < 256; ++b) r[b - 1] = {kTable[b], static_cast<uint8_t>(b)};
  std::sort(r.begin(), r.end());
  return r;
}

const std::array<Entry, 255>& reverse() {
  static const std::array<Entry, 255> r = buildReverse();
  return r;
}

// Likenesses of U+00C0-U+00FF (consulted only for letters code page 437 lacks) and of
// U+0100-U+017F, Latin Extended-A, one blank-separated entry per character.
constexpr std::string_view kLatin1Letters =
    "A A A A A A AE C E E E E I I I I D N O O O O O x O U U U U Y Th ss "
    "a a a a a a ae c e e e e i i i i d n o o o o o / o u u u u y th y";
// Position alone ties an entry to its character, so there must be exactly 128: one dropped or
// added would shift the likenesses after it. U+0141 is entry 65, "L".
constexpr std::string_view kExtendedA =
    "A a A a A a C c C c C c C c D d D d E e E e E e E e E e G g G g G g G g H h H h "
    "I i I i I i I i I i IJ ij J j K k k L l L l L l L l L l N n N n N n n N n "
    "O o O o O o OE oe R r R r R r S s S s S s S s T t T t T t "
    "U u U u U u U u U u U u W w Y y Y Z z Z z Z z s";

std::vector<std::string_view> entries(std::string_view table) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < table.size();) {
    // After the last entry find gives npos, which min turns into the table's size; end + 1 then
    // ends the loop.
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

}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return kTable[code]; }

int unicodeToCp437(char32_t c) {
  // Printable ASCII and U+007F map to themselves without a search. Lower control characters go on
  // to the lookup and give -1, as the table holds none.
  if (c < 0x80 && c >= 0x20) return static_cast<int>(c);
  const auto& r = reverse();
  // Byte 0 sorts before any byte listed for c, so the search lands on c's own entry if there is
  // one: U+00E9 finds 130.
  auto it = std::lower_bound(r.begin(), r.end(), Entry{c, 0});
  return (it != r.end() && it->first == c) ? it->second : -1;
}

// Narrower than unicodeToCp437: refuses characters whose byte is also a control code, so U+263A
// (byte 1) and U+2302 (byte 127) give -1, as does the no-break space, which would be byte 255.
int storableCp437(char32_t c) {
  const int code = c == 0xA0 ? -1 : unicodeToCp437(c);
  return code >= 0x20 && code != 0x7F ? code : -1;
}

// An empty result means the character is to vanish, while "?" means no likeness is known. Plain
// ASCII also ends at "?", so callers look for an exact byte first.
std::string_view cp437Likeness(char32_t c) {
  static const std::vector<std::string_view> latin1 = entries(kLatin1Letters);
  static const std::vector<std::string_view> extendedA = entries(kExtendedA);
  if (c >= 0xC0 && c <= 0xFF) return latin1[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) return extendedA[c - 0x100];
  if (c >= 0x300 && c <= 0x36F) return "";  // a combining accent
  // The binary search relies on kSigns staying in ascending order.
  const auto it = std::lower_bound(std::begin(kSigns), std::end(kSigns), c,
                                   [](const auto& e, char32_t v) { return e.first < v; });
  if (it != std::end(kSigns) && it->first == c) return it->second;
  return "?";
}

// Writes one to three bytes, enough for the table's characters, which lie below 0x10000. U+00E9
// becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The caller must ensure that at lies inside the text. On false both at and c are unchanged, so
// the caller has to step past the bad byte itself or it would loop.
bool nextUtf8(std::string_view text, std::size_t& at, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(at);
  if (b < 0x80) {
    c = b;
    ++at;
    return true;
  }
  // Zero marks a byte that cannot begin a sequence: a continuation byte, C0 or C1 (only overlong
  // forms), or F5 and up (beyond U+10FFFF).
  const int length = b >= 0xF5 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (length == 0 || at + std::size_t(length) > text.size()) return false;
  // The shift leaves the lead byte's payload bits. For C3 A9 the mask is 1F, giving 3, and the
  // loop makes 3 * 64 + 0x29 = 0xE9.
  char32_t v = b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(at + std::size_t(k)) & 0xC0) != 0x80) return false;
    v = (v << 6) | (byte(at + std::size_t(k)) & 0x3F);
  }
  // Refuses longer spellings of small values, such as E0 80 80, along with surrogates and values
  // past U+10FFFF.
  const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  c = v;
  at += std::size_t(length);
  return true;
}

// Control bytes come out as their pictures: a line feed (10) becomes U+25D9.
std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) appendUtf8(out, kTable[b]);
  return out;
}

// Bytes below 32 pass unchanged here, so line breaks and tabs survive; the rest convert as in
// cp437ToUtf8.
std::string cp437TextToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x20)
      out.push_back(char(b));
    else
      appendUtf8(out, kTable[b]);
  }
  return out;
}

}  // namespace vpc
