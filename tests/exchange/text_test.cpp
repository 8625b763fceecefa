// UTF-8 (or stray Windows-1252) to code page 437, with the counts an import reports.
#include <gtest/gtest.h>

#include "exchange/text.h"
#include "platform/cp437.h"

namespace {

TEST(ExchangeText, ToCodePage437WithLikenessesCounted) {
  struct Case {
    std::string in, out;
    int transliterated, unlike;
  } cases[] = {
      {"M\xC3\xBCller \xC3\x9F", "M\x81ller \xE1", 0, 0},              // ü ß in the code page
      {"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Lukasz Z\xA2lc", 4, 0},  // Ł Ż ó ł ć
      {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 x\xE2\x80\xA6", "\"q\" - x...", 4, 0},
      {"\xC5\x92uvre", "OEuvre", 1, 0},
      {"e\xCC\x81", "e", 1, 0},                // a combining accent is dropped, counted
      {"\xF0\x9F\x98\x80!", "?!", 1, 1},       // no likeness
      {"\xC2\xA7 \xE2\x98\xBA", "? ?", 2, 2},  // glyphs only the control range shows
      {"a\tb\r\nc\nd", "a b c d", 0, 0},
      {"\xE9t\xE9", "\x82t\x82", 0, 0},        // Latin-1 bytes, not UTF-8
      {"\x93hi\x94", "\"hi\"", 2, 0},          // Windows-1252 quotes
      {"\xE2\x82", "\x83'", 1, 0},              // a cut-off sequence: its bytes as 1252, â ‚
      {"\xED\xA0\x80", "\xA1 EUR", 2, 0},       // a surrogate is no UTF-8: í, no-break blank, €
  };
  for (const Case& c : cases) {
    corvalin::TextCounts counts;
    const std::string out = corvalin::utf8ToCp437(c.in, counts);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(counts.transliterated, c.transliterated) << c.in;
    EXPECT_EQ(counts.unlike, c.unlike) << c.in;
  }
}

// Straight into a record's field: the same text without its trailing blanks, cut to the
// width and padded, its length before the cut, and every character counted, those past
// the cut too.
TEST(ExchangeText, IntoAFieldTheSameTextCutAndPaddedWithTheSameCounts) {
  const std::string texts[] = {"M\xC3\xBCller  x ", "ab \xE2\x80\x9Cq\xE2\x80\x9D \xC5\x81", "\xF0\x9F\x98\x80 x\t\r\n",
                               "   ", "", "\xC5\x92uvre \xC5\x81\xC4\x87"};
  for (const std::string& text : texts) {
    corvalin::TextCounts whole;
    const std::string converted(corvalin::trimPadding(corvalin::utf8ToCp437(text, whole)));
    for (const size_t width : {0, 1, 2, 5, 12}) {
      std::string field(width, '#');
      corvalin::TextCounts counts;
      EXPECT_EQ(corvalin::utf8ToCp437Field(field.data(), width, text, counts), converted.size()) << text;
      std::string expected = converted.substr(0, width);
      expected.resize(width, ' ');
      EXPECT_EQ(field, expected) << text << " in " << width;
      EXPECT_EQ(counts.transliterated, whole.transliterated) << text << " in " << width;
      EXPECT_EQ(counts.unlike, whole.unlike) << text << " in " << width;
    }
  }
}

TEST(ExchangeText, EveryLatinLetterBecomesLettersOfItsOwn) {
  for (char32_t c = 0xC0; c < 0x180; ++c) {
    if (c == 0xD7 || c == 0xF7) continue;  // × ÷
    std::string utf8;
    vpc::appendUtf8(utf8, c);
    corvalin::TextCounts counts;
    const std::string out = corvalin::utf8ToCp437(utf8, counts);
    ASSERT_FALSE(out.empty()) << std::hex << uint32_t(c);
    EXPECT_EQ(counts.unlike, 0) << std::hex << uint32_t(c) << " became " << out;
    if (counts.transliterated) {
      for (char ch : out) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch))) << std::hex << uint32_t(c);
    }
  }
}

}  // namespace
