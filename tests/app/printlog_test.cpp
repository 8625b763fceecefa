#include <fstream>

#include <gtest/gtest.h>

#include "app/recordfile.h"
#include "app/recordtext.h"
#include "app/screens.h"
#include "console/keys.h"
#include "app_fixture.h"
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

}  // namespace
