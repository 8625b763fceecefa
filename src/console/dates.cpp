#include "console/dates.h"

namespace console {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kDaysPerCycle = 4 * 365 + 1;  // four years, the first of them leap

int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
bool leapYear(int year) { return year % 4 == 0; }  // 1900 included, by design

// Reads one digit of a date text: one '/' or '-' may stand before it, then one '.'. The
// digit is not checked (its value is its code minus that of '0'). False at the text's end.
bool readDigit(const std::string& text, std::size_t& pos, int& digit) {
  if (pos < text.size() && (text[pos] == '/' || text[pos] == '-')) ++pos;
  if (pos < text.size() && text[pos] == '.') ++pos;
  if (pos >= text.size()) return false;
  digit = static_cast<unsigned char>(text[pos++]) - '0';
  return true;
}

bool readPair(const std::string& text, std::size_t& pos, int& value) {
  int high, low;
  if (!readDigit(text, pos, high) || !readDigit(text, pos, low)) return false;
  value = high * 10 + low;
  return true;
}

// Exchanges the first two characters with the two digits of the second field, which
// start after a separator when the third character is one.
std::string swapFirstFields(std::string text) {
  std::size_t second = (text.size() > 2 && static_cast<unsigned char>(text[2]) < '0') ? 3 : 2;
  if (text.size() >= second + 2) {
    std::swap(text[0], text[second]);
    std::swap(text[1], text[second + 1]);
  }
  return text;
}

}  // namespace

int16_t dayNumber(const std::string& text) {
  std::size_t pos = 0;
  int month, day, year;
  if (!readPair(text, pos, month) || !readPair(text, pos, day) || !readPair(text, pos, year))
    return kInvalidDay;
  year += 1900;
  if (pos < text.size()) {
    int lowYear;
    if (!readPair(text, pos, lowYear)) return kInvalidDay;
    year = (year - 1900) * 100 + lowYear;
    if (year < 1900) return kInvalidDay;
  }
  if (month < 1 || month > 12 || day > 31) return kInvalidDay;
  int years = year - 1980;
  int result = 365 * years + floorDiv(years + 3, 4) + kDaysBeforeMonth[month - 1] + day +
               ((leapYear(year) && month > 2) ? 1 : 0);
  // Dates far past the calendar's range do not fit a day number.
  if (result <= kInvalidDay || result > 32767) return kInvalidDay;
  return static_cast<int16_t>(result);
}

int16_t dayNumberDMY(const std::string& text) {
  if (text.empty() || text.size() > 10) return kInvalidDay;
  return dayNumber(swapFirstFields(text));
}

std::string dateString(int16_t dayNo) {
  if (dayNo < kFirstDay || dayNo > kLastDay) return std::string(10, '%');
  int offset = dayNo - 1;  // 0 is 01-01-1980
  int cycle = floorDiv(offset, kDaysPerCycle);
  int rest = offset - cycle * kDaysPerCycle;
  int yearInCycle = rest < 366 ? 0 : 1 + (rest - 366) / 365;
  int dayOfYear = rest < 366 ? rest : (rest - 366) % 365;
  int year = 1980 + 4 * cycle + yearInCycle;
  int month = 12;
  auto before = [&](int m) { return kDaysBeforeMonth[m - 1] + ((leapYear(year) && m > 2) ? 1 : 0); };
  while (before(month) > dayOfYear) --month;
  int day = dayOfYear - before(month) + 1;
  char out[11];
  out[0] = static_cast<char>('0' + month / 10);
  out[1] = static_cast<char>('0' + month % 10);
  out[2] = '-';
  out[3] = static_cast<char>('0' + day / 10);
  out[4] = static_cast<char>('0' + day % 10);
  out[5] = '-';
  for (int i = 9; i >= 6; --i, year /= 10) out[i] = static_cast<char>('0' + year % 10);
  out[10] = '\0';
  return std::string(out, 10);
}

std::string dateStringDMY(int16_t dayNo) { return swapFirstFields(dateString(dayNo)); }

}  // namespace console
