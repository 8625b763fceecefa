// The few terminfo calls the terminal host needs, kept apart because <term.h> defines
// macros (lines, columns ...) that clash with ordinary names.
#pragma once

#include <string>

namespace vpc::terminfo {

// Loads the description of `term`; false when terminfo does not know it.
bool load(const char* term, int fd);
// A string capability, empty when the terminal has none.
std::string text(const char* name);
int number(const char* name);  // negative when absent
bool flag(const char* name);
// A parameterised capability with two numbers (such as cursor addressing).
std::string format(const std::string& cap, int a, int b);

}  // namespace vpc::terminfo
