#include "platform/terminal_terminfo.h"

#include <curses.h>
#include <term.h>

namespace vpc::terminfo {

bool load(const char* term, int fd) {
  int err = 0;
  return setupterm(term, fd, &err) == OK;
}

namespace {

// Padding ("$<5>", "$<2*/>") is a delay for slow hardware terminals that only tputs
// understands; written as it stands it would show on the screen.
std::string withoutPadding(std::string cap) {
  for (size_t at = cap.find("$<"); at != std::string::npos; at = cap.find("$<", at)) {
    const size_t end = cap.find_first_not_of("0123456789.*/", at + 2);
    if (end == std::string::npos || cap[end] != '>') {
      at += 2;
      continue;
    }
    cap.erase(at, end + 1 - at);
  }
  return cap;
}

}  // namespace

std::string text(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return std::string();
  return withoutPadding(s);
}

int number(const char* name) { return tigetnum(name); }
bool flag(const char* name) { return tigetflag(name) == 1; }

std::string format(const std::string& cap, int a, int b) {
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

}  // namespace vpc::terminfo
