// Number texts: the numeric picture formatter of numeric form fields, the factorial table
// of the evaluator, and the free-format text of a number.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Formats a number text (sign character, digits, optional fraction and optional D/E
// exponent, as numberText writes it) by a picture of '+', "$$" or "**" (optionally "$"),
// then '#', ',' and '.'. The result is exactly as long as the picture; '%' in its first
// position marks an overflow.
std::string formatNumber(const std::string& picture, const std::string& number);

// n! for 0 <= n <= 170, -1 otherwise.
double factorial(int16_t n);

// The free-format text of a value: " " or "-", no leading zero before the point, no
// trailing zeros, at most 15 significant digits, exponent form for very large or very
// small magnitudes (see numbers.cpp for the thresholds).
std::string numberText(double value);

}  // namespace console
