#include "contacts/records.h"

#include <algorithm>
#include <cstring>

namespace corvalin {

ContactRecord blankContact() {
  ContactRecord r;
  std::memset(&r, ' ', sizeof r);
  return r;
}

std::string_view recordBytes(const ContactRecord& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

ContactRecord contactFromBytes(std::string_view bytes) {
  ContactRecord r = blankContact();
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r;
}

ConfigRecord blankConfig() {
  ConfigRecord c;
  std::memset(&c, ' ', sizeof c);
  return c;
}

}  // namespace corvalin
