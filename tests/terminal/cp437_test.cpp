/*
 * Checks the conversions between code page 437 bytes, Unicode characters and UTF-8 text, in both
 * directions. Tables give hand-picked characters and their expected results, and two loops sweep
 * whole ranges for rules that must hold throughout. A result of -1 means that the character has no
 * byte to give.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsIncludingTheControlRange) {
  struct { uint8_t code; char32_t glyph; } table[] = {
      {0, U' '},    {1, U'☺'},  {4, U'♦'},  {8, U'◘'},  {13, U'♪'}, {24, U'↑'},  {26, U'→'},
      {27, U'←'},  {65, U'A'},  {127, U'⌂'}, {130, U'é'}, {176, U'░'}, {186, U'║'}, {196, U'─'},
      {201, U'╔'}, {219, U'█'}, {224, U'α'}, {240, U'≡'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (auto [code, glyph] : table) EXPECT_EQ(vpc::cp437ToUnicode(code), glyph) << int(code);
}

TEST(Cp437, EveryByteRoundTrips) {
  // Byte 0 is left out because it shows as a space, as byte 32 does, and a space converts back to
  // 32.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(vpc::unicodeToCp437(vpc::cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(vpc::unicodeToCp437(U' '), 32);
  EXPECT_EQ(vpc::unicodeToCp437(U'€'), -1);
  EXPECT_EQ(vpc::unicodeToCp437(U'\x01'), -1) << "a control character is no glyph";
}

// Typing and import store a character the same way: its byte when that is text, else
// its likeness, which is plain ASCII (the keyboard types it as keys).
TEST(Cp437, StorableByteOrAnAsciiLikeness) {
  struct { char32_t c; int code; std::string_view like; } table[] = {
      {U'A', 65, ""},        {U'é', 130, ""},     {U'░', 176, ""},    {U'☺', -1, "?"},
      {U'⌂', -1, "?"},      {U'\u00A0', -1, " "}, {U'Ł', -1, "L"},    {U'€', -1, "EUR"},
      {U'Œ', -1, "OE"},     {U'\u0301', -1, ""},  {U'\U0001F600', -1, "?"},
  };
  for (const auto& t : table) {
    EXPECT_EQ(vpc::storableCp437(t.c), t.code) << uint32_t(t.c);
    // The likeness counts only where no byte can be stored; the empty texts beside real codes are
    // never compared.
    if (t.code < 0) {
      EXPECT_EQ(vpc::cp437Likeness(t.c), t.like) << uint32_t(t.c);
    }
  }
  for (char32_t c = 0x80; c < 0x3000; ++c) {
    if (vpc::storableCp437(c) >= 0) continue;
    for (char ch : vpc::cp437Likeness(c))
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << std::hex << uint32_t(c);
  }
}

TEST(Cp437, Utf8Text) {
  EXPECT_EQ(vpc::cp437ToUtf8("\xc9\xcd\xbb A\x01"), "╔═╗ A☺");
}

TEST(Cp437, ReadsOneUtf8CharacterOrNothing) {
  struct { std::string_view text; bool read; char32_t c; std::size_t at; } table[] = {
      {"A", true, U'A', 1},           {"é!", true, U'é', 2},
      {"═x", true, U'═', 3},          {"\xf0\x9f\x98\x80", true, U'\U0001F600', 4},
      {"\x80", false, 0, 0},          {"\xc0\x80", false, 0, 0},  // stray, overlong
      {"\xe2\x95", false, 0, 0},      {"\xed\xa0\x80", false, 0, 0},  // cut off, surrogate
      {"\xc3" "A", false, 0, 0},        {"\xf5\x80\x80\x80", false, 0, 0},
  };
  for (const auto& t : table) {
    std::size_t at = 0;
    char32_t c = 0;
    EXPECT_EQ(vpc::nextUtf8(t.text, at, c), t.read) << t.text;
    // The position moves on by the character's length in bytes, 1 to 4 here, and stays at 0 when
    // nothing valid is read.
    EXPECT_EQ(at, t.at) << t.text;
    if (t.read) {
      EXPECT_EQ(c, t.c) << t.text;
    }
  }
}

}  // namespace
