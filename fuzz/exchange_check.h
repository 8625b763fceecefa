// What every record an import stores promises, whatever the file held: the record
// form's shapes (ten digits or blanks in Phone, digits and blanks in Zip, Y, N or blank
// in LD) and no control bytes that would reach a printer or the modem.
#pragma once

#include <cstdlib>

#include "exchange/contact.h"

namespace fuzz {

inline bool digitsOrBlanks(const char* field, size_t size) {
  for (size_t k = 0; k < size; ++k)
    if (field[k] != ' ' && (field[k] < '0' || field[k] > '9')) return false;
  return true;
}

inline void checkStored(const corvalin::ContactDraft& draft) {
  corvalin::ImportCounts counts;
  const corvalin::ContactRecord r = corvalin::recordFromDraft(draft, counts);
  const char* bytes = reinterpret_cast<const char*>(&r);
  for (size_t k = 0; k < sizeof r; ++k)
    if (static_cast<unsigned char>(bytes[k]) < 0x20) std::abort();
  if (!digitsOrBlanks(r.phone, 10) || std::string(r.phone + 10, 4) != "    ") std::abort();
  if (!digitsOrBlanks(r.zip, 9) || r.zip[9] != ' ') std::abort();
  if (r.ld[0] != 'Y' && r.ld[0] != 'N' && r.ld[0] != ' ') std::abort();
  if (counts.unlike > counts.transliterated || counts.fieldsCut < 0) std::abort();
}

// A reader's sink that checks each contact and counts them in `seen`.
inline corvalin::DraftSink checkingSink(int32_t& seen) {
  return [&seen](const corvalin::ContactDraft& d) {
    checkStored(d);
    ++seen;
  };
}

}  // namespace fuzz
