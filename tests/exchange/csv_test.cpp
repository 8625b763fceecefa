// CSV rows as spreadsheets write them, and as the export writes them.
#include <gtest/gtest.h>

#include "exchange/csv.h"
#include "exchange_fixture.h"

namespace {

using exchangetest::planOf;
using exchangetest::trimmed;

TEST(CsvRead, ColumnsByHeaderNameQuotedFieldsAndAnUnclosedLastRow) {
  const corvalin::ImportPlan plan = planOf("shuffled.csv");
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
  EXPECT_EQ(corvalin::importSummary(plan),
            "2 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "2 entries skipped: "
            "1 with no field filled in, 1 cut off by the end of the file");
}

TEST(CsvRead, TextWithoutAKnownHeaderIsRefused) {
  for (const std::string text : {"", "a,b,c\n1,2,3\n", "\n\n", "BEGIN:VCAR\n"}) {
    const corvalin::ImportPlan plan = corvalin::planImport(text);
    EXPECT_NE(plan.problem, "") << text;
    EXPECT_TRUE(plan.records.empty()) << text;
  }
  EXPECT_EQ(corvalin::planImport("NAME\nx\n").problem, "");  // any letter case
}

TEST(CsvWrite, HeaderOfTheSixteenFieldsAndFieldsQuotedWhereNeeded) {
  EXPECT_EQ(corvalin::csvHeader(),
            "Name,Company,Address,City,State,Zip,Phone,LD,Custom Dialing String,Remarks line 1,"
            "Remarks line 2,Remarks line 3,Remarks line 4,Remarks line 5,Remarks line 6,"
            "Remarks line 7\r\n");
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Smith, John");
  corvalin::setField(r.company, "5\" Disks \x82");
  corvalin::setField(r.address, "  indented");
  corvalin::setField(r.zip, "62701");
  corvalin::setField(r.phone, "555");
  corvalin::setField(r.remarks[6], "last");
  EXPECT_EQ(corvalin::csvRowOf(r),
            "\"Smith, John\",\"5\"\" Disks \xC3\xA9\",\"  indented\",,,62701,(555)    -,,,,,,,,,last\r\n");
}

}  // namespace
