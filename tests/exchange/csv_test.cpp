// CSV rows as spreadsheets write them, and as the export writes them.
#include <gtest/gtest.h>

#include "exchange/csv.h"
#include "exchange_fixture.h"
#include "contacts/fields.h"

#include <ostream>
#include <utility>
#include <vector>

namespace {

using exchangetest::planOf;
using exchangetest::trimmed;

TEST(CsvRead, ColumnsByHeaderNameQuotedFieldsAndAnUnclosedLastRow) {
  const corvalin::ImportPlan plan = planOf("shuffled.csv");
  // Asserted, not just expected: records[0] and records[1] are read below and must exist.
  ASSERT_EQ(plan.records.size(), 2u);
  const corvalin::ContactRecord& a = plan.records[0];
  EXPECT_EQ(trimmed(a.name), "Smith, John");
  EXPECT_EQ(trimmed(a.phone), "2125550199");
  EXPECT_EQ(trimmed(a.remarks[0]), "");
  EXPECT_EQ(trimmed(a.remarks[1]), "He said \"hi\" then left");  // the line end one blank
  EXPECT_EQ(std::string(a.zip, 10), "62701     ");
  EXPECT_EQ(trimmed(a.state), "NY");
  const corvalin::ContactRecord& b = plan.records[1];
  EXPECT_EQ(trimmed(b.name), "Bare Name");
  EXPECT_EQ(trimmed(b.customDial), "5550100");
  EXPECT_EQ(trimmed(b.city), "1234567890");
  EXPECT_EQ(plan.blank, 1);     // the row of empty fields
  EXPECT_EQ(plan.unended, 1);   // "Never, closed ... is dropped, not read as a field
  // The 2 skipped entries are the sum of plan.blank and plan.unended above, 1 + 1; the summary
  // also names the column that no field took.
  EXPECT_EQ(corvalin::importSummary(plan),
            "2 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "2 entries skipped: "
            "1 with no field filled in, 1 cut off by the end of the file; columns not used: Unknown column");
}

TEST(CsvRead, TextWithoutAKnownHeaderIsRefused) {
  // The last text is one letter short of a vCard's opening line, so it must not pass as a card
  // file, and as CSV its only row names no field.
  for (const std::string text : {"", "a,b,c\n1,2,3\n", "\n\n", "BEGIN:VCAR\n"}) {
    const corvalin::ImportPlan plan = corvalin::planImport(text);
    EXPECT_NE(plan.problem, "") << text;
    EXPECT_TRUE(plan.records.empty()) << text;
  }
  // The counterpart to the refusals: a single known column is enough for a text to be accepted.
  EXPECT_EQ(corvalin::planImport("NAME\nx\n").problem, "");  // any letter case
}

TEST(CsvWrite, HeaderOfTheSixteenFieldsAndFieldsQuotedWhereNeeded) {
  EXPECT_EQ(corvalin::csvHeader(),
            "Name,Company,Address,City,State,Zip,Phone,LD,Custom Dialing String,Remarks line 1,"
            "Remarks line 2,Remarks line 3,Remarks line 4,Remarks line 5,Remarks line 6,"
            "Remarks line 7\r\n");
  // The fields not set here must still come out as empty columns, or the values after them would
  // shift under the wrong header names.
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Smith, John");
  // Two conversions in one field: the inner quote is doubled inside a quoted field, and the single
  // byte 0x82 leaves as the two UTF-8 bytes of é.
  corvalin::setField(r.company, "5\" Disks \x82");
  // Holds no comma or quote; the leading blanks alone call for the quotes around it.
  corvalin::setField(r.address, "  indented");
  corvalin::setField(r.zip, "62701");
  corvalin::setField(r.phone, "555");
  // The seventh remark is column 16 and the phone column 7, so nine commas separate them in the
  // expected row.
  corvalin::setField(r.remarks[6], "last");
  EXPECT_EQ(corvalin::csvRowOf(r),
            "\"Smith, John\",\"5\"\" Disks \xC3\xA9\",\"  indented\",,,62701,(555)    -,,,,,,,,,last\r\n");
}

}  // namespace

namespace {

// The CSV shapes of the usual address books and sheets, each read into the fields.
struct ShapeCase {
  const char* sample;
  // Only the listed fields are compared; a field left out of the list is not checked to be empty.
  std::vector<std::pair<corvalin::FieldId, std::string>> fields;  // of the first contact
  std::string summary;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ShapeCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.sample; }

class CsvShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(CsvShapes, ReadIntoTheFields) {
  const ShapeCase& c = GetParam();
  const corvalin::ImportPlan plan = exchangetest::planOf(c.sample);
  // A refused sample has no records[0] to compare, so the test stops here and prints the plan's
  // reason.
  ASSERT_FALSE(plan.records.empty()) << plan.problem;
  for (const auto& [id, text] : c.fields)
    EXPECT_EQ(corvalin::trimPadding(corvalin::storedText(plan.records[0], corvalin::contactField(id))), text)
        << corvalin::contactField(id).csvName;
  // The summary covers what the field list cannot: later contacts of the sample, cut fields and
  // columns left unused.
  EXPECT_EQ(corvalin::importSummary(plan), c.summary);
}

using F = corvalin::FieldId;

// The Outlook and Google rows fill all seven remark lines and count one field cut; the Thunderbird
// row fills four and counts none. The literal "B\x84" "ckerei" is in two pieces because a hex
// escape takes in the hex digits that follow it, and c is one; "M\x81ller" needs no split, since l
// is not.
INSTANTIATE_TEST_SUITE_P(
    Csv, CsvShapes,
    testing::Values(
        // Business and home sets of columns: the first that has an address is the
        // contact's; a fax never becomes its phone; Outlook's empty dates are no dates.
        ShapeCase{"outlook.csv",
                  {{F::Name, "Smith, John"}, {F::Company, "Acme, Inc., Sales"},
                   {F::Address, "12 Main St, Suite 4"}, {F::City, "Springfield"}, {F::State, "IL"},
                   {F::Zip, "627011234"}, {F::Phone, "2125550199"}, {F::Remark1, "Orders every spring."},
                   {F::Remark2, "Call before noon."}, {F::Remark3, "Cell: (917) 555-0142"},
                   {F::Remark4, "Fax: (212) 555-0198"}, {F::Remark5, "E-mail: john.smith@acme.example"},
                   {F::Remark6, "Birthday: 5/17/1970"}, {F::Remark7, "Title: Buyer"}},
                  "1 contact added, 0 updated, 0 unchanged, 1 field cut, 0 characters transliterated, "
                  "0 entries skipped; not kept: 1 ADR, 1 ADR country, 1 N prefix, 1 URL; columns not used: "
                  "Spouse"},
        // A byte-order mark and CR LF; numbers by their type column, several values of a
        // column apart by " ::: ".
        ShapeCase{"google.csv",
                  {{F::Name, "Lee, Ann"}, {F::Company, "City Library"}, {F::Address, "1 Oak Ave"},
                   {F::City, "Springfield"}, {F::State, "IL"}, {F::Zip, "62704"}, {F::Phone, "2175550100"},
                   {F::Remark1, "Met at the library."}, {F::Remark2, "Cell: +1 917-555-0142"},
                   {F::Remark3, "E-mail: ann@example.org"}, {F::Remark4, "E-mail: ann.lee@work.example"},
                   {F::Remark5, "Nickname: Annie"}, {F::Remark6, "Birthday: 1970-05-17"},
                   {F::Remark7, "Title: Librarian"}},
                  "1 contact added, 0 updated, 0 unchanged, 1 field cut, 0 characters transliterated, "
                  "0 entries skipped; not kept: 1 ADR country, 1 URL"},
        // Semicolons, as LibreOffice and Excel write in much of Europe.
        ShapeCase{"libreoffice.csv",
                  {{F::Name, "M\x81ller, Hans"}, {F::Company, "B\x84" "ckerei M\x81ller"},
                   {F::Address, "K\x94nigsallee 12"}, {F::City, "D\x81sseldorf"}, {F::Zip, "40212"},
                   {F::Remark1, "Rye; sourdough"}},
                  "2 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
                  "0 entries skipped"},
        ShapeCase{"sheet.csv",
                  {{F::Name, "Bob Jones"}, {F::Address, "5 High St, Apt 2"}, {F::Zip, "10001"},
                   {F::Phone, "2125550100"}, {F::Remark1, "Plays chess on Tuesdays"},
                   {F::Remark2, "E-mail: bob@example.com"}},
                  "1 contact added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
                  "0 entries skipped; columns not used: Favourite colour"},
        ShapeCase{"thunderbird.csv",
                  {{F::Name, "Berg, Carl"}, {F::Company, "Berg & Co"}, {F::Address, "40 Lake Shore Dr, Floor 9"},
                   {F::City, "Chicago"}, {F::State, "IL"}, {F::Zip, "60611"}, {F::Phone, "3125550177"},
                   {F::Remark1, "Prefers e-mail."}, {F::Remark2, "Cell: 312 555 0178"},
                   {F::Remark3, "E-mail: carl@berg.example"}, {F::Remark4, "Birthday: 1964-08-12"}},
                  "1 contact added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
                  "0 entries skipped"}));

// A date a column each for its year, month and day, as one labelled line.
TEST(CsvRead, ADateInThreeColumnsIsOneLine) {
  const struct {
    const char *year, *month, *day, *line;
  } cases[] = {
      {"1964", "8", "12", "Birthday: 1964-08-12"}, {"", "08", "12", "Birthday: --08-12"},
      {"1964", "", "", "Birthday: 1964"},          {"64", "Aug", "12", "Birthday: 64-Aug-12"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    // The second case makes the row "Ann,,08,12", and the absent year becomes a leading "--". In
    // the first, 8 is padded to 08, while in the fourth Aug is no number and is joined as written.
    const corvalin::ImportPlan plan = corvalin::planImport(std::string("Name,Birth Year,Birth Month,Birth Day\n") +
                                                           "Ann," + c.year + "," + c.month + "," + c.day + "\n");
    ASSERT_EQ(plan.records.size(), 1u) << plan.problem;
    // The row with three empty cells expects an empty remark, not a bare "Birthday:" label.
    EXPECT_EQ(corvalin::trimPadding(corvalin::fieldText(plan.records[0].remarks[0])), c.line) << c.year << c.month << c.day;
    EXPECT_TRUE(plan.unusedColumns.empty());
  }
}

TEST(CsvRead, AHeaderThatNamesNoFieldIsRefusedSayingSo) {
  const corvalin::ImportPlan plan = corvalin::planImport("Spouse;Hobby;Colour\nJane;chess;green\n");
  EXPECT_TRUE(plan.records.empty());
  // The names come back separated by commas though the header had semicolons, so the row was split
  // on them before it was refused. Only this part of the wording is pinned.
  EXPECT_NE(plan.problem.find("its first row names none (Spouse, Hobby, Colour)"), std::string::npos)
      << plan.problem;
}

}  // namespace
