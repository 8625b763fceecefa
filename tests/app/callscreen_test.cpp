#include <functional>

#include <gtest/gtest.h>

#include "app/dialing.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "app_fixture.h"
#include "platform/headless.h"
#include "platform/vpc.h"
#include "platform/vpc_disk.h"

namespace {

using namespace corvalin;
using apptest::contact;
using apptest::modemConfig;

class CallScreen : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    callRequested = -1;
    memoRequested = 0;
    memoOnly = 0;
    dialString.clear();
    int16_t present = 0;
    console::mouseReset(present);
  }
  // Runs the call screen to its end; returns the ticks it took.
  uint32_t run() {
    const uint32_t before = console::tickCount();
    callScreen();
    return console::tickCount() - before;
  }
  int logEntries() const {
    const std::string log = apptest::fileText(kCallLogFile);
    return int(log.size() / (25 + 69 + 80 + 6));
  }

  // What the call screen sent on port `com` since the previous look.
  std::string sent(int com) {
    const std::string all = headless::serialSent(com);
    const std::string fresh = all.substr(seen_[com - 1]);
    seen_[com - 1] = all.size();
    return fresh;
  }
  std::string sentAnywhere() { return sent(1) + sent(2); }

 private:
  size_t seen_[2] = {};
};

struct DialCase {
  const char* what;
  ConfigRecord config;
  ContactRecord record;
  std::string sent;
  uint32_t ticks;
};

TEST_F(CallScreen, DialsTheCommandTheRulesBuild) {
  const std::string phone = "5551234567";
  const std::string stored = phone + "    ";
  const std::string custom = "*70,5551234";
  const DialCase cases[] = {
      {"long distance with a prefix", modemConfig('1', "", "  5", "8", "9,"),
       contact("A", "", phone, 'Y'), "ATDT9,1" + stored + "\r\n", 90},
      {"local, blank prefix", modemConfig('1', "", "0"), contact("A", "", phone, 'N'),
       "ATDT1234567    \r\n", 0},
      {"blanks inside a prefix dropped, pulse", modemConfig('2', "", "   ", "9 ,", "", 'P'),
       contact("A", "", phone, 'N'), "ATDP9,1234567    \r\n", 0},
      {"custom string replaces number and prefix", modemConfig('1', "", "", "9", "8"),
       contact("A", "", phone, 'Y', custom),
       "ATDT" + custom + std::string(52 - custom.size(), ' ') + "\r\n", 0},
      {"setup to its first blank, then 18 ticks", modemConfig('1', "ATZ  X", "  2"),
       contact("A", "", phone, 'N'), "ATZ\r\nATDT1234567    \r\n", 18 + 36},
      {"setup starting with a blank sends nothing", modemConfig('1', " ATZ"),
       contact("A", "", phone, 'N'), "ATDT1234567    \r\n", 0},
      {"setup filling its field is sent whole", modemConfig('1', "ATS0=0L1M1X4&C1"),
       contact("A", "", phone, 'N'), "ATS0=0L1M1X4&C1\r\nATDT1234567    \r\n", 18},
      {"fractional wait rounds to ticks", modemConfig('1', "", "2.5"),
       contact("A", "", phone, 'N'), "ATDT1234567    \r\n", 45},
      {"negative or text wait waits not", modemConfig('1', "", "-3"),
       contact("A", "", phone, 'N'), "ATDT1234567    \r\n", 0},
      {"no modem sends nothing", modemConfig('N', "ATZ", "  5"), contact("A", "", phone, 'Y'),
       "", 0},
  };
  for (const DialCase& c : cases) {
    SCOPED_TRACE(c.what);
    config = c.config;
    currentRecord = c.record;
    headless::extended(console::kScanF10);
    EXPECT_EQ(run(), c.ticks);
    const int com = c.config.modemPort[0] == '2' ? 2 : 1;
    EXPECT_EQ(sent(com), c.sent);
    EXPECT_EQ(sent(3 - com), "");
    EXPECT_FALSE(vpc::serialIsOpen(com));
    EXPECT_EQ(callRequested, 0);
    EXPECT_EQ(memoRequested, 0);
    EXPECT_EQ(headless::rowText(25).find("COM"), std::string::npos);
  }
}

TEST_F(CallScreen, ShowsItsKeyBar) {
  config = modemConfig('1');
  currentRecord = contact("A", "", "5551234567", 'N');
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(headless::textAt(24, 15, 11), "F3-Log Call");
  EXPECT_EQ(headless::textAt(24, 36, 7), "F4-Memo");
  EXPECT_EQ(headless::textAt(24, 53, 13), "F10-Main Menu");
}

TEST_F(CallScreen, F3LogsEachTimeF4AsksForTheMemo) {
  config = modemConfig('N');
  currentRecord = contact("Ann Smith", "Acme", "5551234567", 'N');
  setField(currentRecord.city, "Boise");
  setField(currentRecord.state, "ID");
  setField(currentRecord.zip, "83702");
  headless::extended(console::kScanF3);
  headless::keys("x");  // ordinary keys do nothing
  headless::extended(console::kScanF3);
  headless::extended(console::kScanF4);
  run();
  EXPECT_EQ(logEntries(), 2);
  EXPECT_NE(headless::rowText(25).find("The call to Ann Smith was logged in corv.log."),
            std::string::npos) << headless::rowText(25);
  const std::string log = apptest::fileText(kCallLogFile);
  EXPECT_EQ(log.substr(27, 69), log.substr(180 + 27, 69));
  EXPECT_EQ(memoRequested, -1);
  EXPECT_EQ(memoHeader.name, fieldText(currentRecord.name));
  EXPECT_EQ(memoHeader.address, std::string(27, ' '));
  EXPECT_EQ(memoHeader.cityStateZip, "Boise, ID  83702");
}

TEST_F(CallScreen, MouseClicksOnTheKeyBar) {
  config = modemConfig('N');
  currentRecord = contact("Ann Smith", "Acme", "5551234567", 'N');
  headless::mousePress(1, 20, 24);  // F3 place, held for a while: logs once
  headless::ticks(2);
  headless::mouseRelease(1, 20, 24);
  headless::mousePress(2, 38, 24);  // right button on F4: nothing
  headless::mouseRelease(2, 38, 24);
  headless::mousePress(1, 20, 23);  // off the bar: nothing
  headless::mouseRelease(1, 20, 23);
  headless::mousePress(1, 60, 24);  // F10 place
  run();
  EXPECT_EQ(logEntries(), 1);
  EXPECT_EQ(memoRequested, 0);
}

// The press that clicked "F2-Dial" may still be down over "F3-Log Call" when the loop
// starts; only a press that begins on this screen logs.
TEST_F(CallScreen, AButtonHeldFromTheViewingScreenLogsNothing) {
  config = modemConfig('N');
  currentRecord = contact("Ann Smith", "Acme", "5551234567", 'N');
  headless::mousePress(1, 24, 24);
  headless::deliver();  // down as the screen opens
  headless::ticks(1);
  headless::mouseRelease(1, 24, 24);
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(logEntries(), 0);
}

TEST_F(CallScreen, MemoOnlyDialsNothingAndHandsOver) {
  config = modemConfig('1', "ATZ", "  5");
  currentRecord = contact("Ann", "", "5551234567", 'N');
  memoOnly = -1;
  EXPECT_EQ(run(), 0u);  // no keys scripted: the call loop is not entered
  EXPECT_EQ(sentAnywhere(), "");
  EXPECT_EQ(memoOnly, 0);
  EXPECT_EQ(callRequested, 0);
  EXPECT_EQ(memoRequested, -1);
}

TEST_F(CallScreen, PortTroubleIsShownAndTheCallCanStillBeLogged) {
  const std::string refused = "COM1 (/dev/ttyS0): in use, locked by process 1";
  const std::string deaf = "COM1 (/dev/ttyS0): does not accept data";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"port refused", [&] { headless::refuseSerialOpen(1, refused); }, refused},
      {"setup refused, nothing dialed",
       [&] {
         headless::refuseSerialOpen(1, "");
         headless::refuseSerialSend(1, deaf);
       },
       deaf},
  };
  int logged = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    config = modemConfig('1', "ATZ", "  5");
    currentRecord = contact("Ann", "", "5551234567", 'N');
    const std::string message = c.message;
    headless::call([message] {
      EXPECT_NE(headless::rowText(25).find(message), std::string::npos) << headless::rowText(25);
    });
    headless::extended(console::kScanF3);
    headless::extended(console::kScanF10);
    EXPECT_LT(run(), 18u);  // no setup pause, no dial wait: only the tune of the entry
    EXPECT_NE(headless::rowText(25).find("The call to Ann was logged in corv.log."),
              std::string::npos) << headless::rowText(25);
    EXPECT_EQ(logEntries(), ++logged);
    EXPECT_EQ(sentAnywhere(), "");
    EXPECT_FALSE(vpc::serialIsOpen(1));
  }
}

// Forwards to the headless host and keeps row 25 as it stands at every sleep: what the
// terminal host presents while the program waits.
class BottomRowAtSleeps : public vpc::Host {
 public:
  std::vector<std::string> rows;
  BottomRowAtSleeps() : inner_(vpc::host()) { vpc::installHost(this); }
  ~BottomRowAtSleeps() override { vpc::installHost(inner_); }
  void poll(Since since) override { inner_->poll(since); }
  void waitForKey() override { inner_->waitForKey(); }
  uint64_t nowMicros() override { return inner_->nowMicros(); }
  void sleepMicros(uint64_t micros) override {
    const std::string row = headless::rowText(25);
    if (rows.empty() || rows.back() != row) rows.push_back(row);
    inner_->sleepMicros(micros);
  }
  vpc::DateTime dateTime() override { return inner_->dateTime(); }
  void sound(const std::vector<vpc::Note>& notes) override { inner_->sound(notes); }
  void present() override { inner_->present(); }
  void fatal(const std::string& message, int code) override { inner_->fatal(message, code); }

 private:
  vpc::Host* inner_;
};

TEST_F(CallScreen, TheDialWaitShowsTheNumberAndThePort) {
  config = modemConfig('2', "", "  3", "9,");
  currentRecord = contact("Ann", "", "5551234567", 'N');
  headless::extended(console::kScanF10);
  BottomRowAtSleeps seen;
  EXPECT_EQ(run(), 54u);
  ASSERT_EQ(seen.rows.size(), 1u);
  EXPECT_EQ(seen.rows[0], " Dialing 9,1234567 on COM2: pick up the handset." + std::string(32, ' '));
  EXPECT_EQ(headless::rowText(25), std::string(80, ' ')) << "the row as it was once the wait ends";
}

TEST_F(CallScreen, NoModemPortSetSaysWhereToSetIt) {
  for (const char port : {' ', 'x'}) {
    config = modemConfig(port);
    currentRecord = contact("Ann", "", "5551234567", 'N');
    headless::extended(console::kScanF10);
    run();
    EXPECT_EQ(sentAnywhere(), "");
    EXPECT_NE(headless::rowText(25).find(
                  "No modem port is set: give the Modem port (1, 2 or N) under Configuration."),
              std::string::npos) << headless::rowText(25);
  }
}

TEST_F(CallScreen, ContactNeitherLocalNorLongDistanceDialsNothing) {
  config = modemConfig('1');
  currentRecord = contact("Ann", "", "5551234567", 'N');
  headless::extended(console::kScanF10);
  run();
  sentAnywhere();
  currentRecord.ld[0] = ' ';
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(sentAnywhere(), "");  // not the previous contact's number
  EXPECT_NE(headless::rowText(25).find("Nothing dialed"), std::string::npos);
}

// A disk that fills in the middle of an entry: the torn part goes again, row 25 says the
// call was not logged, and the next entry starts where an entry belongs.
TEST_F(CallScreen, AnEntryThatDoesNotFitIsCutBackAndSaid) {
  config = modemConfig('N');
  currentRecord = contact("Ann Smith", "Acme", "5551234567", 'N');
  headless::extended(console::kScanF3);
  headless::call([] { vpc::diskFaults().spaceLeft = 100; });
  headless::extended(console::kScanF3);
  headless::call([] {
    EXPECT_NE(headless::rowText(25).find("The call was not logged: the disk is full."),
              std::string::npos)
        << headless::rowText(25);
    EXPECT_EQ(apptest::fileText(kCallLogFile).size(), 180u);
    vpc::diskFaults().spaceLeft = -1;
  });
  headless::extended(console::kScanF3);
  headless::extended(console::kScanF10);
  run();
  const std::string log = apptest::fileText(kCallLogFile);
  ASSERT_EQ(log.size(), 360u);
  const std::string ruleEnd = std::string(80, '-') + "\r\n";
  EXPECT_EQ(log.substr(180 - 82, 82), ruleEnd);
  EXPECT_EQ(log.substr(360 - 82, 82), ruleEnd);
  EXPECT_EQ(log.substr(180 + 25, 71), log.substr(25, 71));
  EXPECT_EQ(headless::tunes().size(), 2u);  // none for the entry that was not logged
}

}  // namespace
