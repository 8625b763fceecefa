#include "platform/terminal_printers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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

}  // namespace
