#include "console/text.h"

#include <gtest/gtest.h>

namespace {

using namespace console;

// Built by count because a "\0" literal would convert to an empty string.
const std::string kNul(1, '\0');

TEST(Text, MeasuresAndTrims) {
  EXPECT_EQ(textLength("abc"), 3);
  EXPECT_EQ(charCode(""), -1);
  EXPECT_EQ(charCode("\xe9x"), 0xe9);  // bytes above 127 are not negative codes
  EXPECT_EQ(isBlank(""), -1);
  EXPECT_EQ(isBlank("  " + kNul + " "), -1);
  EXPECT_EQ(isBlank("  x"), 0);
  EXPECT_EQ(countLeadingBlanks(" " + kNul + " ab "), 3);
  EXPECT_EQ(countLeadingBlanks("   "), 3);
  EXPECT_EQ(trimRight(" a b " + kNul + "  "), " a b");
  EXPECT_EQ(trimRight("   "), "");
}

TEST(Text, StripsBlanksOutsideQuotes) {
  struct Case {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"A = \"x y\" + 1", "A=\"x y\"+1"},
      {"  ", ""},
      {"\"a b\" c \"d e", "\"a b\"c\"d e"},  // an open quote protects to the end
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    stripBlanks(text);
    EXPECT_EQ(text, c.stripped);
  }
}

TEST(Text, CapitalizesWordStarts) {
  std::string text = "john o'neil  smith-jones 2nd x";
  capitalizeWords(text);
  EXPECT_EQ(text, "John O'neil  Smith-jones 2nd X");
}

// Matches do not overlap, so "aaaa" holds "aa" twice. The first argument of findLast is the last
// position where a match may start, and -1 sets no limit: from 4 the "bc" at 5 is out of reach and
// the one at 2 is found.
TEST(Text, SearchesWithWildcards) {
  EXPECT_EQ(countMatches("aaaa", "aa"), 2);
  EXPECT_EQ(countMatches("aaa", "aa"), 1);
  EXPECT_EQ(countMatches("abcabc", "?b"), 2);
  EXPECT_EQ(countMatches("abc", ""), 0);
  EXPECT_EQ(countMatches("ab", "abc"), 0);

  EXPECT_EQ(findLast(-1, "abcabc", "bc"), 5);
  EXPECT_EQ(findLast(4, "abcabc", "bc"), 2);
  EXPECT_EQ(findLast(5, "abcabc", "bc"), 5);
  EXPECT_EQ(findLast(1, "abcabc", "bc"), 0);
  EXPECT_EQ(findLast(99, "abcabc", "?c"), 5);
  EXPECT_EQ(findLast(-1, "ab", "abc"), 0);
  EXPECT_EQ(findLast(-1, "abc", "x"), 0);
}

TEST(Text, FindsTheBalancingParenthesis) {
  EXPECT_EQ(matchParen("(a+(b))*c"), 7);
  EXPECT_EQ(matchParen("a)b"), 0);
  EXPECT_EQ(matchParen("(a"), 0);
  EXPECT_EQ(matchParen("(a)(b)"), 3);
}

TEST(Integers, MinMaxClamp) {
  EXPECT_EQ(minInt(-3, 2), -3);
  EXPECT_EQ(maxInt(-3, 2), 2);
  EXPECT_EQ(clampInt(5, 1, 10), 5);
  EXPECT_EQ(clampInt(-5, 1, 10), 1);
  EXPECT_EQ(clampInt(50, 1, 10), 10);
}

// With -1 the pointers name the last bytes and the copy runs backwards; with 0 they name the first
// bytes and it runs forwards. Copying "abcdef" two places up from the front would overwrite "c"
// and "d" before they were read.
TEST(CopyMemory, MovesOverlappingAreasIntact) {
  char up[] = "abcdef__";
  copyMemory(up + 5, up + 7, 6, -1);  // last bytes, towards higher addresses
  EXPECT_EQ(std::string(up, 8), "ababcdef");
  char down[] = "__abcdef";
  copyMemory(down + 2, down, 6, 0);
  EXPECT_EQ(std::string(down, 8), "abcdefef");
}

// Names echoed in messages: nothing in them reaches the terminal as a command.
TEST(Text, PrintableTextEscapesControlsAndBytesThatAreNoUtf8) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"plain name.vcf", "plain name.vcf"},
      {"M\xc3\xbcller \xe2\x80\x94 \xf0\x9f\x93\x9e",  // ü, a dash and a telephone
       "M\xc3\xbcller \xe2\x80\x94 \xf0\x9f\x93\x9e"},
      {"a\x1b[2Jb\x07", "a\\x1b[2Jb\\x07"},         // ESC, BEL
      {"\x9b" "31m", "\\x9b31m"},                    // the one-byte CSI
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},           // the same as a UTF-8 character
      {"\xc2\xa0", "\xc2\xa0"},                       // the first character past C1
      {"tab\there\nnew\x7f", "tab\\x09here\\x0anew\\x7f"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"\xe2\x82", "\\xe2\\x82"},                     // cut short at the end
      {"\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xff", // overlong, surrogate, past U+10FFFF
       "\\xc0\\x80\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
}

}  // namespace
