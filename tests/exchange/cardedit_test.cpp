// A card changed in place: only the properties of the fields Corvalin's side won change,
// every other byte stays.
#include <gtest/gtest.h>

#include <ostream>

#include "../support/case_names.h"
#include "exchange/cardedit.h"
#include "exchange/text.h"
#include "exchange_fixture.h"

namespace {

using corvalin::FieldId;
using exchangetest::trimmed;

// A card another program wrote: a folded photo, an e-mail, an unknown property, two
// numbers (the second the preferred one), a home address and a note.
const std::string kCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:4f1c-ann\r\n"
    "N:Lee;Ann;;Dr.;\r\n"
    "FN:Ann Lee\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKD\r\n"
    " BQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/\r\n"
    "EMAIL;TYPE=INTERNET:ann@example.org\r\n"
    "X-SOCIALPROFILE;TYPE=mastodon:https://example.social/@ann\r\n"
    "TEL;TYPE=CELL:+1 212 555 0100\r\n"
    "TEL;TYPE=WORK,PREF:(212) 555-0199\r\n"
    "ADR;TYPE=HOME:;;12 Elm St;Springfield;IL;62701;USA\r\n"
    "NOTE:met at the fair\\nlikes tea\r\n"
    "END:VCARD\r\n";

// The card with `from` replaced by `to` (each found once).
std::string replaced(std::string card, const std::string& from, const std::string& to) {
  const size_t at = card.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return card.replace(at, from.size(), to);
}

struct Case {
  const char* what;
  FieldId field;
  const char* value;   // the field's new stored text in Corvalin
  std::string expected;
  // Read back, the card gives the record it was written from. Not so where the card's
  // next number steps up into the emptied phone, or where the remark lines come back
  // closed up or in the card's order: the sync then takes what the card says.
  bool readsBack = true;
};
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

const Case kCases[] = {
    {"the phone changes the preferred number only", FieldId::Phone, "2125550177",
     replaced(kCard, "TEL;TYPE=WORK,PREF:(212) 555-0199", "TEL;TYPE=WORK,PREF:(212) 555-0177")},
    {"a phone emptied removes its line", FieldId::Phone, "",
     replaced(kCard, "TEL;TYPE=WORK,PREF:(212) 555-0199\r\n", ""), false},
    {"a company the card lacks is added before the end", FieldId::Company, "Acme, Inc.",
     replaced(kCard, "END:VCARD", "ORG:Acme\\, Inc.\r\nEND:VCARD")},
    {"the city changes its component only", FieldId::City, "Shelbyville",
     replaced(kCard, ";Springfield;", ";Shelbyville;")},
    {"the name rewrites N and FN and keeps the prefix", FieldId::Name, "M\x81ller, Hans",
     replaced(replaced(kCard, "N:Lee;Ann;;Dr.;", "N:M\xC3\xBCller;Hans;;Dr.;"), "FN:Ann Lee",
              "FN:Hans M\xC3\xBCller")},
    // Remark line 3 holds "Cell: +1 212 555 0100", which the card's other TEL gives.
    {"a remark rewrites the note without the lines other properties give", FieldId::Remark2,
     "likes coffee", replaced(kCard, "NOTE:met at the fair\\nlikes tea", "NOTE:met at the fair\\nlikes coffee")},
    {"the dial string is added as its own property", FieldId::CustomDial, "9,2125550199",
     replaced(kCard, "END:VCARD", "X-CORVALIN-DIAL:9\\,2125550199\r\nEND:VCARD")},
    // Remark lines 3 and 4 hold "Cell: +1 212 555 0100" and "E-mail: ann@example.org".
    {"an e-mail edited in Corvalin is written into its EMAIL", FieldId::Remark4, "E-mail: ann@lee.example",
     replaced(kCard, "EMAIL;TYPE=INTERNET:ann@example.org", "EMAIL;TYPE=INTERNET:ann@lee.example")},
    {"a further number edited in Corvalin is written into its TEL", FieldId::Remark3, "Cell: (917) 555-0142",
     replaced(kCard, "TEL;TYPE=CELL:+1 212 555 0100", "TEL;TYPE=CELL:(917) 555-0142")},
    {"a labelled line emptied in Corvalin removes its property", FieldId::Remark4, "",
     replaced(kCard, "EMAIL;TYPE=INTERNET:ann@example.org\r\n", ""), false},
    {"a labelled line added in Corvalin becomes its property", FieldId::Remark7, "Title: Engineer",
     replaced(kCard, "END:VCARD", "TITLE:Engineer\r\nEND:VCARD"), false},
};

class CardEdit : public ::testing::TestWithParam<Case> {};

TEST_P(CardEdit, ChangesOnlyTheFieldsProperty) {
  const Case& c = GetParam();
  corvalin::ContactRecord r = corvalin::cardRecord(kCard);
  corvalin::setStoredText(r, corvalin::contactField(c.field), c.value);
  corvalin::FieldSet fields;
  fields.set(size_t(c.field));
  const std::string edited = corvalin::editCard(kCard, r, fields);
  EXPECT_EQ(edited, c.expected);
  if (!c.readsBack) return;
  const corvalin::ContactRecord back = corvalin::cardRecord(edited);
  for (const corvalin::ContactField& field : corvalin::kContactFields)
    EXPECT_EQ(corvalin::storedText(back, field), corvalin::storedText(r, field)) << field.csvName;
}

INSTANTIATE_TEST_SUITE_P(Properties, CardEdit, ::testing::ValuesIn(kCases), test_support::NamedByWhat{});

TEST(CardEditLines, LineEndsFoldingAndOtherCardsAreKept) {
  const std::string card =
      "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\nTEL;VALUE=uri;TYPE=home:tel:+1-212-555-0199\nEND:VCARD\n";
  corvalin::ContactRecord r = corvalin::cardRecord(card);
  corvalin::setField(r.phone, "3125550142");
  corvalin::setField(r.remarks[0], std::string(60, 'x'));
  corvalin::FieldSet fields;
  fields.set(size_t(FieldId::Phone)).set(size_t(FieldId::Remark1));
  EXPECT_EQ(corvalin::editCard(card, r, fields),
            "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\nTEL;VALUE=uri;TYPE=home:tel:+1-312-555-0142\n"
            "NOTE:" + std::string(52, 'x') + "\nEND:VCARD\n");
  const std::string longNote = "NOTE:" + std::string(70, 'y') + "\n " + std::string(10, 'y') + "\n";
  const std::string folded = "BEGIN:VCARD\nVERSION:3.0\nFN:Bo\n" + longNote + "END:VCARD\n";
  corvalin::ContactRecord named = corvalin::cardRecord(folded);
  corvalin::setField(named.name, "Bob");
  fields.reset().set(size_t(FieldId::Name));
  EXPECT_EQ(corvalin::editCard(folded, named, fields),
            "BEGIN:VCARD\nVERSION:3.0\nFN:Bob\n" + longNote + "N:;;;;\nEND:VCARD\n");
}

TEST(CardEditLines, AUidGoesAfterTheVersionAndIsReadBack) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo\r\nEND:VCARD\r\n";
  const std::string withUid = corvalin::cardWithUid(card, "new-uid");
  EXPECT_EQ(withUid, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:new-uid\r\nFN:Bo\r\nEND:VCARD\r\n");
  EXPECT_EQ(corvalin::outlineOf(withUid).uid, "new-uid");
  EXPECT_EQ(corvalin::outlineOf(card).uid, "");
  EXPECT_EQ(corvalin::outlineOf(card + card).cards, 2);
}

}  // namespace
