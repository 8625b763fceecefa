// Drafts fitted into records the way the record form stores them.
#include <gtest/gtest.h>

#include "exchange/contact.h"
#include "exchange_fixture.h"

namespace {

using exchangetest::trimmed;

// Fits hand-built drafts into fixed-width records and checks both the stored bytes and the count
// of what was lost. Each draft is given its own ImportCounts, so losses do not add up from one
// case to the next. Fields are compared without padding where only the text matters, and as raw
// bytes where the blanks are part of the rule. Text that moves to another field is not a loss;
// text that finds no place raises fieldsCut.
corvalin::ContactRecord fitted(const corvalin::ContactDraft& d, corvalin::ImportCounts& counts) {
  return corvalin::recordFromDraft(d, counts);
}

// North American numbers as ten digits; another country's as a North American modem
// dials it, 011, the country code and the number; letters on a keypad as their digits;
// an extension in a labelled remark line.
TEST(ContactFit, PhonesAsTenDigitsOthersIntoTheDialString) {
  struct Case {
    std::string number, phone, dial, remark;
    int cut;
  } cases[] = {
      {"+1 (212) 555-0199", "2125550199", "", "", 0},
      {"1-212-555-0199", "2125550199", "", "", 0},
      {"212.555.0199", "2125550199", "", "", 0},
      {"tel:+1-212-555-0199", "2125550199", "", "", 0},
      {"(555)    -", "555", "", "", 0},  // the shown form of a partly typed phone
      {"+44 20 7946 0958", "", "011442079460958", "", 0},
      {"+49 211 5550123", "", "011492115550123", "", 0},
      {"0049 211 5550123", "", "00492115550123", "", 0},  // no number from here: dialled as written
      {"+1 416 555 0123", "4165550123", "", "", 0},  // Canada is North America too
      {"1-800-FLOWERS", "8003569377", "", "", 0},
      {"+2125550199", "", "2125550199", "", 0},  // ten digits after a + are no North American number
      {"555 0100", "", "5550100", "", 0},            // a local number has no area code
      {"212-555-0199 x12", "2125550199", "", "Extension: 12", 0},
      {"212-555-0199 ext. 42", "2125550199", "", "Extension: 42", 0},
      {"tel:+48-22-555-0100;ext=12", "", "01148225550100", "Extension: 12", 0},
      {"n/a", "", "", "", 1},
  };
  for (const Case& c : cases) {
    corvalin::ContactDraft d;
    d.phones = {{c.number, ""}};
    corvalin::ImportCounts counts;
    const corvalin::ContactRecord r = fitted(d, counts);
    EXPECT_EQ(trimmed(r.phone), c.phone) << c.number;
    EXPECT_EQ(std::string(r.phone + 10, 4), "    ") << c.number;
    EXPECT_EQ(trimmed(r.customDial), c.dial) << c.number;
    EXPECT_EQ(trimmed(r.remarks[0]), c.remark) << c.number;
    EXPECT_EQ(counts.fieldsCut, c.cut) << c.number;
  }
}

TEST(ContactFit, FurtherNumbersAndATakenDialStringGoToTheRemarks) {
  corvalin::ContactDraft d;
  d[corvalin::FieldId::CustomDial] = "9,5551234";
  d.remarks = {"note"};
  d.phones = {{"+44 20 7946 0958", "Work"}, {"212 555 0100", "Cell"}, {"3125550142", ""}};
  corvalin::ImportCounts counts;
  const corvalin::ContactRecord r = fitted(d, counts);
  EXPECT_EQ(trimmed(r.phone), "");
  EXPECT_EQ(trimmed(r.customDial), "9,5551234");
  EXPECT_EQ(trimmed(r.remarks[0]), "note");
  EXPECT_EQ(trimmed(r.remarks[1]), "Work: +44 20 7946 0958");
  EXPECT_EQ(trimmed(r.remarks[2]), "Cell: 212 555 0100");
  EXPECT_EQ(trimmed(r.remarks[3]), "Tel: 3125550142");
  EXPECT_EQ(counts.fieldsCut, 0);
}

TEST(ContactFit, ZipAsDigitsAndExtensionOtherPostalCodesStayWithTheCity) {
  struct Case {
    std::string zip, stored, city;
  } cases[] = {
      {"62701", "62701     ", "Springfield"},
      {"62701-1234", "627011234 ", "Springfield"},
      {"62701 1234", "627011234 ", "Springfield"},
      {"627011234", "627011234 ", "Springfield"},
      {"627", "627       ", "Springfield"},
      {"SW1A 1AA", "          ", "Springfield SW1A 1AA"},
      {"00-624", "          ", "Springfield 00-624"},
      {"1234567890", "          ", "Springfield 1234567890"},
  };
  for (const Case& c : cases) {
    corvalin::ContactDraft d;
    d[corvalin::FieldId::City] = "Springfield";
    d[corvalin::FieldId::Zip] = c.zip;
    corvalin::ImportCounts counts;
    const corvalin::ContactRecord r = fitted(d, counts);
    EXPECT_EQ(std::string(r.zip, 10), c.stored) << c.zip;
    EXPECT_EQ(trimmed(r.city), c.city) << c.zip;
  }
}

TEST(ContactFit, StateInCapitalsLdOnlyYNOrBlankLongTextsCutAndCounted) {
  struct Case {
    std::string state, ld, storedState, storedLd;
    int cut;
  } cases[] = {
      {"il", "y", "IL", "Y", 0},
      {"NY", "No", "NY", "N", 0},
      {"Illinois", "maybe", "IL", " ", 2},
      {"", "", "  ", " ", 0},
  };
  for (const Case& c : cases) {
    corvalin::ContactDraft d;
    d[corvalin::FieldId::State] = c.state;
    d[corvalin::FieldId::Ld] = c.ld;
    corvalin::ImportCounts counts;
    const corvalin::ContactRecord r = fitted(d, counts);
    EXPECT_EQ(std::string(r.state, 2), c.storedState) << c.state;
    EXPECT_EQ(std::string(r.ld, 1), c.storedLd) << c.ld;
    EXPECT_EQ(counts.fieldsCut, c.cut) << c.state << " " << c.ld;
  }

  corvalin::ContactDraft d;
  d[corvalin::FieldId::Name] = std::string(26, 'n') + "\xC3\xA9xyz";  // é is one byte in the record
  d.remarks = {"1", "", "3", "4", "5", "6", "7", "eighth", "ninth"};
  corvalin::ImportCounts counts;
  const corvalin::ContactRecord r = fitted(d, counts);
  EXPECT_EQ(trimmed(r.name), std::string(26, 'n') + "\x82");
  EXPECT_EQ(trimmed(r.remarks[1]), "");
  EXPECT_EQ(trimmed(r.remarks[6]), "7");
  EXPECT_EQ(counts.fieldsCut, 2);  // the name, and the remark lines past seven
  EXPECT_FALSE(corvalin::isBlankContact(r));
  corvalin::ImportCounts none;
  EXPECT_TRUE(corvalin::isBlankContact(fitted(corvalin::ContactDraft{}, none)));
}

}  // namespace
