// Form files: the field table and form strings loadForm fills, chained forms, the text
// sections, and the files it refuses with the tables left as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forms/formcalc.h"
#include "forms/formfiles.h"
#include "form_fixture.h"
#include "platform/vpc.h"

namespace {

using formedit::FieldDef;
using formedit::FieldTable;
using formedit::FieldType;
using formedit::FormStrings;
using formtest::field;
using formtest::formBytes;

// Three fields: Text (5 wide), Integer, Double.
std::vector<FieldDef> threeFields() {
  // After the type come the row, the left and right columns and the stored bytes. The stored sizes
  // 5, 2 and 8 add up to the 15-byte record the tests below expect.
  return {field("Name", FieldType::Text, 5, 31, 35, 5),
          field("Qty", FieldType::Integer, 6, 31, 36, 2),
          field("Price", FieldType::Double, 7, 31, 40, 8)};
}

// The table and strings stay between loads within one test, so a second load can chain onto the
// first. Call size() before load(), which passes both on without sizing them.
class FormFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    vpc::reset();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/corvalin-frm-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& bytes, const std::string& name = "form.Frm") {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Opening it again truncates the previous form.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return dir_ + "/" + name;
  }
  bool load(const std::string& bytes, int16_t firstSlot = 0) {
    return formedit::loadForm(write(bytes), firstSlot, table, strings);
  }
  // Slots include the header's, so three fields need four. Assigning replaces each element, and
  // nothing from an earlier case survives.
  void size(size_t slots) {
    table.assign(slots, FieldDef{});
    strings.assign(slots, {});
  }
  std::string dir_;
  FieldTable table;
  FormStrings strings;
};

TEST_F(FormFiles, FieldsFollowOneAnotherInTheRecordBuffer) {
  size(4);
  ASSERT_TRUE(load(formBytes(threeFields())));
  EXPECT_EQ(formedit::formHeader(table[0]).fieldCount, 3);
  EXPECT_EQ(formedit::formHeader(table[0]).recordLength, 15);
  // Positions count from 1: the 5-byte name puts Qty at 6, its 2 bytes put Price at 8, and Price's
  // 8 bytes end at 15.
  EXPECT_EQ(table[1].bufferPos, 1);
  EXPECT_EQ(table[2].bufferPos, 6);
  EXPECT_EQ(table[3].bufferPos, 8);
  EXPECT_EQ(std::string(table[3].fieldName, 8), "Price   ");
  // The joined help and formula are empty only when both are.
  for (size_t k = 1; k < 4; ++k) EXPECT_EQ(strings[k][1] + strings[k][2], "") << k;
  EXPECT_EQ(formedit::lastFieldSlot(table), 3);
  // The name goes in without an extension, and form.Frm is found because the temporary path holds
  // no dot.
  EXPECT_EQ(formedit::countFormFields(dir_ + "/form"), 3);
  EXPECT_EQ(formedit::countFormFields(dir_ + "/missing"), 0);
}

TEST_F(FormFiles, FileNamesGetFrmOnlyWithoutAnyDot) {
  EXPECT_EQ(formedit::formFileName("corv"), "corv.Frm");
  EXPECT_EQ(formedit::formFileName("corv.frm"), "corv.frm");
  // The dot counts even in a directory name, so nothing is appended here.
  EXPECT_EQ(formedit::formFileName("my.dir/corv"), "my.dir/corv");
}

TEST_F(FormFiles, HelpAndFormulaSections) {
  const struct {
    const char* what;
    // A section is a letter, H for help or C for formulas, followed at once by one line per field
    // in slot order. A blank line still uses up its field's turn, which is how "Qty*2" gets to
    // field 3.
    std::string sections;
    std::vector<std::string> help, formulas;
  } cases[] = {
      {"help, then formulas", "H" "Your name\r\n\r\nUnit price\r\n" "C\r\n\r\nQty*2\r\n",
       {"Your name", "", "Unit price"}, {"", "", formedit::fieldToken(2) + "*2"}},
      {"a short help section at the end", "HFirst\r\nSecond", {"First", "Second", ""}, {"", "", ""}},
      {"an end-of-file mark ends the last line", "HA\r\nB\x1a", {"A", "B", ""}, {"", "", ""}},
      {"a later section overwrites", "Ha\r\nb\r\nc\r\nHx\r\ny\r\nz\r\n", {"x", "y", "z"}, {"", "", ""}},
      {"a line of 193 characters", "H" + std::string(193, 'h') + "\r\nB\r\nC\r\n",
       {std::string(193, 'h'), "B", "C"}, {"", "", ""}},
      {"a line over 193 characters ends the sections",
       "HA\r\n" + std::string(194, 'h') + "\r\nC\r\nHZ\r\nZ\r\nZ\r\n", {"A", "", ""}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    size(4);
    // An overlong line does not refuse the file: loading succeeds, and the lines before it are
    // kept.
    ASSERT_TRUE(load(formBytes(threeFields(), c.sections))) << c.what;
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(strings[k + 1][1], c.help[k]) << c.what << ", field " << k + 1;
      EXPECT_EQ(strings[k + 1][2], c.formulas[k]) << c.what << ", field " << k + 1;
    }
  }
}

TEST_F(FormFiles, FormulasNameFieldsAsWholeWords) {
  std::vector<FieldDef> fields = threeFields();
  // "Pri" is also the start of "Price". Replacing it as plain text would break the longer name, so
  // the formula below uses both.
  fields.push_back(field("Pri", FieldType::Double, 8, 31, 40, 8));
  size(5);
  // The C line and the two after it are empty, which leaves the formula to the fourth field.
  ASSERT_TRUE(load(formBytes(fields, "C\r\n\r\n\r\nPrice*Qty+Pri\r\n")));
  EXPECT_EQ(strings[4][2],
            formedit::fieldToken(3) + "*" + formedit::fieldToken(2) + "+" + formedit::fieldToken(4));
}

TEST_F(FormFiles, ChainedFormsContinueTheRecord) {
  // Two headers and six fields: the first form takes slots 0-3, the second has its header in 4 and
  // its fields in 5-7.
  size(8);
  ASSERT_TRUE(load(formBytes(threeFields())));
  const std::vector<FieldDef> second = {field("Note", FieldType::Text, 9, 1, 10, 10),
                                        field("When", FieldType::Date, 10, 1, 10, 2),
                                        field("Qty2", FieldType::Integer, 11, 1, 6, 2)};
  // Help lines count from the second form's own first field, so the second line belongs to slot 4
  // + 2 = 6.
  ASSERT_TRUE(load(formBytes(second, "H\r\nA date\r\n\r\n"), 4));
  EXPECT_EQ(table[5].bufferPos, 16);
  EXPECT_EQ(table[6].bufferPos, 26);
  EXPECT_EQ(table[7].bufferPos, 28);
  // The header in slot 0 carries the length of the whole chain: 15 + 10 + 2 + 2 = 29.
  EXPECT_EQ(formedit::formHeader(table[0]).recordLength, 29);
  EXPECT_EQ(formedit::formHeader(table[4]).fieldCount, 3);
  EXPECT_EQ(strings[6][1], "A date");
  EXPECT_EQ(formedit::lastFieldSlot(table), 7);
}

TEST_F(FormFiles, UnsoundFormsAreRefusedAndTheTablesKept) {
  // Changes one field of a good form, counted from 1. The help line is there so that a load which
  // stored text before refusing would overwrite the "kept" marker.
  auto with = [](std::function<void(FieldDef&)> change, int which = 1) {
    std::vector<FieldDef> fields = threeFields();
    change(fields[size_t(which - 1)]);
    return formBytes(fields, "Hhelp\r\n");
  };
  auto memo = [](int top, int left, int bottom, int right) {
    return [=](FieldDef& f) {
      f = field("Memo", FieldType::Memo, top, left, right, 0);
      // A memo keeps its bottom row in resultType, the member that names the result's type in a
      // calculated field.
      f.resultType = int16_t(bottom);
    };
  };
  const std::string good = formBytes(threeFields());
  std::string wrongHeaderType = good;
  wrongHeaderType[10] = 1;
  std::string countZero = good;
  countZero[0] = 0;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no fields", countZero},
      {"more fields than the tables hold", formBytes({threeFields()[0], threeFields()[0],
                                                      threeFields()[0], threeFields()[0]})},
      {"records cut short", good.substr(0, 64 * 3 + 10)},
      {"a header that is no header", wrongHeaderType},
      {"column 0", with([](FieldDef& f) { f.leftCol = 0; })},
      {"column 81", with([](FieldDef& f) { f.rightCol = 81; })},
      {"left after right", with([](FieldDef& f) { f.leftCol = 40; })},
      {"row 0", with([](FieldDef& f) { f.row = 0; })},
      {"row 26 on 25 rows", with([](FieldDef& f) { f.row = 26; })},
      {"text wider than stored", with([](FieldDef& f) { f.storedLength = 4; })},
      {"text narrower than stored", with([](FieldDef& f) { f.storedLength = 6; })},
      {"integer stored in 1 byte", with([](FieldDef& f) { f.storedLength = 1; }, 2)},
      {"double stored in 4 bytes", with([](FieldDef& f) { f.storedLength = 4; }, 3)},
      {"no stored bytes", with([](FieldDef& f) { f.storedLength = 0; }, 2)},
      {"unknown type 12", with([](FieldDef& f) { f.type = 12; }, 2)},
      {"type 0", with([](FieldDef& f) { f.type = 0; }, 2)},
      {"calculated as a memo", with([](FieldDef& f) {
         f.type = int16_t(FieldType::Calculated);
         f.resultType = int16_t(FieldType::Memo);
       }, 2)},
      {"choice list wider than the screen", with([](FieldDef& f) {
         // Columns 1-75 are one more than the 74 accepted at the end of this test.
         f = field("Pick", FieldType::Choice, 5, 1, 75, 75);
       })},
      {"memo of 2 rows", with(memo(10, 1, 11, 40))},
      {"memo of 10 columns", with(memo(10, 1, 14, 10))},
      {"memo below the screen", with(memo(20, 1, 26, 40))},
      {"record over 32767 bytes", with([](FieldDef& f) {
         // The other two fields add 5 + 8 bytes to these 32767, so only the sum breaks the limit.
         f.rightCol = 80;
         f.storedLength = 32767;
         f.type = int16_t(FieldType::Phone);
       }, 2)},
      {"every field protected", [] {
         std::vector<FieldDef> fields = threeFields();
         for (FieldDef& f : fields) f.protectedFlag = -1;
         return formBytes(fields);
       }()},
  };
  for (const auto& c : cases) {
    size(4);
    // These markers sit in slots a successful load would fill. They survive only if the whole file
    // is checked before either table is written.
    strings[1][1] = "kept";
    table[2].row = 77;
    EXPECT_FALSE(load(c.bytes)) << c.what;
    EXPECT_EQ(strings[1][1], "kept") << c.what;
    EXPECT_EQ(table[2].row, 77) << c.what;
    EXPECT_EQ(formedit::formHeader(table[0]).recordLength, 0) << c.what;
  }
  size(4);
  // Rows 10-12 and columns 1-11 are one row and one column more than the refused memos of 2 rows
  // and 10 columns.
  EXPECT_TRUE(load(with(memo(10, 1, 12, 11)))) << "the smallest memo window, storing nothing";
  // Qty starts at position 1 because the memo before it takes no room in the record.
  EXPECT_EQ(table[2].bufferPos, 1);
  size(4);
  EXPECT_TRUE(load(with([](FieldDef& f) { f = field("Pick", FieldType::Choice, 5, 7, 80, 74); })))
      << "the widest choice list";
  EXPECT_FALSE(formedit::loadForm(dir_ + "/missing", 0, table, strings));
}

}  // namespace
