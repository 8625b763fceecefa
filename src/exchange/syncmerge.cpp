#include "exchange/syncmerge.h"

#include <cstring>

#include "exchange/text.h"

namespace corvalin {
namespace {

bool sameField(const ContactRecord& a, const ContactRecord& b, const ContactField& field) {
  return storedText(a, field) == storedText(b, field);
}

bool sameRecord(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool isRemark(const ContactField& field) { return field.role == ExchangeRole::Line; }

// The first remark line of `record` that is blank, or none.
const ContactField* blankRemark(const ContactRecord& record) {
  for (const ContactField& field : kContactFields)
    if (isRemark(field) && trimPadding(storedText(record, field)).empty()) return &field;
  return nullptr;
}

// The field as the viewing screen shows it, a zip without an extension without its hyphen.
std::string shownValue(const ContactRecord& record, const ContactField& field) {
  std::string text(trimPadding(screenText(record, field)));
  if (field.kind == FieldKind::Zip && text.ends_with('-')) text.pop_back();
  return text;
}

// Keeps the card's value of each conflicting field in a blank remark line of `m`.
void keepConflicts(ContactMerge& m, const ContactRecord& theirs) {
  for (const ContactField& field : kContactFields) {
    if (!m.conflicts.test(size_t(field.id))) continue;
    const std::string line = conflictRemark(theirs, field.id);
    const ContactField* free = blankRemark(*m.merged);
    const size_t full =
        std::string_view("Conflict : ").size() + field.csvName.size() + shownValue(theirs, field).size();
    if (free == nullptr || full > free->width) {
      m.conflictKeptBeside = true;
      continue;
    }
    setStoredText(*m.merged, *free, line);
    m.toCard.set(size_t(free->id));
    m.toDirectory.set(size_t(free->id));
  }
}

// Both sides hold the contact: each field from the side that changed it.
ContactMerge mergeBoth(const std::optional<ContactRecord>& base, const ContactRecord& ours,
                       const ContactRecord& theirs) {
  ContactMerge m;
  m.merged = ours;
  for (const ContactField& field : kContactFields) {
    if (sameField(ours, theirs, field)) continue;
    const size_t k = size_t(field.id);
    const bool oursChanged = !base || !sameField(*base, ours, field);
    const bool theirsChanged = !base || !sameField(*base, theirs, field);
    if (oursChanged && theirsChanged) {
      m.conflicts.set(k);
      m.toCard.set(k);
    } else if (oursChanged) {
      m.toCard.set(k);
    } else {
      setStoredText(*m.merged, field, storedText(theirs, field));
      m.toDirectory.set(k);
    }
  }
  keepConflicts(m, theirs);
  return m;
}

// Only one side holds the contact, `held`: the other never had it (no base), or deleted
// it. A deletion of what the holder left unchanged stands; an edit brings it back.
ContactMerge mergeOne(const std::optional<ContactRecord>& base, const ContactRecord& held,
                      bool heldByUs) {
  ContactMerge m;
  if (base && sameRecord(*base, held)) return m;
  m.merged = held;
  (heldByUs ? m.toCard : m.toDirectory).set();
  return m;
}

}  // namespace

ContactRecord compactRemarks(const ContactRecord& record) {
  ContactRecord out = record;
  size_t next = 0;
  for (const ContactField& from : kContactFields) {
    if (!isRemark(from) || trimPadding(storedText(record, from)).empty()) continue;
    setStoredText(out, kContactFields[size_t(FieldId::Remark1) + next++], storedText(record, from));
  }
  for (size_t k = size_t(FieldId::Remark1) + next; k < kContactFields.size(); ++k)
    setStoredText(out, kContactFields[k], "");
  return out;
}

std::string conflictRemark(const ContactRecord& theirs, FieldId id) {
  const ContactField& field = contactField(id);
  std::string line = "Conflict " + std::string(field.csvName) + ": " + shownValue(theirs, field);
  line.resize(std::min(line.size(), contactField(FieldId::Remark1).width));
  return line;
}

ContactMerge mergeContact(const std::optional<ContactRecord>& base,
                          const std::optional<ContactRecord>& ours,
                          const std::optional<ContactRecord>& theirs) {
  const auto compact = [](const std::optional<ContactRecord>& r) {
    return r ? std::optional<ContactRecord>(compactRemarks(*r)) : std::nullopt;
  };
  const std::optional<ContactRecord> b = compact(base), o = compact(ours), t = compact(theirs);
  if (o && t) return mergeBoth(b, *o, *t);
  if (o) return mergeOne(b, *o, true);
  if (t) return mergeOne(b, *t, false);
  return {};
}

}  // namespace corvalin
