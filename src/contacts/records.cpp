#include "contacts/records.h"

#include <cstring>

namespace corvalin {

ContactRecord blankContact() {
  ContactRecord r;
  std::memset(&r, ' ', sizeof r);
  return r;
}

ConfigRecord blankConfig() {
  ConfigRecord c;
  std::memset(&c, ' ', sizeof c);
  return c;
}

}  // namespace corvalin
