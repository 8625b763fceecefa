// The configuration screen: the settings shown in the form, stored in corv.cfg with F2
// (codes corrected, the bytes past the record kept, a failed write said on row 25) and
// used by the next call at once; F10 leaves everything as it was.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialing.h"
#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"
#include "platform/vpc.h"

namespace {

using namespace apptest;
using corvalin::config;
using corvalin::ConfigRecord;

std::string recordBytes(const ConfigRecord& c) {
  return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

// Even as root no file may grow past a few bytes while it stands: a scratch file of the
// whole record cannot be written.
class TinyFiles {
 public:
  TinyFiles() {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old_;
    tiny.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~TinyFiles() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  struct rlimit old_{};
  void (*handler_)(int) = nullptr;
};

class ConfigScreen : public AppTest {
 protected:
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static void tab(int times = 1) {
    for (int k = 0; k < times; ++k) headless::key(console::kKeyTab);
  }
  static void run() { corvalin::configurationScreen(); }
};

TEST_F(ConfigScreen, AFirstVisitStoresTheDefaultCodes) {
  put(corvalin::kConfigFile, "");
  headless::call([] {
    for (int row = 8; row <= 16; ++row) EXPECT_EQ(headless::charAt(row, 38), ' ') << row;
  });
  headless::extended(console::kScanF2);
  headless::extended(console::kScanF10);
  run();
  const std::string expected = "    NT" + std::string(48, ' ') + "N";
  EXPECT_EQ(fileText(corvalin::kConfigFile), expected);
  EXPECT_EQ(recordBytes(config), expected) << "in effect at once";
  ASSERT_EQ(headless::tunes().size(), 1u);
}

TEST_F(ConfigScreen, TheSettingsShowAndTheNextCallUsesTheStoredOnes) {
  corvalin::setField(config.modemPort, "2");
  corvalin::setField(config.modemSetup, "ATQ");
  put(corvalin::kConfigFile, recordBytes(config) + "tail");
  headless::call([] {
    EXPECT_EQ(headless::charAt(10, 38), '2');
    EXPECT_EQ(headless::textAt(13, 38, 3), "ATQ");
  });
  tab(2);
  headless::keys("1");   // Modem port; the field is full, the cursor goes on
  headless::keys("p");   // Dialing mode: P in capitals
  headless::keys("0");   // Dial wait
  tab();
  headless::keys("ATZ");
  tab();
  headless::keys("9,");
  tab();
  headless::keys("8,");
  headless::extended(console::kScanF2);
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(fileText(corvalin::kConfigFile), recordBytes(config) + "tail") << "bytes past 55 kept";
  EXPECT_EQ(config.modemPort[0], '1');
  EXPECT_EQ(config.dialingMode[0], 'P');

  corvalin::currentRecord = contact("Ann", "", "5551234567");
  corvalin::callRequested = -1;
  headless::extended(console::kScanF10);
  corvalin::callScreen();
  EXPECT_EQ(headless::serialSent(1), "ATZ\r\nATDP9,1234567    \r\n");
}

TEST_F(ConfigScreen, InvalidCodesAreStoredAsTheirDefaults) {
  tab(2);
  headless::keys("x");  // Modem port: X is no port
  headless::keys("t");  // Dialing mode
  tab(5);
  headless::keys("y");  // Memo heading
  headless::key(console::kKeyShiftTab);
  headless::extended(console::kScanF2);
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(config.modemPort[0], 'N');
  EXPECT_EQ(config.dialingMode[0], 'T');
  EXPECT_EQ(config.memoHeading[0], 'Y');
}

TEST_F(ConfigScreen, F10AfterChangesKeepsTheFileAndTheSettings) {
  corvalin::setField(config.localPrefix, "9,");
  const std::string file = recordBytes(config) + "more";
  put(corvalin::kConfigFile, file);
  const std::string before = recordBytes(config);
  headless::keys("42");
  tab(4);
  headless::keys("ATDT");
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(fileText(corvalin::kConfigFile), file);
  EXPECT_EQ(recordBytes(config), before);
  EXPECT_TRUE(headless::tunes().empty());
  uint8_t start = 0, end = 0;
  vpc::getCursorShape(start, end);
  EXPECT_TRUE(start & 0x20) << "the text cursor is hidden again for the menu";
}

TEST_F(ConfigScreen, AFailedWriteKeepsTheOldFileAndSaysSo) {
  const std::string file = recordBytes(config);
  put(corvalin::kConfigFile, file);
  const std::string before = recordBytes(config);
  const TinyFiles tiny;
  headless::keys("12");
  headless::extended(console::kScanF2);
  headless::call([] {
    EXPECT_TRUE(rowHas(25, "Not stored: the file-size limit is reached. The settings stay"))
        << headless::rowText(25);
  });
  headless::keys("3");  // the next key takes the notice down
  headless::call([] { EXPECT_FALSE(rowHas(25, "Not stored")); });
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(fileText(corvalin::kConfigFile), file);
  EXPECT_EQ(recordBytes(config), before);
  EXPECT_TRUE(headless::tunes().empty());
}

// A device would take the settings and keep none of them: it is refused, named for what
// it is, and the running program keeps its settings.
TEST_F(ConfigScreen, ADeviceWhereTheSettingsShouldBeIsRefused) {
  std::filesystem::create_symlink("/dev/null", corvalin::kConfigFile);
  const std::string before = recordBytes(config);
  headless::keys("12");
  headless::extended(console::kScanF2);
  headless::call([] {
    EXPECT_TRUE(rowHas(25, " Not stored: corv.cfg is a device, not a file. The settings stay as they were."))
        << headless::rowText(25);
  });
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(recordBytes(config), before);
  EXPECT_TRUE(headless::tunes().empty());
}

TEST_F(ConfigScreen, AFormOfAnotherRecordLengthIsRefused) {
  put(corvalin::kConfigFile, "untouched");
  std::string form = fileText(std::string(CORVALIN_BINARY_DIR) + "/configur.Frm");
  const int16_t right = 40, stored = 3;  // Print margin three wide: 56 bytes in all
  std::memcpy(form.data() + 64 + 6, &right, 2);
  std::memcpy(form.data() + 64 + 8, &stored, 2);
  put("configur.Frm", form);
  std::string message;
  try {
    run();
  } catch (const headless::FatalExit& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "configur.FRM does not describe the 55-byte settings of corv.cfg");
  EXPECT_EQ(fileText(corvalin::kConfigFile), "untouched");
}

TEST_F(ConfigScreen, KeyBarPlacesActOnceAPressAndF1ShowsHelp) {
  headless::mousePress(1, 30, 24);  // F2 place, held across many polls
  headless::ticks(40);
  headless::mouseRelease(1, 30, 24);
  click(12, 24);  // F1 place: the current field's help
  headless::call([] { EXPECT_TRUE(rowHas(10, "Blanks put before every printed memo line")) << headless::screenDump(); });
  tab();
  headless::call([] { EXPECT_FALSE(rowHas(10, "Blanks put before")); });
  click(65, 24);  // F10 place
  run();
  EXPECT_EQ(headless::tunes().size(), 1u) << "stored once";
}

}  // namespace

namespace {

TEST(SettingsAsNumbers, TheDialWaitIsClampedWhereItIsUsed) {
  const std::pair<const char*, int16_t> cases[] = {
      {" 15", 270}, {"1e9", 999 * 18}, {" -5", 0}, {"abc", 0}, {"   ", 0}};
  for (const auto& [text, ticks] : cases) {
    ConfigRecord c = corvalin::blankConfig();
    corvalin::setField(c.dialWait, text);
    EXPECT_EQ(corvalin::dialWaitTicks(c), ticks) << text;
  }
}

}  // namespace
