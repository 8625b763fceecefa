#include "console/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string_view>
#include <vector>

namespace console {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'D' || c == 'e' || c == 'd'; }

// Out-of-range texts only: from_chars cannot tell an overflow from an underflow, strtod can.
// The C locale keeps "." the decimal point whatever the program's locale says.
double readOutOfRange(const std::string& digits) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return strtod_l(digits.c_str(), nullptr, cLocale);
}

// What formatNumber reads from its picture.
struct Picture {
  int decimals = 0;
  bool point = false;
  bool grouping = false;
  bool dollar = false;
  bool plus = false;
  char fill = ' ';
  bool integerPositions = false;  // any position before the decimals
};

Picture readPicture(const std::string& picture) {
  Picture p;
  int commas = 0;
  bool afterPoint = false;
  for (char c : picture) {
    if (c == '.') p.point = afterPoint = true;
    else if (c == '#' && afterPoint) ++p.decimals;
    else if (c == ',') ++commas;
    else if (c == '$') p.dollar = true;
  }
  p.grouping = commas == 1;
  p.plus = !picture.empty() && picture[0] == '+';
  if (picture.find("**") != std::string::npos) p.fill = '*';
  p.integerPositions = picture.size() > static_cast<std::size_t>(p.decimals + (p.point ? 1 : 0));
  return p;
}

// A number text taken apart into its digits, the exponent already applied.
struct Digits {
  bool negative = false;
  std::string integer;   // no leading zeros
  std::string fraction;
};

Digits readNumber(const std::string& text) {
  const LeadingNumber scanned = scanLeadingNumber(text);
  Digits n{scanned.negative, std::string(scanned.integer), std::string(scanned.fraction)};
  long exponent = 0;
  const std::string_view e = scanned.exponent;
  for (std::size_t i = !e.empty() && isSign(e[0]) ? 1 : 0; i < e.size() && exponent < 10000; ++i)
    exponent = exponent * 10 + (e[i] - '0');
  if (!e.empty() && e[0] == '-') exponent = -exponent;
  // Moving the point: digits cross from one side to the other, zeros fill the gap.
  if (exponent > 0) {
    std::size_t moved = std::min<std::size_t>(exponent, n.fraction.size());
    n.integer += n.fraction.substr(0, moved);
    n.fraction.erase(0, moved);
    n.integer.append(exponent - moved, '0');
  } else if (exponent < 0) {
    std::size_t moved = std::min<std::size_t>(-exponent, n.integer.size());
    n.fraction.insert(0, n.integer.substr(n.integer.size() - moved));
    n.integer.erase(n.integer.size() - moved);
    n.fraction.insert(0, std::string(-exponent - moved, '0'));
  }
  n.integer.erase(0, n.integer.find_first_not_of('0'));
  return n;
}

// Adds 1 to the last digit, carrying; a carry past the first digit adds a leading 1.
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Rounds half up to d decimals, or pads with zeros.
void fixDecimals(Digits& n, int d) {
  std::size_t places = static_cast<std::size_t>(d);
  if (n.fraction.size() <= places) {
    n.fraction.append(places - n.fraction.size(), '0');
    return;
  }
  bool up = n.fraction[places] >= '5';
  std::string kept = n.integer + n.fraction.substr(0, places);
  if (up) increment(kept);
  n.integer = kept.substr(0, kept.size() - places);
  n.fraction = kept.substr(kept.size() - places);
}

std::string groupThousands(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Factorials as the correctly rounded doubles of the exact integers: the products are
// kept as decimal big numbers and converted once, so no rounding error accumulates.
std::array<double, 171> makeFactorials() {
  std::array<double, 171> table{};
  std::vector<uint32_t> limbs{1};  // base 1e9, least significant first
  table[0] = 1;
  for (int n = 1; n <= 170; ++n) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      uint64_t v = static_cast<uint64_t>(limb) * n + carry;
      limb = static_cast<uint32_t>(v % 1000000000);
      carry = v / 1000000000;
    }
    if (carry) limbs.push_back(static_cast<uint32_t>(carry));
    std::string text = std::to_string(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
      char part[16];
      std::snprintf(part, sizeof part, "%09u", static_cast<unsigned>(*it));
      text += part;
    }
    table[n] = std::strtod(text.c_str(), nullptr);
  }
  return table;
}

// Plain decimal notation holds magnitudes from 1E-5 up to (not including) 1E<digits>;
// past those the plain form would be mostly zeros, so the text turns to the exponent form
// "1.5E+15".
constexpr int kLowestPlainExponent = -5;

}  // namespace

LeadingNumber scanLeadingNumber(std::string_view text) {
  LeadingNumber n;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && isSign(text[i])) n.negative = text[i++] == '-';
  std::size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  n.integer = text.substr(start, i - start);
  if (i < text.size() && text[i] == '.') {
    start = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    n.fraction = text.substr(start, i - start);
  }
  if (n.hasDigits() && i < text.size() && isExponentLetter(text[i])) {
    start = i + 1;
    std::size_t j = start < text.size() && isSign(text[start]) ? start + 1 : start;
    const std::size_t digits = j;
    while (j < text.size() && isDigit(text[j])) ++j;
    if (j > digits) n.exponent = text.substr(start, j - start);
  }
  return n;
}

double leadingNumber(std::string_view text) {
  const LeadingNumber n = scanLeadingNumber(text);
  if (!n.hasDigits()) return 0.0;
  std::string digits(n.integer.empty() ? "0" : n.integer);
  if (!n.fraction.empty()) digits.append(".").append(n.fraction);
  if (!n.exponent.empty()) digits.append("e").append(n.exponent);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) value = readOutOfRange(digits);
  return n.negative ? -value : value;
}

std::string formatNumber(const std::string& picture, const std::string& number) {
  Picture p = readPicture(picture);
  Digits n = readNumber(number);
  fixDecimals(n, p.decimals);
  std::string out;
  if (n.negative) out += '-';
  else if (p.plus) out += '+';
  if (p.dollar) out += '$';
  std::string integer = n.integer;
  if (integer.empty() && p.integerPositions) integer = "0";
  out += p.grouping ? groupThousands(integer) : integer;
  if (p.point) out += '.';
  out += n.fraction;
  if (out.size() > picture.size()) {
    out.erase(0, out.size() - picture.size());
    if (!out.empty()) out[0] = '%';
    return out;
  }
  return std::string(picture.size() - out.size(), p.fill) + out;
}

double factorial(int16_t n) {
  static const std::array<double, 171> table = makeFactorials();
  if (n < 0 || n > 170) return -1;
  return table[n];
}

std::string numberText(double value, int significantDigits) {
  significantDigits = std::clamp(significantDigits, 1, 17);
  std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return sign + "INF";
  if (value == 0) return " 0";
  // "d.dddddddddddddde+XX": the rounded digits and the decimal exponent after rounding.
  // The evaluator writes one of these per operation, so it avoids printf's overhead.
  char buffer[40];
  auto scientific = [&](int precision) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                                   std::chars_format::scientific, precision).ptr;
    *end = '\0';
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
  };
  std::string_view text = scientific(significantDigits - 1);
  std::size_t e = text.find('e');
  int exponent = std::atoi(buffer + e + 1);
  // Next to the largest doubles the rounded digits would read back as infinity; there
  // the text keeps all 17 digits.
  if (exponent == 308 && std::isinf(std::strtod(buffer, nullptr))) {
    text = scientific(16);
    e = text.find('e');
  }
  std::string digits = std::string(text.substr(0, 1)).append(text.substr(2, e - 2));
  digits.erase(digits.find_last_not_of('0') + 1);

  if (exponent < kLowestPlainExponent || exponent >= significantDigits) {
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + mantissa + tail;
  }
  if (exponent < 0) return sign + "." + std::string(-exponent - 1, '0') + digits;
  std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integerDigits) return sign + digits + std::string(integerDigits - digits.size(), '0');
  return sign + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

}  // namespace console
