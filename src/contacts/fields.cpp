/*
 * Treats a record as raw bytes and finds a field by its row's offset and width, so reading,
 * storing and showing need no code per member.
 */
#include "contacts/fields.h"

#include <algorithm>

#include "contacts/recordtext.h"

namespace corvalin {

std::string_view storedText(const ContactRecord& record, const ContactField& field) {
  // Points into `record` itself, so the view must not outlive it.
  return {reinterpret_cast<const char*>(&record) + field.offset, field.width};
}

void setStoredText(ContactRecord& record, const ContactField& field, std::string_view text) {
  char* out = reinterpret_cast<char*>(&record) + field.offset;
  const size_t kept = text.copy(out, field.width);
  // Blanks what a longer old value would leave: "Ann" in width 5 keeps 3, then two blanks.
  std::fill(out + kept, out + field.width, ' ');
}

std::string screenText(const ContactRecord& record, const ContactField& field) {
  const std::string_view stored = storedText(record, field);
  switch (field.kind) {
    case FieldKind::Phone: return formatPhone(stored);
    case FieldKind::Zip:
      return std::string(stored.substr(0, 5)) + "-" + std::string(stored.substr(5, 4));
    case FieldKind::Text: case FieldKind::Capitals: case FieldKind::YesNo: break;
  }
  return std::string(stored);
}

}  // namespace corvalin
