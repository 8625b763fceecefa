#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "app/dialing.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "app_fixture.h"
#include "../support/ports.h"
#include "platform/headless.h"
#include "platform/terminal_call.h"
#include "platform/terminal_serial.h"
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
  // Entries are counted by their rule lines: a dialed call's date line is longer.
  int logEntries() const {
    const std::string log = apptest::fileText(kCallLogFile);
    int rules = 0;
    for (size_t at = 0; (at = log.find(std::string(80, '-') + "\r\n", at)) != std::string::npos; at += 82)
      ++rules;
    return rules;
  }
  // The first line of the newest entry.
  std::string lastDateLine() const {
    const std::string log = apptest::fileText(kCallLogFile);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(log.substr(at, end - at));
    return lines.size() >= 3 ? lines[lines.size() - 3] : "";
  }

  // What the call screen sent on port `com` since the previous look.
  std::string sent(int com) {
    const std::string all = headless::serialSent(com);
    // The host hands back the port's whole output, so seen_ holds how much of it earlier calls
    // consumed. com must be 1 or 2.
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
  // The phone field is dialed with its padding, ten digits and four blanks. A local call leaves
  // out the first three digits: 5551234567 goes out as 1234567 and the same four blanks.
  const std::string stored = phone + "    ";
  const std::string custom = "*70,5551234";
  // The expected ticks cover the whole run: 18 after a setup string plus 18 for each second of
  // dial wait. A wait of 5 gives 90, 2.5 gives 45, and ATZ with a wait of 2 gives 18 + 36 = 54.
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
    // Dialing happens on entry, before the key loop, so a lone F10 still lets the whole command go
    // out.
    headless::extended(console::kScanF10);
    EXPECT_EQ(run(), c.ticks);
    // For port N com falls back to 1; this check and the next then show that both ports stayed
    // silent.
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
  // The bar is read after the screen has returned. Its places span columns 15 to 25, 36 to 42 and
  // 53 to 65, and the mouse tests press inside them.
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
  // No release is queued: the F10 place acts on the press.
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
  // Column 24 lies inside the F3 place, so a loop that looked only at the button's state would log
  // a call here.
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
  // Had it dialed, ATZ and the five-second wait would have taken 18 + 90 = 108 ticks.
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
  EXPECT_EQ(headless::rowText(25), " The modem sent no answer." + std::string(54, ' '))
      << "the wait ended without a word from the modem";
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
  // Discards what the first run dialed, so that the check below sees only the second run.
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
  // Runs in its turn between the two F3 keys: the first entry is already stored, and the second
  // needs 180 bytes but finds room for 100.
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
  // Must stop the test on failure, since the offsets below need both entries in full.
  ASSERT_EQ(log.size(), 360u);
  const std::string ruleEnd = std::string(80, '-') + "\r\n";
  EXPECT_EQ(log.substr(180 - 82, 82), ruleEnd);
  EXPECT_EQ(log.substr(360 - 82, 82), ruleEnd);
  // Compares the CR LF after the first line together with the 69 characters of the second, which
  // shows that the third F3 began its entry exactly at byte 180.
  EXPECT_EQ(log.substr(180 + 25, 71), log.substr(25, 71));
  EXPECT_EQ(headless::tunes().size(), 2u);  // none for the entry that was not logged
}

// ---- The modem's answers ----------------------------------------------------------------

// A real part (a command, a pseudo-terminal) answers in real time while the virtual
// clock waits: an until() that polls for it, bounded, and gives up after `seconds`.
std::function<bool()> realWait(std::function<bool()> done, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  return [done = std::move(done), deadline] {
    if (done() || std::chrono::steady_clock::now() > deadline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  };
}

// The same, waited for at once: true when `done` came true in time.
bool waitFor(const std::function<bool()>& done, double seconds) {
  const auto check = realWait(done, seconds);
  while (!check()) {
  }
  return done();
}

struct AnswerCase {
  const char* what;
  std::string answer;  // sent back 10 ticks into the 90-tick Dial wait
  std::string row25;
  uint32_t waitEnds;   // ticks after the dial command
  std::string outcome;
};

std::vector<AnswerCase> answerCases() {
  return {
      {"busy", "\r\nBUSY\r\n", "The line is busy.", 11, "Busy"},
      {"busy, numeric", "7\r", "The line is busy.", 11, "Busy"},
      {"no dial tone", "\r\nNO DIALTONE\r\n", "There is no dial tone", 11, "No dial tone"},
      {"no dial tone, numeric", "6\r", "There is no dial tone", 11, "No dial tone"},
      {"no carrier", "\r\nNO CARRIER\r\n", "did not get through (no carrier)", 11, "No carrier"},
      {"no carrier, numeric", "3\r", "did not get through (no carrier)", 11, "No carrier"},
      {"no answer", "\r\nNO ANSWER\r\n", "Nobody answers.", 11, "No answer"},
      {"no answer, numeric", "8\r", "Nobody answers.", 11, "No answer"},
      {"error", "\r\nERROR\r\n", "The modem did not take the dial command.", 11, "Modem error"},
      {"error, numeric", "4\r", "The modem did not take the dial command.", 11, "Modem error"},
      {"echo, then busy", "ATDT1234567    \r\r\nBUSY\r\n", "The line is busy.", 11, "Busy"},
      {"ok: dialed, the wait runs on", "\r\nOK\r\n", "The modem has dialed.", 90, "Dialed"},
      {"ok, numeric", "0\r", "The modem has dialed.", 90, "Dialed"},
      {"connect", "\r\nCONNECT\r\n", "Connected.", 90, "Connected"},
      {"connect, numeric", "1\r", "Connected.", 90, "Connected"},
      {"connect 1200", "\r\nCONNECT 1200\r\n", "Connected at 1200.", 90, "Connected 1200"},
      {"connect 1200, numeric", "5\r", "Connected at 1200.", 90, "Connected 1200"},
      {"ring", "\r\nRING\r\n", "The telephone is ringing.", 90, "Ringing"},
      {"ring, numeric", "2\r", "The telephone is ringing.", 90, "Ringing"},
      {"echo only", "ATDT1234567    \r", "The modem is dialing.", 90, "Dialed"},
      {"nothing at all", "", "The modem sent no answer.", 90, "No modem answer"},
  };
}

// Runs the call screen on COM1 with a 5-second wait; `answer` puts the case's answer on
// the line. Checks row 25 and the port when the wait is over, then logs the call.
void expectAnswerHandled(const AnswerCase& c,
                         const std::function<void()>& answer) {
  const uint32_t start = console::tickCount();
  uint32_t endedAt = 0;
  std::string row;
  bool open = true;
  if (!c.answer.empty()) {
    headless::until([=] { return console::tickCount() - start >= 10; });
    headless::call(answer);
  }
  // The next step applies once the screen is at rest: the wait is over.
  headless::call([&] {
    endedAt = console::tickCount() - start;
    row = headless::rowText(25);
    open = vpc::serialIsOpen(1);
  });
  headless::extended(console::kScanF3);
  headless::extended(console::kScanF10);
  callScreen();
  EXPECT_EQ(endedAt, c.waitEnds);
  EXPECT_NE(row.find(c.row25), std::string::npos) << row;
  EXPECT_FALSE(open);
}

TEST_F(CallScreen, TheModemsAnswerIsShownEndsAFailedCallAndIsLogged) {
  for (const AnswerCase& c : answerCases()) {
    SCOPED_TRACE(c.what);
    config = modemConfig('1', "", "  5");
    currentRecord = contact("Ann", "", "5551234567", 'N');
    expectAnswerHandled(c, [&] { headless::serialAnswer(1, c.answer); });
    EXPECT_EQ(sent(1), "ATDT1234567    \r\n");  // what goes to the modem does not change
    const std::string dateLine = lastDateLine();
    ASSERT_GE(dateLine.size(), 25u) << dateLine;
    EXPECT_EQ(dateLine.substr(25), "  " + c.outcome);
    const std::string log = apptest::fileText(kCallLogFile);
    EXPECT_EQ(logEntries() * 3, int(std::count(log.begin(), log.end(), '\n')));  // three lines each
  }
}

// The setup command's own answer came before the call: it says nothing about the call.
TEST_F(CallScreen, TheSetupCommandsAnswerIsNotTheCalls) {
  config = modemConfig('1', "ATZ", "  1");
  currentRecord = contact("Ann", "", "5551234567", 'N');
  headless::serialAnswer(1, "ATZ\r\r\nOK\r\n");
  headless::extended(console::kScanF3);
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(sent(1), "ATZ\r\nATDT1234567    \r\n");
  EXPECT_EQ(lastDateLine().substr(25), "  No modem answer");
}

// Leaving the screen while the modem still waits: F10 and F4 hang it up at once.
TEST_F(CallScreen, LeavingDuringTheWaitHangsUp) {
  struct Case {
    const char* what;
    uint8_t scan;
    int16_t memo;
  };
  for (const Case& c : {Case{"F10", console::kScanF10, 0}, Case{"F4", console::kScanF4, -1}}) {
    SCOPED_TRACE(c.what);
    config = modemConfig('1', "", "  5");
    currentRecord = contact("Ann", "", "5551234567", 'N');
    const uint32_t start = console::tickCount();
    headless::until([=] { return console::tickCount() - start >= 20; });
    headless::extended(c.scan);
    EXPECT_EQ(run(), 20u);
    EXPECT_FALSE(vpc::serialIsOpen(1));
    EXPECT_EQ(memoRequested, c.memo);
    EXPECT_EQ(sent(1), "ATDT1234567    \r\n");
  }
}

// The same answers from a pseudo-terminal the test holds as the modem, through the
// terminal host's serial port.
class ModemOnPty : public CallScreen {
 protected:
  void SetUp() override {
    CallScreen::SetUp();
    ASSERT_FALSE(pty.slaveName.empty());
    setenv("CORVALIN_COM1", pty.slaveName.c_str(), 1);
    setenv("CORVALIN_LOCK_DIR", dir_.c_str(), 1);
    vpc::setSerialOpener(vpc::openTerminalSerial);
  }
  void TearDown() override {
    unsetenv("CORVALIN_COM1");
    unsetenv("CORVALIN_LOCK_DIR");
    CallScreen::TearDown();
  }
  // Real time: the dial line crosses the pseudo-terminal, then the answer comes back
  // and is on the port before the program's next read.
  void answer(const std::string& bytes) {
    const std::string line = "ATDT1234567    \r\n";
    for (int i = 0; i < 5000 && heard_.find(line) == std::string::npos; ++i) {
      heard_ += pty.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(::write(pty.master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    pollfd p{pty.slave, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the answer did not reach the port";
  }

  apptest::Pty pty;
  std::string heard_;
};

TEST_F(ModemOnPty, EachAnswerFromARealLine) {
  for (const AnswerCase& c : answerCases()) {
    SCOPED_TRACE(c.what);
    heard_.clear();
    config = modemConfig('1', "", "  5");
    currentRecord = contact("Ann", "", "5551234567", 'N');
    expectAnswerHandled(c, [&] { answer(c.answer); });
    for (int i = 0; i < 1000 && heard_.size() < 17; ++i) {
      heard_ += pty.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(heard_, "ATDT1234567    \r\n");
    EXPECT_EQ(lastDateLine().substr(25), "  " + c.outcome);
    EXPECT_FALSE(std::filesystem::exists(path("LCK.." + pty.slaveName.substr(pty.slaveName.rfind('/') + 1))));
    char stale[256];
    while (::read(pty.slave, stale, sizeof stale) > 0) {  // what the program did not read
    }
  }
}

// ---- The dial command ----------------------------------------------------------------

// The terminal host's way of running commands, with scripts in the test's folder.
class DialCommand : public CallScreen {
 protected:
  void SetUp() override {
    CallScreen::SetUp();
    vpc::setCallStarter(vpc::startTerminalCall);
    config = modemConfig('N');  // a dial command needs no modem port
    currentRecord = contact("Ann", "", "2125550199", 'Y');
    setField(config.longDistancePrefix, "9,");
  }
  void TearDown() override {
    unsetenv("CORVALIN_DIAL");
    CallScreen::TearDown();
  }
  std::string script(const std::string& name, const std::string& body) {
    const std::string file = path(name);
    std::ofstream(file) << "#!/bin/sh\n" << body;
    ::chmod(file.c_str(), 0755);
    return file;
  }
  void setCommand(const std::string& setting) { setenv("CORVALIN_DIAL", setting.c_str(), 1); }
  // The command has ended and the call screen has seen it.
  static std::function<bool()> commandEnded() {
    return realWait([] { return !vpc::callRunning(); });
  }
};

// A process that has gone: reaped, or a zombie nobody has reaped yet.
bool gone(const std::string& pidFile) {
  std::ifstream in(pidFile);
  long pid = 0;
  if (!(in >> pid) || pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  if (text.empty()) return true;
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && text.size() > paren + 2 && text[paren + 2] == 'Z';
}

TEST_F(DialCommand, RunsWithTheNumberAndTakesItsExitStatusAsTheOutcome) {
  struct Case {
    const char* what;
    const char* setting;  // after the script's path
    const char* ending;
    std::string args;
    std::string row25;
    std::string outcome;
  };
  const Case cases[] = {
      {"placed, the two numbers appended", "", "exit 0", "+12125550199\n9,12125550199\n",
       "Dialing +12125550199", "Placed"},
      {"failed, the numbers where the setting puts them", " --to={digits} 'a b' {e164}", "exit 3",
       "--to=9,12125550199\na b\n+12125550199\n",
       "The dial command failed (exit status 3): Dialing --to=9,12125550199", "Failed, exit status 3"},
      {"killed", " {e164}", "kill -9 $$", "+12125550199\n",
       "The dial command failed (ended by signal 9): Dialing +12125550199",
       "Failed, ended by signal 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("args"));
    const std::string file = script("dial", "printf '%s\\n' \"$@\" > '" + path("args") +
                                                "'\necho \"Dialing $1\"\n" + c.ending + "\n");
    setCommand(file + c.setting);
    headless::until(commandEnded());
    headless::call([&] { EXPECT_NE(headless::rowText(25).find(c.row25), std::string::npos) << headless::rowText(25); });
    headless::extended(console::kScanF3);
    headless::extended(console::kScanF10);
    run();
    EXPECT_EQ(apptest::fileText(path("args")), c.args);
    EXPECT_EQ(lastDateLine().substr(25), "  " + c.outcome);
    EXPECT_EQ(sentAnywhere(), "");
  }
}

// A command that keeps the call going until it is ended: by F10, or by leaving for the
// memo. One that ignores SIGTERM is killed after the grace; its children go with it.
TEST_F(DialCommand, ACommandThatHangsIsEndedWhenTheScreenIsLeft) {
  struct Case {
    const char* what;
    uint8_t scan;
    const char* prelude;
  };
  const Case cases[] = {
      {"F10", console::kScanF10, ""},
      {"F4, the memo", console::kScanF4, ""},
      {"F10, SIGTERM ignored", console::kScanF10, "trap '' TERM\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("pid"));
    std::filesystem::remove(path("child"));
    setCommand(script("hang", std::string(c.prelude) + "echo $$ > '" + path("pid") +
                                  "'\nsleep 60 &\necho $! > '" + path("child") +
                                  "'\necho Ringing\nwait\nwait\n"));
    headless::until(realWait([] { return apptest::rowHas(25, "Ringing"); }));
    headless::call([] { EXPECT_TRUE(vpc::callRunning()); });
    headless::extended(c.scan);
    run();
    EXPECT_FALSE(vpc::callRunning());
    EXPECT_TRUE(waitFor([&] { return gone(path("pid")) && gone(path("child")); }, 5));
    EXPECT_EQ(memoRequested, c.scan == console::kScanF4 ? -1 : 0);
  }
}

TEST_F(DialCommand, ACommandThatCannotRunIsSaidAndTheCallCanBeLogged) {
  setCommand(path("no-such-command") + " {e164}");
  headless::call([] {
    EXPECT_TRUE(apptest::rowHas(25, "cannot run: No such file or directory")) << headless::rowText(25);
  });
  headless::extended(console::kScanF3);
  headless::extended(console::kScanF10);
  run();
  EXPECT_EQ(lastDateLine().substr(25), "  Not dialed");

  setCommand("'unclosed");
  headless::extended(console::kScanF10);
  run();
  EXPECT_TRUE(apptest::rowHas(25, "CORVALIN_DIAL has a quote that is not closed"))
      << headless::rowText(25);
}

// With a dial command the viewing screen offers F2 even without a modem port.
TEST_F(DialCommand, TheViewingScreenDialsWithoutAModemPort) {
  apptest::writeDirectory({currentRecord});
  setCommand(script("quiet", "exit 0\n"));
  headless::keys("\r");
  headless::extended(console::kScanF2);
  viewRecords();
  EXPECT_EQ(callRequested, -1);
  EXPECT_EQ(memoOnly, 0);
}

// A UDP and TCP port on 127.0.0.1 that nothing uses just now: a softphone listens on
// both, and the servers of other tests running beside this one take TCP ports.
int freeLocalPort() {
  for (int attempt = 0; attempt < 50; ++attempt)
    if (const int port = test_support::bindLocal(SOCK_DGRAM, 0); port > 0 && test_support::bindLocal(SOCK_STREAM, port) == port) return port;
  return 0;
}

// A softphone's folder: it listens on 127.0.0.1 only, sends a tone, plays into nothing.
void writeSoftphone(const std::string& folder, int port, const std::string& account) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/config") << "sip_listen 127.0.0.1:" << port << "\n"
                                    << "net_interface 127.0.0.1\n"
                                    << "module_path /usr/lib/baresip/modules\n"
                                    << "module opus.so\nmodule ausine.so\nmodule aufile.so\n"
                                    << "module_app account.so\nmodule_app menu.so\n"
                                    << "audio_player aufile,/dev/null\n"
                                    << "audio_alert aufile,/dev/null\n"
                                    << "audio_source ausine,440\n"
                                    << "rtp_ports 30000-30999\n";
  std::ofstream(folder + "/accounts") << account << "\n";
}

// A real SIP call on 127.0.0.1: the dial command starts a softphone that calls the
// contact's E.164 number at a second one, which answers by itself; F10 hangs up.
TEST_F(DialCommand, ARealSipCallBetweenTwoSoftphones) {
  if (std::system("command -v baresip > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "baresip is not installed (Debian baresip-core)";
  const int calleePort = freeLocalPort(), callerPort = freeLocalPort();
  ASSERT_TRUE(calleePort > 0 && callerPort > 0);
  writeSoftphone(path("callee"), calleePort,
                 "<sip:+12125550199@127.0.0.1:" + std::to_string(calleePort) +
                     ">;regint=0;answermode=auto");
  writeSoftphone(path("caller"), callerPort,
                 "<sip:ann@127.0.0.1:" + std::to_string(callerPort) + ">;regint=0");
  const std::string calleeLog = path("callee.out");
  const pid_t callee = fork();
  if (callee == 0) {
    ::setpgid(0, 0);
    const int out = ::open(calleeLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execlp("baresip", "baresip", "-f", path("callee").c_str(), "-t", "40", nullptr);
    _exit(127);
  }
  ASSERT_GT(callee, 0);
  const auto calleeSays = [&](const std::string& text) {
    return apptest::fileText(calleeLog).find(text) != std::string::npos;
  };
  EXPECT_TRUE(waitFor([&] { return calleeSays("baresip is ready"); }, 10));

  setCommand(script("sip-dial", "exec baresip -f '" + path("caller") + "' -t 40 -e \"/dial sip:$1@127.0.0.1:" +
                                    std::to_string(calleePort) + "\"\n") +
             " {e164}");
  headless::until(realWait([&] { return calleeSays("Call established: sip:ann@127.0.0.1"); }, 20));
  headless::call([&] {
    EXPECT_TRUE(calleeSays("Call established: sip:ann@127.0.0.1")) << apptest::fileText(calleeLog);
    EXPECT_TRUE(vpc::callRunning());
  });
  headless::until(realWait([] { return !apptest::rowHas(25, "Calling +12125550199"); }, 5));
  headless::call([] { EXPECT_FALSE(apptest::rowHas(25, "Calling +12125550199")) << "the softphone's own words"; });
  headless::extended(console::kScanF3);
  headless::extended(console::kScanF10);
  run();
  EXPECT_FALSE(vpc::callRunning());
  EXPECT_EQ(lastDateLine().substr(25), "  Calling");
  // The caller hung up: the callee has its BYE (which it reports as a reset session).
  EXPECT_TRUE(waitFor([&] { return calleeSays("session closed"); }, 10)) << apptest::fileText(calleeLog);
  ::kill(-callee, SIGTERM);
  ::kill(callee, SIGTERM);
  ::waitpid(callee, nullptr, 0);
}

}  // namespace
