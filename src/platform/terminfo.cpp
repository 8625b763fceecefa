/*
 * Looks up terminal capabilities through the curses library; load must succeed before the lookups
 * mean anything, and text and format return an empty string where the library has none.
 */
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

namespace vpc::terminfo {

bool load(const char* term, int fd) {
  int err = 0;
  return setupterm(term, fd, &err) == OK;
}

std::string text(const char* name) {
  const char* s = tigetstr(name);
  return (s == nullptr || s == reinterpret_cast<const char*>(-1)) ? std::string() : std::string(s);
}

// Negative answers pass through: -1 for an absent capability, -2 for one that is not numeric.
int number(const char* name) { return tigetnum(name); }
bool flag(const char* name) { return tigetflag(name) == 1; }

std::string format(const std::string& cap, int a, int b) {
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

}  // namespace vpc::terminfo
