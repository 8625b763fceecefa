/*
 * Checks the conversion between date texts and 16-bit day numbers, where day 1 is 01-01-1980 and
 * earlier dates are zero or negative. Fixed pairs pin each direction, then a loop sends the whole
 * range through both in month-first and day-first order. Texts that cannot be read give
 * kInvalidDay, and numbers out of range give ten percent signs.
 */
#include "console/dates.h"

#include <gtest/gtest.h>

namespace {

using console::dateString;
using console::dateStringDMY;
using console::dayNumber;
using console::dayNumberDMY;
using console::kInvalidDay;

// Two-digit years belong to the 1900s, so "12-31-99" is 7305 and the next day needs "01-01-2000".
// Separators may differ or be left out, but the year must have two or four digits. 1900 has a
// February 29 in this count, day -29160.
TEST(DayNumber, ReadsDateTexts) {
  struct Case {
    const char* text;
    int16_t day;
  } cases[] = {
      {"01-01-80", 1},         {"01/01/1980", 1},       {"12-31-79", 0},
      {"01-01-00", -29219},    {"02-29-00", -29160},    {"12-31-99", 7305},
      {"01-01-2000", 7306},    {"11-17-2065", 31368},   {"010180", 1},
      {"03-01-1980", 61},      {"03-01-1981", 426},     {"02-31-90", 3715},
      {"03-00-1990", 3712},    {"01.01.80", 1},         {"-01-01-80", 1},
      {"13-01-80", kInvalidDay}, {"00-01-80", kInvalidDay}, {"01-32-80", kInvalidDay},
      {"", kInvalidDay},       {"01-01-8", kInvalidDay}, {"01-01-198", kInvalidDay},
      {"01-01-1899", kInvalidDay},
  };
  for (const Case& c : cases) EXPECT_EQ(dayNumber(c.text), c.day) << c.text;
}

TEST(DayNumber, DayZeroAndDayPastMonthEndFollowOnArithmetic) {
  EXPECT_EQ(dayNumber("02-31-90"), dayNumber("02-28-90") + 3);
  EXPECT_EQ(dayNumber("03-00-90"), dayNumber("02-28-90"));
}

TEST(DateString, WritesDateTexts) {
  EXPECT_EQ(dateString(1), "01-01-1980");
  EXPECT_EQ(dateString(0), "12-31-1979");
  EXPECT_EQ(dateString(7306), "01-01-2000");
  EXPECT_EQ(dateString(31368), "11-17-2065");
  EXPECT_EQ(dateString(-29219), "01-01-1900");
  EXPECT_EQ(dateString(-29160), "02-29-1900");
  EXPECT_EQ(dateString(61), "03-01-1980");
  EXPECT_EQ(dateString(31369), "%%%%%%%%%%");
  EXPECT_EQ(dateString(-29220), "%%%%%%%%%%");
  EXPECT_EQ(dateString(kInvalidDay), "%%%%%%%%%%");
}

// ASSERT ends the test at the first day that fails instead of reporting each later one.
TEST(DateString, RoundTripsOverTheWholeRange) {
  for (int n = console::kFirstDay; n <= console::kLastDay; ++n) {
    std::string text = dateString(static_cast<int16_t>(n));
    ASSERT_EQ(dayNumber(text), n) << text;
    ASSERT_EQ(dayNumberDMY(dateStringDMY(static_cast<int16_t>(n))), n) << text;
  }
}

TEST(DayFirst, ExchangesDayAndMonth) {
  EXPECT_EQ(dayNumberDMY("25-12-1990"), dayNumber("12-25-1990"));
  EXPECT_EQ(dayNumberDMY("251290"), dayNumber("122590"));
  EXPECT_EQ(dayNumberDMY(""), kInvalidDay);
  EXPECT_EQ(dayNumberDMY("25-12-1990 "), kInvalidDay);  // 11 characters
  EXPECT_EQ(dayNumberDMY("25"), kInvalidDay);
  EXPECT_EQ(dateStringDMY(1), "01-01-1980");
  // Day 7306 is 01-01-2000, and 359 days later in that leap year is December 25.
  EXPECT_EQ(dateStringDMY(7306 + 359), "25-12-2000");
  EXPECT_EQ(dateStringDMY(31369), "%%%%%%%%%%");
}

}  // namespace
