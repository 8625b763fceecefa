/*
 * Checks the fixed-width contact and configuration records, the text built from them, and the
 * files that hold the configuration and the call log. The first tests touch no file: they compare
 * field offsets and formatted strings with literal values. The RecordFiles tests then write and
 * read real files through the library and look at bytes, sizes and modes. Layout and text depend
 * on each other, since the widths of name, company and phone decide the columns of the list line
 * and of the log's name line.
 */
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "contacts/calllog.h"
#include "contacts/settings.h"
#include "app_fixture.h"

namespace {

using namespace corvalin;
using apptest::fileMode;
using apptest::fileText;
using apptest::AppTest;

TEST(RecordLayout, FieldsSitAtTheirStoredOffsets) {
  struct Field { const char* name; size_t offset, stored; };
  // Neighbouring numbers limit a field's width: state at 108 and zip at 110 leave two bytes for
  // state. The last ConfigRecord field starts at 54, which fits the 55-byte file checked further
  // down. Moving a field would make files already written read wrongly.
  const Field fields[] = {
      {"company", offsetof(ContactRecord, company), 27},
      {"state", offsetof(ContactRecord, state), 108},
      {"zip", offsetof(ContactRecord, zip), 110},
      {"phone", offsetof(ContactRecord, phone), 120},
      {"ld", offsetof(ContactRecord, ld), 134},
      {"customDial", offsetof(ContactRecord, customDial), 135},
      {"remarks", offsetof(ContactRecord, remarks), 187},
      {"modemPort", offsetof(ConfigRecord, modemPort), 4},
      {"dialWait", offsetof(ConfigRecord, dialWait), 6},
      {"modemSetup", offsetof(ConfigRecord, modemSetup), 9},
      {"localPrefix", offsetof(ConfigRecord, localPrefix), 24},
      {"longDistancePrefix", offsetof(ConfigRecord, longDistancePrefix), 39},
      {"memoHeading", offsetof(ConfigRecord, memoHeading), 54},
  };
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.stored) << f.name;
}

TEST(TextForms, PhoneListLineAndDates) {
  EXPECT_EQ(formatPhone("5551234567    "), "(555) 123-4567");
  // A blank number keeps its punctuation, so the result is 14 characters wide either way and
  // columns stay aligned.
  EXPECT_EQ(formatPhone("              "), "(   )    -    ");
  ContactRecord r = apptest::contact("Ann Smith", "Acme", "5551234567", 'N');
  const std::string line = listLine(r);
  // One blank, 27 for the name, 27 for the company, 14 for the phone and a closing blank make 70,
  // so the company starts at 28 and the phone at 55.
  ASSERT_EQ(line.size(), 70u);
  EXPECT_EQ(line.substr(0, 10), " Ann Smith");
  EXPECT_EQ(line.substr(28, 4), "Acme");
  EXPECT_EQ(line.substr(55, 14), "(555) 123-4567");
  EXPECT_EQ(line.back(), ' ');

  EXPECT_EQ(longDateText({1991, 3, 7, 9, 5, 0}), "Mar 07, 1991");
  EXPECT_EQ(longDateText({2024, 12, 31, 0, 0, 0}), "Dec 31, 2024");
}

TEST(TextForms, ClockTextByHour) {
  struct Case { int hour, minute; const char* text; };
  // Hours 1 to 12 are padded to two digits. Hour 0 and hours from 13 on get a leading blank and no
  // padding, so 13:45 gives seven characters but 23:05 gives eight.
  const Case cases[] = {{9, 5, "09:05am"},  {1, 0, "01:00am"},  {12, 0, "12:00pm"},
                        {0, 30, " 12:30am"}, {13, 45, " 1:45pm"}, {23, 5, " 11:05pm"},
                        {11, 59, "11:59am"}};
  for (const Case& c : cases)
    EXPECT_EQ(clockText({1991, 3, 7, c.hour, c.minute, 10}), c.text) << c.hour;
}

TEST(TextForms, CityStateZipLine) {
  ContactRecord r = blankContact();
  setField(r.city, "Boise");
  setField(r.state, "ID");
  setField(r.zip, "83702");
  EXPECT_EQ(cityStateZipLine(r), "Boise, ID  83702");
  setField(r.zip, "837021234");
  EXPECT_EQ(cityStateZipLine(r), "Boise, ID  83702-1234");
  setField(r.city, "San Luis Obispo");  // an inner blank is kept
  EXPECT_EQ(cityStateZipLine(r), "San Luis Obispo, ID  83702-1234");
  setField(r.city, std::string(27, 'X'));
  // A 27-letter city loses its last letter, which puts the comma at index 26.
  EXPECT_EQ(cityStateZipLine(r).substr(0, 27), std::string(26, 'X') + ",");
  setField(r.city, "");
  EXPECT_EQ(cityStateZipLine(r), ", ID  83702-1234");
  // With false as second argument an empty city empties the whole line, state and zip included;
  // memoHeaderFor gives the same result.
  EXPECT_EQ(cityStateZipLine(r, false), "");
  EXPECT_EQ(memoHeaderFor(r).cityStateZip, "");
}

TEST(TextForms, CallLogEntryLines) {
  ContactRecord r = apptest::contact("Ann Smith", "Acme", "5551234567", 'N');
  CallLogEntry e = callLogEntry(r, {1991, 3, 7, 9, 5, 0});
  EXPECT_EQ(e.dateLine, " Mar 07, 1991     09:05am");
  // The list line's layout without its closing blank, hence 69 and not 70.
  ASSERT_EQ(e.nameLine.size(), 69u);
  EXPECT_EQ(e.nameLine.substr(55), "(555) 123-4567");
  EXPECT_EQ(e.ruleLine, std::string(80, '-'));
}

using RecordFiles = AppTest;

TEST_F(RecordFiles, MissingConfigIsCreatedAndReadsBlank) {
  ConfigRecord c = readConfig();
  // The record is compared as raw bytes, so a padding byte or a zero terminator in the struct
  // would fail here.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&c), sizeof c), std::string(55, ' '));
  EXPECT_TRUE(std::filesystem::exists(kConfigFile));
  EXPECT_EQ(fileMode(kConfigFile), 0600u);
  ConfigRecord w = apptest::modemConfig('2', "ATZ", " 12", "9", "8,");
  std::string why;
  ASSERT_TRUE(storeConfig(w, why)) << why;
  ConfigRecord r = readConfig();
  EXPECT_EQ(std::memcmp(&r, &w, sizeof w), 0);
  EXPECT_EQ(fileText(kConfigFile).size(), 55u);
}

TEST_F(RecordFiles, CallLogAppendsCrLfLinesAndSoundsTune) {
  ContactRecord r = apptest::contact("Ann Smith", "Acme", "5551234567", 'N');
  std::string why;
  EXPECT_TRUE(appendCallLogEntry(r, why));
  EXPECT_TRUE(appendCallLogEntry(r, why));
  EXPECT_EQ(fileMode(kCallLogFile), 0600u);
  const std::string log = fileText(kCallLogFile);
  // Halving finds the second entry because both are equally long: 25 + 69 + 80 characters and
  // three CR LF pairs, 180 bytes each.
  const std::string entry2 = log.substr(log.size() / 2);
  ASSERT_EQ(log.size(), 2 * (25 + 2 + 69 + 2 + 80 + 2u)) << log;
  EXPECT_EQ(entry2.substr(25, 2), "\r\n");
  EXPECT_EQ(entry2.substr(27, 69), " " + fieldText(r.name) + fieldText(r.company) +
                                         "(555) 123-4567");
  EXPECT_EQ(entry2.substr(96), "\r\n" + std::string(80, '-') + "\r\n");
  ASSERT_EQ(headless::tunes().size(), 2u);
}

TEST_F(RecordFiles, AnUnwritableLogSaysWhyAndTheProgramGoesOn) {
  // A folder under the log's name makes opening fail whatever the user's rights, even for root.
  std::filesystem::create_directory(kCallLogFile);  // cannot be opened as a file
  std::string why;
  EXPECT_FALSE(appendCallLogEntry(blankContact(), why));
  EXPECT_EQ(why, "corv.log is a folder, not a file");
  // The tune belongs to a successful append, so a failed one stays silent.
  EXPECT_TRUE(headless::tunes().empty());
}

}  // namespace
