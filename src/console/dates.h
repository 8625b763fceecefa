// The program's day-number calendar: day 1 is 01-01-1980, every year divisible by 4 is a
// leap year (1900 too), and the representable range is day -29219 (01-01-1900) to day
// 31368 (11-17-2065). Invalid dates read as -32768.
#pragma once

#include <cstdint>
#include <string>

namespace console {

constexpr int16_t kInvalidDay = -32768;
constexpr int16_t kFirstDay = -29219;
constexpr int16_t kLastDay = 31368;

int16_t dayNumber(const std::string& text);     // MM-DD-YYYY (separators optional)
int16_t dayNumberDMY(const std::string& text);  // DD-MM-YYYY, 1-10 characters
std::string dateString(int16_t day);            // MM-DD-YYYY, ten '%' outside the range
std::string dateStringDMY(int16_t day);         // DD-MM-YYYY

}  // namespace console
