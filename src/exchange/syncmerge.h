// The rules of a two-way sync, for one contact: what it was at the last sync (base), what
// corv.dir holds now (ours) and what its card in the folder says now (theirs), field by
// field. Pure: the sync reads the sides, this decides, the sync writes.
//
// Theirs is the card as an import would store it (cut to the fields' widths, in the code
// page's likenesses), and base is what both sides held after the last sync in that same
// form, so a name that had to be cut or transliterated equals its card and is never
// written back over it unless the user changed it in Corvalin.
#pragma once

#include <bitset>
#include <optional>
#include <string>

#include "contacts/fields.h"
#include "contacts/records.h"

namespace corvalin {

using FieldSet = std::bitset<kContactFieldCount>;

struct ContactMerge {
  // What both sides hold afterwards; none when the contact is gone from both.
  std::optional<ContactRecord> merged;
  FieldSet toCard;       // fields whose value the card takes from corv.dir
  FieldSet toDirectory;  // fields whose value corv.dir takes from the card
  // Fields changed differently on both sides. Corvalin's value stays in the field on both
  // sides; the card's value is kept in the first blank remark line of both, as
  // "Conflict Phone: (212) 555-0177" (its line is in toCard and toDirectory).
  FieldSet conflicts;
  // Conflicts that found no blank remark line: the caller keeps the card as it was
  // beside the new one, so the value is still where a person finds it.
  bool conflictKeptBeside = false;
};

// The three states of one contact; a missing one is a contact that side does not have
// (never synced, deleted, or not yet made). One side changed takes that change; both
// changed the same field differently is a conflict; an edit beats a deletion; deleted on
// one side and unchanged on the other is deleted; new on both sides with no base
// compares the two, and what differs is a conflict.
ContactMerge mergeContact(const std::optional<ContactRecord>& base,
                          const std::optional<ContactRecord>& ours,
                          const std::optional<ContactRecord>& theirs);

// The remark lines that are not blank moved up in order, as a card's NOTE gives them
// back: a record compared with a card is compared in this form.
ContactRecord compactRemarks(const ContactRecord& record);

// "Conflict Phone: (212) 555-0177": the remark line that keeps the card's value of a
// field in conflict, cut to a remark line's width.
std::string conflictRemark(const ContactRecord& theirs, FieldId field);

}  // namespace corvalin
