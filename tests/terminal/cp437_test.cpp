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
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(vpc::unicodeToCp437(vpc::cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(vpc::unicodeToCp437(U' '), 32);
  EXPECT_EQ(vpc::unicodeToCp437(U'€'), -1);
  EXPECT_EQ(vpc::unicodeToCp437(U'\x01'), -1) << "a control character is no glyph";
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
    EXPECT_EQ(at, t.at) << t.text;
    if (t.read) {
      EXPECT_EQ(c, t.c) << t.text;
    }
  }
}

}  // namespace
