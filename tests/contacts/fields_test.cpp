// The table of the contact's fields: the names each reader looks a field up by are
// unique, and the viewing screen shows each kind of field its own way.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "contacts/fields.h"

namespace {

using corvalin::contactField;
using corvalin::FieldId;
using corvalin::kContactFields;

TEST(ContactFields, EveryNameAReaderLooksUpIsUnique) {
  // A repeated name makes insert return false, so the failure names the later of the two fields.
  // With one set per reader, a CSV name may equal a form name.
  std::set<std::string_view> csv, form;
  for (const corvalin::ContactField& field : kContactFields) {
    EXPECT_TRUE(csv.insert(field.csvName).second) << field.csvName;
    EXPECT_TRUE(form.insert(field.formName).second) << field.formName;
    EXPECT_LE(field.formName.size(), 8u) << field.formName << ": a form's field names have 8 bytes";
    EXPECT_FALSE(field.vcardProperty.empty()) << field.csvName;
  }
}

TEST(ContactFields, TheViewingScreenShowsEachKindItsOwnWay) {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Ann");
  corvalin::setField(r.zip, "62701");
  corvalin::setField(r.phone, "555");
  EXPECT_EQ(corvalin::screenText(r, contactField(FieldId::Name)), "Ann" + std::string(24, ' '));
  EXPECT_EQ(corvalin::screenText(r, contactField(FieldId::Zip)), "62701-    ") << "the hyphen always";
  // Three digits fill only the area code; the brackets and hyphen still stand, with blanks for the
  // missing digits, 14 characters in all.
  EXPECT_EQ(corvalin::screenText(r, contactField(FieldId::Phone)), "(555)    -    ");
  corvalin::setField(r.zip, "627011234");
  EXPECT_EQ(corvalin::screenText(r, contactField(FieldId::Zip)), "62701-1234");
  // Remark7 is remarks[6], the end of the record, so storing all 60 characters would run 8 bytes
  // past it.
  corvalin::setStoredText(r, contactField(FieldId::Remark7), std::string(60, 'x'));
  EXPECT_EQ(corvalin::storedText(r, contactField(FieldId::Remark7)), std::string(52, 'x')) << "cut to the width";
  // The length is given because a full field has no terminating zero to stop at.
  EXPECT_EQ(std::string(r.remarks[6], 52), std::string(52, 'x'));
}

}  // namespace
