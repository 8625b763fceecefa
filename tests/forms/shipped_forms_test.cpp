// The two forms built beside the program: their records are the application's records,
// field by field, and their screens carry the fields and the key bars where the
// application's screens expect them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/formkeys.h"
#include "console/builtin_screens.h"
#include "contacts/fields.h"
#include "contacts/records.h"
#include "console/datafiles.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/video.h"
#include "forms/formfiles.h"
#include "platform/headless.h"
#include "screens/library.h"

namespace {

using formedit::FieldType;

// What one field must be: width counts its columns on the screen, stored its bytes in the record.
// twoState is compared only for TwoState fields and holds both choices with the character between
// them.
struct Expected {
  FieldType type;
  int width, stored;
  const char* twoState = "";
};

// One form with its screen. The name is the stem of both the .Frm and the .KSL file, the name of
// the screen inside the library, and the suffix of the test's name. firstRow and firstCol place
// field 1 only.
struct Shipped {
  const char* form;
  size_t recordLength;
  int firstRow, firstCol;
  std::vector<Expected> fields;
  std::vector<console::KeyPlace> keys;  // where the application's screens answer clicks
};

// The order of the fields is the order in the form file, since they are compared by position; a
// field added or moved there needs the same change here. The keys give row, first column, last
// column and key code.
const Shipped kShipped[] = {
    {"corv", corvalin::kContactRecordLength, 5, 31,
     {{FieldType::Text, 27, 27}, {FieldType::Text, 27, 27}, {FieldType::Text, 27, 27},
      {FieldType::Text, 27, 27}, {FieldType::UpperText, 2, 2}, {FieldType::Zip, 10, 10},
      {FieldType::Phone, 14, 14}, {FieldType::TwoState, 1, 1, "Y/N"},
      {FieldType::Text, 52, 52}, {FieldType::Text, 52, 52}, {FieldType::Text, 52, 52},
      {FieldType::Text, 52, 52}, {FieldType::Text, 52, 52}, {FieldType::Text, 52, 52},
      {FieldType::Text, 52, 52}, {FieldType::Text, 52, 52}},
     {{24, 5, 11, console::kKeyF1}, {24, 17, 35, console::kKeyF2},
      {24, 41, 58, console::kKeyF3}, {24, 64, 76, console::kKeyF10}}},
    {"configur", corvalin::kConfigRecordLength, 8, 38,
     {{FieldType::DigitText, 2, 2}, {FieldType::DigitText, 2, 2}, {FieldType::UpperText, 1, 1},
      {FieldType::TwoState, 1, 1, "T/P"}, {FieldType::DigitText, 3, 3}, {FieldType::Text, 15, 15},
      {FieldType::Text, 15, 15}, {FieldType::Text, 15, 15}, {FieldType::TwoState, 1, 1, "Y/N"}},
     {{24, 10, 16, console::kKeyF1}, {24, 26, 51, console::kKeyF2},
      {24, 60, 72, console::kKeyF10}}},
};

// GoogleTest finds this by its argument type and prints the line for a parameter instead of its
// raw bytes. It has to stay in the same namespace as Shipped.
void PrintTo(const Shipped& s, std::ostream* os) {
  *os << s.form << ".Frm and " << s.form << ".KSL: " << s.fields.size() << " fields, "
      << s.recordLength << "-byte records, " << s.keys.size() << " keys";
}

class ShippedForms : public ::testing::TestWithParam<Shipped> {
 protected:
  void SetUp() override {
    headless::start();
    int16_t result = 0;
    console::mouseReset(result);
  }
  void TearDown() override { headless::stop(); }
};

TEST_P(ShippedForms, RecordsAreTheApplicationsRecords) {
  const Shipped& s = GetParam();
  const console::DataFile file(std::string(s.form) + ".Frm", {CORVALIN_BINARY_DIR});
  ASSERT_TRUE(file.found());
  const int16_t count = formedit::countFormFields(file.name());
  // Stops the test before the tables are sized from count. A negative count turns into a huge
  // size_t, so it fails here too.
  ASSERT_EQ(size_t(count), s.fields.size());
  // One element more than there are fields: element 0 holds the form's header and field k is
  // element k, while s.fields counts from 0.
  formedit::FieldTable table(size_t(count) + 1);
  formedit::FormStrings strings(size_t(count) + 1);
  ASSERT_TRUE(formedit::loadForm(file.name(), 0, table, strings));
  EXPECT_EQ(size_t(formedit::formHeader(table[0]).recordLength), s.recordLength);
  EXPECT_EQ(table[1].row, s.firstRow);
  EXPECT_EQ(table[1].leftCol, s.firstCol);
  for (size_t k = 1; k <= s.fields.size(); ++k) {
    const Expected& e = s.fields[k - 1];
    const formedit::FieldDef& f = table[k];
    EXPECT_EQ(f.type, int16_t(e.type)) << "field " << k;
    EXPECT_EQ(f.rightCol - f.leftCol + 1, e.width) << "field " << k;
    EXPECT_EQ(f.storedLength, e.stored) << "field " << k;
    if (e.type == FieldType::TwoState) {
      // The length of 3 is given so that the text does not depend on a terminating NUL in the
      // field definition.
      EXPECT_EQ(std::string(f.twoStateChars, 3), e.twoState) << "field " << k;
    }
    EXPECT_FALSE(strings[k][1].empty()) << "field " << k << " has no help";
    // 64 is also the longest line of the message box, so help of this length without returns stays
    // on one line.
    EXPECT_LE(strings[k][1].size(), 64u) << "field " << k;
  }
}

TEST_P(ShippedForms, ScreenCarriesTheFieldsAndTheKeyBar) {
  const Shipped& s = GetParam();
  const console::DataFile form(std::string(s.form) + ".Frm", {CORVALIN_BINARY_DIR});
  formedit::FieldTable table(s.fields.size() + 1);
  formedit::FormStrings strings(s.fields.size() + 1);
  ASSERT_TRUE(formedit::loadForm(form.name(), 0, table, strings));

  const console::DataFile file(std::string(s.form) + ".KSL", {CORVALIN_BINARY_DIR});
  std::string name = file.name();
  std::vector<uint16_t> library(size_t(scrndisp::librarySize(name)) + 1);
  // Starting from -1 means a status that is never set cannot pass for success.
  int16_t status = -1, mode = 0;
  scrndisp::loadLibrary(name, library, status);
  ASSERT_EQ(status, 0);
  std::string screen = s.form;
  scrndisp::showLibraryScreen(screen, library, 0, mode, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(mode >> 8, 25);
  // The form and the screen are separate files. Checking each column of each field for the field
  // colour catches a field moved or widened in only one of them.
  for (size_t k = 1; k < table.size(); ++k)
    for (int c = table[k].leftCol; c <= table[k].rightCol; ++c)
      EXPECT_EQ(headless::attrAt(table[k].row, c), 0x70) << "field " << k << " column " << c;

  const console::KeyBar places = corvalin::formKeyBar(s.form);
  // Must hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(places.size(), s.keys.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const console::KeyPlace& want = s.keys[i];
    // Function key codes are negative scan codes: F1 is -59, giving 59 - 58 = 1 and "F1-", and F10
    // is -68, giving "F10-".
    const std::string label = "F" + std::to_string(-want.code - 58) + "-";
    EXPECT_EQ(places[i].code, want.code) << label;
    EXPECT_EQ(places[i].row, want.row) << label;
    EXPECT_EQ(places[i].firstCol, want.firstCol) << label;
    EXPECT_EQ(places[i].lastCol, want.lastCol) << label;
    EXPECT_EQ(headless::textAt(want.row, want.firstCol, int(label.size())), label);
    // A character in the last column and a blank right after it show that the clickable place ends
    // exactly where the label does.
    EXPECT_NE(headless::charAt(want.row, want.lastCol), ' ');
    EXPECT_EQ(headless::charAt(want.row, want.lastCol + 1), ' ');
  }
}

// The record form built from data/forms/corv.fields names and places its fields as the
// contact's table does, which is what the program checks when it opens it.
TEST(ShippedRecordForm, FieldsAreTheContactTable) {
  const console::DataFile file("corv.Frm", {CORVALIN_BINARY_DIR});
  ASSERT_TRUE(file.found());
  const int16_t count = formedit::countFormFields(file.name());
  ASSERT_EQ(size_t(count), corvalin::kContactFields.size());
  formedit::FieldTable table(size_t(count) + 1);
  formedit::FormStrings strings(size_t(count) + 1);
  ASSERT_TRUE(formedit::loadForm(file.name(), 0, table, strings));
  for (const corvalin::ContactField& field : corvalin::kContactFields) {
    // Field ids count from 0, but element 0 of the table is the header.
    const formedit::FieldDef& def = table[size_t(field.id) + 1];
    std::string name(def.fieldName, sizeof def.fieldName);
    // The name is padded with blanks to a fixed size, so they are cut off before comparing. For an
    // all-blank name find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an empty
    // string.
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), field.formName);
    // bufferPos counts from 1 and offset from 0: a field at the very start of the record has 1 and
    // 0.
    EXPECT_EQ(size_t(def.bufferPos - 1), field.offset) << field.formName;
    EXPECT_EQ(size_t(def.storedLength), field.width) << field.formName;
    EXPECT_EQ(def.row, field.viewRow) << field.formName << ": the viewing screen shows it where the form has it";
    EXPECT_EQ(def.leftCol, field.viewCol) << field.formName;
  }
}

// The form's name becomes the end of each test's name, so it may hold only letters, digits and
// underscores, and no two forms may share one.
INSTANTIATE_TEST_SUITE_P(Forms, ShippedForms, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return std::string(info.param.form); });

}  // namespace
