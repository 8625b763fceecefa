// The rules of the two-way sync for one contact, as one table: base (the last sync), ours
// (corv.dir) and theirs (the card as an import stores it) in, the merged contact and what
// goes which way out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <utility>

#include "../support/case_names.h"
#include "exchange/contact.h"
#include "exchange/syncmerge.h"

namespace {

using corvalin::ContactRecord;
using corvalin::FieldId;
using corvalin::FieldSet;
using Fields = std::initializer_list<std::pair<FieldId, const char*>>;

// Takes the record by value, so a shared constant such as kBase stays as it was and a row need
// name only the fields in which it differs from it.
ContactRecord with(ContactRecord r, Fields fields) {
  for (const auto& [id, text] : fields) corvalin::setStoredText(r, corvalin::contactField(id), text);
  return r;
}

const ContactRecord kBase = with(corvalin::blankContact(), {{FieldId::Name, "Lee, Ann"},
                                                            {FieldId::Company, "Acme"},
                                                            {FieldId::Phone, "2125550199"},
                                                            {FieldId::Remark1, "met at the fair"}});
const ContactRecord kFullRemarks =
    with(kBase, {{FieldId::Remark2, "2"}, {FieldId::Remark3, "3"}, {FieldId::Remark4, "4"},
                 {FieldId::Remark5, "5"}, {FieldId::Remark6, "6"}, {FieldId::Remark7, "7"}});

// The card of a name longer than the field and in letters the code page lacks, as an
// import stores it.
ContactRecord importedLongName() {
  // Goes through recordFromDraft and not with(), so the name, 39 characters long, is turned into
  // letters of the code page and cut by the import's own code.
  corvalin::ContactDraft draft;
  draft[FieldId::Name] = "Wiśniewski-Kowalczyk, Łukasz Bartłomiej";
  draft.phones = {{"(212) 555-0199", ""}};
  // The call needs the counts, but no test here looks at them.
  corvalin::ImportCounts counts;
  return corvalin::recordFromDraft(draft, counts);
}

// "Phone,Remarks line 1": the fields of a set by their CSV names.
std::string names(const FieldSet& set) {
  std::string out;
  // The names come out in the order of kContactFields whatever order the fields were set in, so
  // the strings in the table must follow that order, with no blank after a comma. An empty set
  // gives "".
  for (const corvalin::ContactField& field : corvalin::kContactFields)
    if (set.test(size_t(field.id))) out += (out.empty() ? "" : ",") + std::string(field.csvName);
  return out;
}
// Expected when a whole contact crosses over, new or brought back after a deletion. Blank fields
// are named too: kBase fills four fields, yet all sixteen are listed.
const char* const kAll = "Name,Company,Address,City,State,Zip,Phone,LD,Custom Dialing String,"
                         "Remarks line 1,Remarks line 2,Remarks line 3,Remarks line 4,"
                         "Remarks line 5,Remarks line 6,Remarks line 7";

struct Case {
  const char* what;
  // No base means the contact was never synced; no ours or theirs means that side does not have
  // it.
  std::optional<ContactRecord> base, ours, theirs;
  std::optional<ContactRecord> merged;  // none: gone from both sides
  // The fields whose merged value the card still lacks; toDirectory is the same for corv.dir. A
  // field both sides changed alike is in neither.
  const char* toCard;
  const char* toDirectory;
  const char* conflicts = "";
  // True when the losing value could not be noted in a remark line, so that merged carries no
  // trace of it.
  bool keptBeside = false;
};
// gtest prints a parameter through this, so a failure shows the row's sentence and not the bytes
// of its records.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

// With the base ending in 0199, this phone and the one in kTheirPhone differ from it and from each
// other, which makes the pair a conflict. kTheirCompany touches another field and so merges with
// this one.
const ContactRecord kOurPhone = with(kBase, {{FieldId::Phone, "2125550100"}});
const ContactRecord kTheirPhone = with(kBase, {{FieldId::Phone, "2125550177"}});
const ContactRecord kTheirCompany = with(kBase, {{FieldId::Company, "Acme Widgets"}});

const Case kCases[] = {
    {"nothing changed", kBase, kBase, kBase, kBase, "", ""},
    {"corvalin changed the phone", kBase, kOurPhone, kBase, kOurPhone, "Phone", ""},
    {"the folder changed the company", kBase, kBase, kTheirCompany, kTheirCompany, "", "Company"},
    {"each side changed another field", kBase, kOurPhone, kTheirCompany,
     with(kOurPhone, {{FieldId::Company, "Acme Widgets"}}), "Phone", "Company"},
    {"both changed the phone alike", kBase, kOurPhone, kOurPhone, kOurPhone, "", ""},
    {"both changed the phone differently", kBase, kOurPhone, kTheirPhone,
     with(kOurPhone, {{FieldId::Remark2, "Conflict Phone: (212) 555-0177"}}), "Phone,Remarks line 2",
     "Remarks line 2", "Phone"},
    {"a conflict with no blank remark line keeps the card beside", kFullRemarks,
     with(kFullRemarks, {{FieldId::Phone, "2125550100"}}),
     with(kFullRemarks, {{FieldId::Phone, "2125550177"}}),
     with(kFullRemarks, {{FieldId::Phone, "2125550100"}}), "Phone", "", "Phone", true},
    {"a conflicting remark too long for a line keeps the card beside", kBase,
     with(kBase, {{FieldId::Remark1, "ours"}}),
     with(kBase, {{FieldId::Remark1, "a remark line of the card that fills its width whole"}}),
     with(kBase, {{FieldId::Remark1, "ours"}}), "Remarks line 1", "", "Remarks line 1", true},
    {"deleted in corvalin, unchanged in the folder", kBase, std::nullopt, kBase, std::nullopt, "", ""},
    {"deleted in corvalin, edited in the folder", kBase, std::nullopt, kTheirCompany, kTheirCompany,
     "", kAll},
    {"deleted in the folder, unchanged in corvalin", kBase, kBase, std::nullopt, std::nullopt, "", ""},
    {"deleted in the folder, edited in corvalin", kBase, kOurPhone, std::nullopt, kOurPhone, kAll, ""},
    {"deleted on both sides", kBase, std::nullopt, std::nullopt, std::nullopt, "", ""},
    {"new in corvalin", std::nullopt, kBase, std::nullopt, kBase, kAll, ""},
    {"new in the folder", std::nullopt, std::nullopt, kBase, kBase, "", kAll},
    {"new on both sides alike", std::nullopt, kBase, kBase, kBase, "", ""},
    {"new on both sides, differing", std::nullopt, kOurPhone, kTheirPhone,
     with(kOurPhone, {{FieldId::Remark2, "Conflict Phone: (212) 555-0177"}}), "Phone,Remarks line 2",
     "Remarks line 2", "Phone"},
    // Corvalin holds the cut likeness of the card's name from the start: no change.
    {"a cut name in likenesses is no change at the first sync", std::nullopt,
     with(corvalin::blankContact(), {{FieldId::Name, "Wisniewski-Kowalczyk, Lukas"},
                                     {FieldId::Phone, "2125550199"}}),
     importedLongName(), importedLongName(), "", ""},
    {"a cut name stays when the folder changes another field", importedLongName(),
     importedLongName(), with(importedLongName(), {{FieldId::Company, "Acme"}}),
     with(importedLongName(), {{FieldId::Company, "Acme"}}), "", "Company"},
    {"a blank remark line between others is no change", kBase,
     with(kBase, {{FieldId::Remark1, ""}, {FieldId::Remark3, "met at the fair"}}), kBase, kBase, "", ""},
    {"a zip's conflict names it without an empty extension",
     with(kBase, {{FieldId::Zip, "10001"}}), with(kBase, {{FieldId::Zip, "10002"}}),
     with(kBase, {{FieldId::Zip, "10003"}}),
     with(kBase, {{FieldId::Zip, "10002"}, {FieldId::Remark2, "Conflict Zip: 10003"}}),
     "Zip,Remarks line 2", "Remarks line 2", "Zip"},
};

class SyncMerge : public ::testing::TestWithParam<Case> {};

TEST_P(SyncMerge, DecidesFieldByField) {
  const Case& c = GetParam();
  const corvalin::ContactMerge m = corvalin::mergeContact(c.base, c.ours, c.theirs);
  // Must stop the test on a mismatch, since the loop below dereferences both records.
  ASSERT_EQ(m.merged.has_value(), c.merged.has_value());
  if (c.merged) {
    // Compared field by field, so that a failure names the field by its CSV name.
    for (const corvalin::ContactField& field : corvalin::kContactFields)
      EXPECT_EQ(corvalin::storedText(*m.merged, field), corvalin::storedText(*c.merged, field))
          << field.csvName;
  }
  // Checked for a contact gone from both sides too: a deletion must send no fields either way.
  EXPECT_EQ(names(m.toCard), c.toCard);
  EXPECT_EQ(names(m.toDirectory), c.toDirectory);
  EXPECT_EQ(names(m.conflicts), c.conflicts);
  EXPECT_EQ(m.conflictKeptBeside, c.keptBeside);
}

// Makes each row of kCases a test of its own, so a failing rule does not hide the others.
INSTANTIATE_TEST_SUITE_P(Rules, SyncMerge, ::testing::ValuesIn(kCases), test_support::NamedByWhat{});

}  // namespace
