#include "../support/no_override.h"
#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"

namespace {

using namespace apptest;


class ViewRecords : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto bob = contact("bob", "Low Inc", "2125550000");
    corvalin::setField(bob.city, "Springfield");
    corvalin::setField(bob.state, "IL");
    corvalin::setField(bob.zip, "627011234");
    corvalin::setField(bob.remarks[6], "last remark");
    writeDirectory({bob, contact("Carol", "Acme", "3125551111"), contact("Bob", "High")});
  }
  // corv.log as its CR LF lines.
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    const std::string text = fileText(corvalin::kCallLogFile);
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
  // Enter on the chosen line of the selection window opens the viewing screen.
  void open(int downs = 0) {
    for (int i = 0; i < downs; ++i) headless::extended(console::kScanDown);
    headless::key(console::kKeyEnter);
  }
};

TEST_F(ViewRecords, ListsSortedAndShowsTheChosenRecord) {
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "Corvalin Selection Window"));
    EXPECT_EQ(headless::textAt(7, 6, 12), " Bob        ");
    EXPECT_EQ(headless::textAt(8, 6, 8), " Carol  ");
    EXPECT_EQ(headless::textAt(9, 6, 5), " bob ");  // small letters after capitals
  });
  open(2);
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "Corvalin Record Viewing"));
    EXPECT_EQ(headless::textAt(5, 31, 4), "bob ");
    EXPECT_EQ(headless::textAt(6, 31, 7), "Low Inc");
    EXPECT_EQ(headless::textAt(8, 31, 11), "Springfield");
    EXPECT_EQ(headless::textAt(9, 31, 2), "IL");
    EXPECT_EQ(headless::textAt(9, 44, 10), "62701-1234");
    EXPECT_EQ(headless::textAt(10, 31, 14), "(212) 555-0000");
    EXPECT_EQ(headless::textAt(10, 58, 1), "N");
    EXPECT_EQ(headless::textAt(21, 15, 11), "last remark");
    EXPECT_EQ(headless::attrAt(21, 15), 0x70);
    EXPECT_TRUE(rowHas(24, "F2-Dial"));
  });
  headless::extended(console::kScanF10);
  corvalin::memoRequested = -1;
  setModemPort('1');
  corvalin::viewRecords();
  EXPECT_EQ(corvalin::fieldText(corvalin::currentRecord.company).substr(0, 7), "Low Inc");
  EXPECT_EQ(corvalin::memoRequested, 0);
  EXPECT_EQ(corvalin::callRequested, 0);
}

TEST_F(ViewRecords, F10InTheSelectionWindowChangesNoFlag) {
  corvalin::memoRequested = -1;
  headless::extended(console::kScanF10);
  corvalin::viewRecords();
  EXPECT_EQ(corvalin::memoRequested, -1);
  EXPECT_EQ(corvalin::callRequested, 0);
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

struct KeyCase {
  const char* name;
  char port;
  std::vector<int> keys;  // negative: extended scan code
  int16_t call, memoOnly;
  int logEntries;
};

TEST_F(ViewRecords, KeyTablesWithAndWithoutAModem) {
  const std::vector<KeyCase> cases = {
      {"modem F2 dials", '1', {console::kKeyF2}, -1, 0, 0},
      {"blank port counts as a modem", ' ', {console::kKeyF2}, -1, 0, 0},
      {"modem ignores F3 F4", '2', {console::kKeyF3, console::kKeyF4, console::kKeyF10}, 0, 0, 0},
      {"no modem ignores F2", 'N', {console::kKeyF2, console::kKeyF10}, 0, 0, 0},
      {"no modem logs twice", 'N', {console::kKeyF3, console::kKeyF3, console::kKeyF10}, 0, 0, 2},
      {"no modem F4 asks for the memo", 'N', {console::kKeyF4}, -1, -1, 0},
      // Characters whose codes equal the scan codes of F2, F3, F4 and F10 do nothing.
      {"ordinary keys never act", 'N', {'<', '=', '>', 'D', console::kKeyF10}, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(corvalin::kCallLogFile);
    corvalin::callRequested = corvalin::memoOnly = 0;
    setModemPort(c.port);
    open();
    for (int k : c.keys) k < 0 ? headless::extended(uint8_t(-k)) : headless::key(uint8_t(k));
    corvalin::viewRecords();
    EXPECT_EQ(headless::stepsLeft(), 0u);
    EXPECT_EQ(corvalin::callRequested, c.call);
    EXPECT_EQ(corvalin::memoOnly, c.memoOnly);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), size_t(c.logEntries) * 3);
    if (c.logEntries == 2) {
      EXPECT_EQ(lines[1], " Bob" + std::string(24, ' ') + "High" + std::string(23, ' ') + "(555) 123-4567");
      EXPECT_EQ(lines[4], lines[1]);
    }
  }
}

TEST_F(ViewRecords, NoModemKeyBarAndItsMousePlaces) {
  setModemPort('N');
  open();
  headless::call([] {
    EXPECT_TRUE(rowHas(24, "F3-Log Call"));
    EXPECT_FALSE(rowHas(24, "F2-Dial"));
  });
  headless::mousePress(1, 20, 24);  // held for a second: still one logged call
  headless::ticks(20);
  headless::mouseRelease(1, 20, 24);
  headless::call([] { EXPECT_TRUE(rowHas(25, "The call to Bob was logged in corv.log.")) << headless::rowText(25); });
  click(40, 24);  // F4-Memo place
  open();
  corvalin::viewRecords();
  EXPECT_EQ(logLines().size(), 3u);
  EXPECT_EQ(corvalin::memoRequested, -1);
  EXPECT_EQ(corvalin::callRequested, 0);
  EXPECT_EQ(corvalin::memoHeader.name.substr(0, 3), "Bob");
  // An empty city part is still followed by the state and the zip.
  EXPECT_EQ(corvalin::memoHeader.cityStateZip, "," + std::string(10, ' '));

  click(60, 24);  // F10-Main Menu place
  corvalin::viewRecords();
  EXPECT_EQ(corvalin::memoRequested, 0);
}

TEST_F(ViewRecords, AButtonStillHeldFromTheListDoesNotActOnTheKeyBar) {
  setModemPort('N');
  // A double click whose second press lasts until the viewing screen has put the pointer
  // on F4-Memo.
  press(20, 7);
  headless::ticks(3);
  headless::mousePress(1, 20, 7);
  headless::ticks(8);
  headless::mouseRelease(1, 20, 7);
  click(20, 24);  // a fresh press on F3-Log Call still acts
  headless::extended(console::kScanF10);
  corvalin::viewRecords();
  EXPECT_EQ(headless::stepsLeft(), 0u);
  EXPECT_EQ(corvalin::memoRequested, 0);
  EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(ViewRecords, ModemMousePlacesAndSelectionMouse) {
  setModemPort('1');
  click(20, 8);  // the second line
  headless::call([] { EXPECT_EQ(headless::attrAt(8, 6), 0x70); });
  doubleClick(20, 9);  // opens the third
  click(26, 24);
  corvalin::viewRecords();
  EXPECT_EQ(corvalin::callRequested, -1);
  EXPECT_EQ(corvalin::fieldText(corvalin::currentRecord.name).substr(0, 4), "bob ");

  corvalin::callRequested = 0;
  click(8, 24);  // F10-Menu in the selection window
  corvalin::viewRecords();
  EXPECT_EQ(corvalin::callRequested, 0);
}

// Viewing and dialling only read the data files, so files the user may not write still
// serve: the configuration is read, the contact shown and dialled.
TEST_F(ViewRecords, ReadOnlyDataFilesAreViewedAndDialled) {
  corvalin::ConfigRecord modem = corvalin::blankConfig();
  corvalin::setField(modem.modemPort, "1");
  corvalin::setField(modem.dialingMode, "T");
  std::string why;
  ASSERT_TRUE(corvalin::storeConfig(modem, why)) << why;
  for (const char* file : {corvalin::kDirectoryFile, corvalin::kConfigFile})
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  const test_support::WithoutFileOverride readOnly;
  corvalin::config = corvalin::readConfig();
  open();
  headless::extended(console::kScanF2);
  corvalin::viewRecords();
  ASSERT_EQ(corvalin::callRequested, -1);
  headless::extended(console::kScanF10);
  corvalin::callScreen();
  EXPECT_EQ(headless::serialSent(1), "ATDT1234567    \r\n");
}

}  // namespace
