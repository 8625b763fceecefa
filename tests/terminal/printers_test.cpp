#include "platform/terminal_printers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr uint8_t kReady = 0x90;

// Each test gets a scratch folder, removed afterwards.
class Printers : public ::testing::Test {
 protected:
  std::string dir = makeDir();
  ~Printers() override { std::filesystem::remove_all(dir); }
  static std::string makeDir() {
    char name[] = "/tmp/corvalin-prn-XXXXXX";
    return mkdtemp(name);
  }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

uint8_t printAll(vpc::PrinterDevice& p, const std::string& text) {
  uint8_t st = 0;
  for (unsigned char c : text) st = p.print(c);
  return st;
}

bool notReady(uint8_t status) { return (status & vpc::kPrnTimeout) && !(status & vpc::kPrnSelected); }

TEST_F(Printers, FileIsAppendedAndPrivate) {
  const std::string path = dir + "/lpt1.txt";
  { std::ofstream(path) << "old\n"; }
  ::chmod(path.c_str(), 0600);
  {
    auto p = vpc::makePrinter(path);
    EXPECT_EQ(p->status(), kReady);
    EXPECT_EQ(printAll(*p, "line one\r\n\x0c"), kReady);
  }
  EXPECT_EQ(readFile(path), "old\nline one\r\n\x0c");
  const std::string fresh = dir + "/new.txt";
  { auto p = vpc::makePrinter(fresh); p->print('x'); }
  struct stat st{};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Printers, UnopenableTargetIsNotReady) {
  auto p = vpc::makePrinter("/nonexistent-dir/printer");
  EXPECT_TRUE(notReady(p->status()));
  EXPECT_TRUE(notReady(p->print('a')));
}

TEST_F(Printers, PipeFeedsTheCommand) {
  const std::string out = dir + "/piped.txt";
  {
    auto p = vpc::makePrinter("|cat > '" + out + "'");
    EXPECT_EQ(p->status(), kReady);
    EXPECT_EQ(printAll(*p, "hello\r\n"), kReady);
  }  // closing waits for the command to finish
  EXPECT_EQ(readFile(out), "hello\r\n");
}

TEST_F(Printers, CommandThatStopsReadingRefuses) {
  auto p = vpc::makePrinter("|exit 0");
  uint8_t st = kReady;
  for (int i = 0; i < 200000 && st == kReady; ++i) {
    st = p->print('x');
    if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(notReady(st)) << std::hex << int(st);
}

// A command that cannot print is not ready, and says why, before anything is given to it.
TEST_F(Printers, CommandThatCannotRunIsNotReady) {
  struct Case { const char* target; const char* fault; };
  const Case cases[] = {
      {"|exit 3", "printer command failed with exit status 3"},
      {"|corvalin-no-such-command", "printer command not found (exit status 127)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto p = vpc::makePrinter(c.target);
    EXPECT_TRUE(notReady(p->status()));
    EXPECT_TRUE(notReady(p->print('a')));
    EXPECT_EQ(p->fault(), c.fault);
  }
}

bool waitForFault(vpc::PrinterDevice& p, const std::string& fault) {
  for (int i = 0; i < 100 && p.fault() != fault; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return p.fault() == fault;
}

TEST_F(Printers, CommandThatEndsWhilePrintingRefusesAndSaysHowItEnded) {
  auto p = vpc::makePrinter("|head -c 3 >/dev/null; exit 4");
  EXPECT_EQ(p->status(), kReady);
  EXPECT_EQ(p->fault(), "");
  uint8_t st = kReady;
  for (int i = 0; i < 500 && st == kReady; ++i) {
    st = p->print('x');
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(notReady(st));
  EXPECT_TRUE(waitForFault(*p, "printer command failed with exit status 4")) << p->fault();
}

// A command that stops reading fills the pipe; then characters are refused, as busy,
// so the program can stop and say why instead of waiting on it.
TEST_F(Printers, StuckCommandRefusesAsBusy) {
  auto p = vpc::makePrinter("|sleep 1");
  uint8_t st = kReady;
  int accepted = 0;
  for (; accepted < 1000000 && (st = p->print('x')) == kReady; ++accepted) {
  }
  EXPECT_GT(accepted, 1000) << "the pipe takes text while there is room";
  EXPECT_EQ(st, vpc::kPrnTimeout) << "busy, not gone";
  EXPECT_EQ(p->fault(), "printer command not taking data");
}

TEST_F(Printers, EnvironmentNamesThePorts) {
  const std::string path = dir + "/lpt2.txt";
  ::setenv("CORVALIN_LPT2", path.c_str(), 1);
  ::unsetenv("CORVALIN_LPT1");
  ::unsetenv("CORVALIN_LPT3");
  vpc::reset();
  vpc::installPrintersFromEnvironment();
  EXPECT_TRUE(notReady(vpc::printerStatus(0)));
  EXPECT_EQ(vpc::printerPrint(1, 'Q'), kReady);
  EXPECT_TRUE(notReady(vpc::printerStatus(2)));
  vpc::reset();
  EXPECT_EQ(readFile(path), "Q");
  ::unsetenv("CORVALIN_LPT2");
}

// "Müller ½", a form feed and CR LF as the program prints them, after the readiness probe.
const std::string kPrintout = "M\x81ller \xAB\f\r\n";

// A pseudo-terminal stands in for a printer port: a character device, read raw.
struct PortStandIn {
  int master = -1, slave = -1;
  PortStandIn() {
    ::openpty(&master, &slave, nullptr, nullptr, nullptr);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~PortStandIn() {
    ::close(master);
    ::close(slave);
  }
  std::string path() const { return ::ptsname(master); }
  std::string received() const {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
  }
};

// A printer port gets the PC's bytes and the probe; a file or a command gets UTF-8 and
// no probe at the top. The encoding named overrides either.
TEST_F(Printers, FilesAndCommandsGetUtf8APortGetsCodePage437) {
  using vpc::PrintEncoding;
  enum Kind { File, Command, Port };
  struct Case { Kind kind; PrintEncoding encoding; std::string expected; };
  const Case cases[] = {
      {File, PrintEncoding::Automatic, "Müller ½\f\r\n"},
      {Command, PrintEncoding::Automatic, "Müller ½\f\r\n"},
      {Port, PrintEncoding::Automatic, " \b" + kPrintout},
      {File, PrintEncoding::Cp437, kPrintout},
      {Command, PrintEncoding::Cp437, kPrintout},
      {Port, PrintEncoding::Utf8, " \bMüller ½\f\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " encoding " << int(c.encoding));
    PortStandIn port;
    const std::string out = dir + "/out.txt";
    std::filesystem::remove(out);
    const std::string target = c.kind == File ? out : c.kind == Command ? "|cat > '" + out + "'" : port.path();
    auto p = vpc::makePrinter(target, c.encoding);
    EXPECT_EQ(p->probe(' '), kReady);
    EXPECT_EQ(p->probe('\b'), kReady);
    EXPECT_EQ(printAll(*p, kPrintout), kReady);
    p->endJob();
    EXPECT_EQ(c.kind == Port ? port.received() : readFile(out), c.expected);
  }
}

// Each printout is a job of its own: its end lets the command finish (a spooler submits
// it then) and tells how it ended; the next printout starts the command again.
TEST_F(Printers, TheEndOfAPrintoutFinishesTheCommandsJob) {
  const std::string out = dir + "/jobs.txt";
  auto p = vpc::makePrinter("|cat >> '" + out + "'; exit $(cat '" + dir + "/code' 2>/dev/null || echo 0)");
  printAll(*p, "one\r\n");
  p->endJob();
  EXPECT_EQ(readFile(out), "one\r\n");
  EXPECT_EQ(p->fault(), "");
  std::ofstream(dir + "/code") << "5";
  printAll(*p, "two\r\n");
  p->endJob();
  EXPECT_EQ(readFile(out), "one\r\ntwo\r\n");
  EXPECT_EQ(p->fault(), "printer command failed with exit status 5");
}

// LPT1 unset is the spooler when lp is installed (a fake one here); without it the port
// is not ready and says which variable to set.
TEST_F(Printers, UnsetLpt1IsTheSpoolerWhenLpIsOnThePath) {
  const std::string bin = dir + "/bin", empty = dir + "/empty";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(empty);
  std::ofstream(bin + "/lp") << "#!/bin/sh\ncat > '" << dir << "/spooled'\n";
  ::chmod((bin + "/lp").c_str(), 0755);
  const std::string oldPath = std::getenv("PATH");
  struct Case { const char* lpt1; std::string path; const char* encoding; std::string spooled, fault; };
  const Case cases[] = {
      {nullptr, bin + ":/usr/bin:/bin", nullptr, "Müller ½\f\r\n", ""},
      {"", bin + ":/usr/bin:/bin", "CP437", kPrintout, ""},
      {nullptr, empty, nullptr, "", "LPT1 is not set up: set CORVALIN_LPT1 to a file, a device or |command"},
      {nullptr, bin + ":/usr/bin:/bin", "latin1", "", "CORVALIN_PRINT_ENCODING is 'latin1': set it to cp437 or utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + (c.encoding ? c.encoding : "-"));
    std::filesystem::remove(dir + "/spooled");
    c.lpt1 ? ::setenv("CORVALIN_LPT1", c.lpt1, 1) : ::unsetenv("CORVALIN_LPT1");
    c.encoding ? ::setenv("CORVALIN_PRINT_ENCODING", c.encoding, 1) : ::unsetenv("CORVALIN_PRINT_ENCODING");
    ::setenv("PATH", c.path.c_str(), 1);
    vpc::reset();
    vpc::installPrintersFromEnvironment();
    for (unsigned char ch : kPrintout) vpc::printerPrint(0, ch);
    vpc::printerEndJob(0);
    EXPECT_EQ(readFile(dir + "/spooled"), c.spooled);
    EXPECT_EQ(vpc::printerFault(0), c.fault);
  }
  vpc::reset();
  ::setenv("PATH", oldPath.c_str(), 1);
  ::unsetenv("CORVALIN_LPT1");
  ::unsetenv("CORVALIN_PRINT_ENCODING");
}

}  // namespace
