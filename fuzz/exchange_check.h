// What every record an import stores promises, whatever the file held: the record
// form's shapes (ten digits or blanks in Phone, digits and blanks in Zip, Y, N or blank
// in LD) and no control bytes that would reach a printer or the modem.
#pragma once

#include <cstdlib>
#include <string_view>

#include "contacts/fields.h"
#include "exchange/contact.h"

namespace fuzz {

inline bool digitsOrBlanks(std::string_view text) {
  for (char c : text)
    if (c != ' ' && (c < '0' || c > '9')) return false;
  return true;
}

// The shape the record form gives a field of its kind.
inline bool formShaped(const corvalin::ContactRecord& r, const corvalin::ContactField& field) {
  const std::string_view text = corvalin::storedText(r, field);
  switch (field.kind) {
    case corvalin::FieldKind::Phone: return digitsOrBlanks(text.substr(0, 10)) && text.substr(10) == "    ";
    case corvalin::FieldKind::Zip: return digitsOrBlanks(text.substr(0, 9)) && text.substr(9) == " ";
    case corvalin::FieldKind::YesNo: return text == "Y" || text == "N" || text == " ";
    case corvalin::FieldKind::Text: case corvalin::FieldKind::Capitals: return true;
  }
  return false;
}

inline void checkStored(const corvalin::ContactDraft& draft) {
  corvalin::ImportCounts counts;
  const corvalin::ContactRecord r = corvalin::recordFromDraft(draft, counts);
  const char* bytes = reinterpret_cast<const char*>(&r);
  for (size_t k = 0; k < sizeof r; ++k)
    if (static_cast<unsigned char>(bytes[k]) < 0x20) std::abort();
  for (const corvalin::ContactField& field : corvalin::kContactFields)
    if (!formShaped(r, field)) std::abort();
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
