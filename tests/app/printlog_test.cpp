#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "contacts/records.h"
#include "contacts/recordtext.h"
#include "app/screens.h"
#include "console/keys.h"
#include "../support/no_override.h"
#include "app_fixture.h"
#include "platform/terminal_printers.h"
#include "platform/vpc.h"

namespace {

using namespace corvalin;

const std::string kRule(80, '_');

std::string entryText(int n) {
  const std::string id = std::to_string(n);
  return " date " + id + "\r\n name " + id + "\r\n" + std::string(80, '-') + "\r\n";
}

class PrintLog : public apptest::AppTest {
 protected:
  void writeLog(int entries) {
    std::ofstream out(kCallLogFile, std::ios::binary);
    for (int i = 1; i <= entries; ++i) out << entryText(i);
  }
  // What the printer receives: the readiness probe, the heading, then the entries.
  static std::string heading() {
    return " \b                      Corvalin Call Log As Of " + longDateText() + "\r\n\r\n" +
           kRule + "\r\n";
  }
  // Prints the log and returns the bottom row as it stood when the program next waited
  // for a key, which is then the key given.
  static std::string printReadingBottomRow(uint8_t ascii, uint8_t scan = 0) {
    std::string bottom;
    headless::call([&] { bottom = headless::rowText(25); });
    headless::key(ascii, scan);
    printCallLog();
    return bottom;
  }
  static std::string entries(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += entryText(i);
    return out;
  }
};

TEST_F(PrintLog, PageBreakAfterEvery19Entries) {
  const std::string pageBreak = "\f" + kRule + "\r\n";
  struct Case { int entries; std::string expected; };
  const Case cases[] = {
      {0, heading()},
      {19, heading() + entries(1, 19) + pageBreak},
      {20, heading() + entries(1, 19) + pageBreak + entries(20, 20)},
      {39, heading() + entries(1, 19) + pageBreak + entries(20, 38) + pageBreak +
               entries(39, 39)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    writeLog(c.entries);
    headless::attachPrinter(1);
    printCallLog();
    EXPECT_EQ(headless::printed(1), c.expected);
  }
  EXPECT_NE(headless::screenDump().find("Printing the Log"), std::string::npos);
}

TEST_F(PrintLog, MissingLogIsCreatedAndPrintsTheHeadingOnly) {
  headless::attachPrinter(1);
  printCallLog();
  EXPECT_EQ(headless::printed(1), heading());
  EXPECT_TRUE(std::filesystem::exists(kCallLogFile));
  EXPECT_EQ(apptest::fileMode(kCallLogFile), 0600u);
}

TEST_F(PrintLog, ALogItsUserMayNotWriteStillPrints) {
  writeLog(1);
  std::filesystem::permissions(kCallLogFile, std::filesystem::perms::owner_read);
  const test_support::WithoutFileOverride readOnly;
  headless::attachPrinter(1);
  printCallLog();
  EXPECT_EQ(headless::printed(1), heading() + entries(1, 1));
}

TEST_F(PrintLog, F10StopsAfterTheEntryBeingPrinted) {
  writeLog(5);
  const size_t entry1 = heading().size();
  const size_t entry2 = entry1 + entryText(1).size();
  // Keys typed while entries 1 and 2 are going out: the ordinary one is ignored.
  headless::attachPrinter(1, [&](int attempt) {
    if (size_t(attempt) == entry1) vpc::pushKey({'x', 0x2D, 0});
    if (size_t(attempt) == entry2) vpc::pushKey({0, 68, 0});
    return false;
  });
  printCallLog();
  EXPECT_EQ(headless::printed(1), heading() + entries(1, 2));
}

TEST_F(PrintLog, IncompleteLastEntryPrintsWhatExists) {
  writeLog(1);
  std::ofstream(kCallLogFile, std::ios::app | std::ios::binary) << " lone line\r\n";
  headless::attachPrinter(1);
  printCallLog();
  EXPECT_EQ(headless::printed(1), heading() + entries(1, 1) + " lone line\r\n");
}

TEST_F(PrintLog, NotReadyBoxEscapePrintsNothing) {
  writeLog(3);
  bool boxShown = false;
  headless::attachPrinter(1, [](int) { return true; });
  headless::call([&] { boxShown = headless::screenDump().find("Printer Is Not Ready") !=
                                  std::string::npos; });
  headless::key(console::kKeyEscape);
  printCallLog();
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(headless::printed(1), "");
}

TEST_F(PrintLog, NotReadyBoxAnyKeyTestsAgain) {
  writeLog(1);
  bool broken = true;
  headless::attachPrinter(1, [&](int) { return broken; });
  headless::keys("a");  // still broken: the box again
  headless::call([&] { broken = false; });
  headless::keys("b");
  printCallLog();
  EXPECT_EQ(headless::printed(1), heading() + entries(1, 1));
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

// A printer that refuses text mid-log stops the printing and says so; nothing is taken
// as printed that was not.
TEST_F(PrintLog, RefusedTextStopsPrintingWithAMessage) {
  writeLog(3);
  const size_t cut = heading().size() + entryText(1).size() + 4;
  headless::attachPrinter(1, [&](int attempt) { return size_t(attempt) >= cut; });
  const std::string bottom = printReadingBottomRow('x');
  EXPECT_NE(bottom.find("Printing stopped: the printer did not take the text. Press a key."),
            std::string::npos) << bottom;
  EXPECT_EQ(headless::printed(1), (heading() + entries(1, 2)).substr(0, cut));
}

// Printer commands as the environment names them: one that cannot run gives the
// not-ready box before anything is printed.
TEST_F(PrintLog, CommandThatCannotRunGivesTheNotReadyBox) {
  writeLog(2);
  for (const char* target : {"|exit 3", "|corvalin-no-such-command"}) {
    SCOPED_TRACE(target);
    vpc::setPrinter(0, vpc::makePrinter(target));
    bool boxShown = false;
    headless::call([&] {
      boxShown = headless::screenDump().find("Printer Is Not Ready") != std::string::npos;
    });
    headless::key(console::kKeyEscape);
    printCallLog();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(headless::stepsLeft(), 0u);
  }
}

// With LPT1 unset and no spooler installed, the not-ready box says on row 25 what to set.
TEST_F(PrintLog, NotReadyBoxNamesTheVariableToSet) {
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", std::filesystem::current_path().c_str(), 1);  // no lp here
  ::unsetenv("CORVALIN_LPT1");
  vpc::installPrintersFromEnvironment();
  ::setenv("PATH", oldPath.c_str(), 1);
  headless::call([] { EXPECT_TRUE(apptest::rowHas(9, "Printer Is Not Ready")); });
  const std::string bottom = printReadingBottomRow(console::kKeyEscape);
  EXPECT_NE(bottom.find("LPT1 is not set up: set CORVALIN_LPT1 to a file, a device or |command"),
            std::string::npos) << bottom;
}

// The whole log went to the command, which then failed (a spooler without a printer):
// the end of the printout tells, with the exit status.
TEST_F(PrintLog, CommandThatFailsAtTheEndIsReported) {
  writeLog(2);
  vpc::setPrinter(0, vpc::makePrinter("|cat >/dev/null; exit 1"));
  std::string bottom;
  headless::call([&] { bottom = headless::rowText(25); });
  headless::key('x');
  printCallLog();
  EXPECT_NE(bottom.find("Printing failed: printer command failed with exit status 1. Press a key."),
            std::string::npos) << bottom;
}

TEST_F(PrintLog, CommandThatFailsWhilePrintingIsReportedWithItsExitStatus) {
  writeLog(2000);  // more than a pipe holds
  vpc::setPrinter(0, vpc::makePrinter("|head -c 500 >/dev/null; exit 6"));
  const std::string bottom = printReadingBottomRow('x');
  EXPECT_NE(bottom.find("Printing stopped: printer command failed with exit status 6"),
            std::string::npos) << bottom;
}

// A command that stops reading: once the pipe is full the printing stops and says why,
// rather than waiting on it line by line; F10 then leaves at once. (How soon is measured
// in bench/printing.cpp.)
TEST_F(PrintLog, StuckCommandStopsThePrintingAndF10Leaves) {
  writeLog(2000);
  vpc::setPrinter(0, vpc::makePrinter("|sleep 1"));
  const std::string bottom = printReadingBottomRow(0, console::kScanF10);
  EXPECT_NE(bottom.find("Printing stopped: printer command not taking data"), std::string::npos)
      << bottom;
}

}  // namespace
