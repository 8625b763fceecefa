// A contact with the three fields most tests tell contacts apart by; the rest blank.
#pragma once

#include <string>

#include "contacts/records.h"

namespace test_support {

inline corvalin::ContactRecord contact(const std::string& name, const std::string& company,
                                       const std::string& phone) {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, name);
  corvalin::setField(r.company, company);
  corvalin::setField(r.phone, phone);
  return r;
}

}  // namespace test_support
