#include <sys/stat.h>

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"

namespace {

using namespace apptest;


class DeleteRecords : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    writeDirectory({contact("Dan"), contact("Ann"), contact("Cy"), contact("Bea")});
    original_ = fileText(corvalin::kDirectoryFile);
  }
  static bool marked(int row) { return headless::charAt(row, 6) == 0xFB; }
  std::string original_;
};

TEST_F(DeleteRecords, SpaceMarksAndEnterRebuildsInListOrder) {
  headless::key(' ');  // Ann
  headless::extended(console::kScanDown);
  headless::key(' ');  // Bea, marked twice: kept
  headless::key(' ');
  headless::extended(console::kScanDown);
  headless::key(' ');  // Cy
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "Corvalin Deletion Window"));
    EXPECT_TRUE(marked(7));
    EXPECT_FALSE(marked(8));
    EXPECT_TRUE(marked(9));
    EXPECT_EQ(headless::attrAt(9, 6), 0x70);  // the bar stays on the line just marked
  });
  headless::key(console::kKeyEnter);
  corvalin::memoRequested = -1;
  corvalin::deleteRecords();
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"Bea", "Dan"}));
  EXPECT_FALSE(std::filesystem::exists(corvalin::kDeleteScratchFile));
  EXPECT_EQ(corvalin::memoRequested, 0);
  struct stat st {};
  ASSERT_EQ(::stat(corvalin::kDirectoryFile, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DeleteRecords, EnterWithoutMarksRenumbersInSortedOrder) {
  headless::key(console::kKeyEnter);
  corvalin::deleteRecords();
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"Ann", "Bea", "Cy", "Dan"}));
}

TEST_F(DeleteRecords, F10OrADoubleClickDeletesNothing) {
  { std::ofstream stale(corvalin::kDeleteScratchFile); stale << "left over"; }
  headless::key(' ');
  doubleClick(20, 8);  // neither marks nor deletes
  headless::call([] {
    EXPECT_TRUE(marked(7));
    EXPECT_FALSE(marked(8));
  });
  headless::extended(console::kScanF10);
  corvalin::memoRequested = -1;
  corvalin::deleteRecords();
  EXPECT_EQ(headless::stepsLeft(), 0u);
  EXPECT_EQ(fileText(corvalin::kDirectoryFile), original_);
  EXPECT_FALSE(std::filesystem::exists(corvalin::kDeleteScratchFile));
  EXPECT_EQ(corvalin::memoRequested, -1);
}

TEST_F(DeleteRecords, KeyBarMousePlaces) {
  tap(40, 24, [] { return marked(7); });  // SpaceBar to Select: marks Ann
  headless::call([] { EXPECT_TRUE(marked(7)); });
  click(8, 24);  // F10-Menu
  corvalin::deleteRecords();
  EXPECT_EQ(fileText(corvalin::kDirectoryFile), original_);
  headless::deliver();  // the button is let go before the window opens again

  headless::extended(console::kScanDown);
  headless::extended(console::kScanDown);
  headless::key(' ');   // Cy
  click(70, 24);  // Enter to Delete
  corvalin::deleteRecords();
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"Ann", "Bea", "Dan"}));
}

TEST_F(DeleteRecords, MarkingEverythingEmptiesTheDirectory) {
  for (int i = 0; i < 4; ++i) {
    headless::key(' ');
    headless::extended(console::kScanDown);
  }
  headless::key(console::kKeyEnter);
  corvalin::deleteRecords();
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), 0u);
  headless::key('k');  // the empty directory now shows the notice
  corvalin::deleteRecords();
  EXPECT_TRUE(rowHas(8, "There are no directories"));
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_F(DeleteRecords, RecordsPastTheSixteenBitLimitAreKept) {
  std::vector<corvalin::ContactRecord> many(32769, contact("Same"));
  many[32767] = contact("Tail one");
  many[32768] = contact("Tail two");
  many[0] = contact("Gone");
  writeDirectory(many);
  headless::key(' ');  // "Gone" sorts first
  headless::key(console::kKeyEnter);
  corvalin::deleteRecords();
  const std::vector<std::string> names = directoryNames();
  ASSERT_EQ(names.size(), 32768u);
  EXPECT_EQ(names.front(), "Same");
  EXPECT_EQ(names[32766], "Tail one");
  EXPECT_EQ(names[32767], "Tail two");
}

}  // namespace

namespace {

class DeleteRecordsFailure : public apptest::AppTest {};

TEST_F(DeleteRecordsFailure, AScratchFileThatCannotBeWrittenEndsTheRunAndKeepsTheDirectory) {
  apptest::writeDirectory({apptest::contact("Ann"), apptest::contact("Bea")});
  const std::string original = apptest::fileText(corvalin::kDirectoryFile);
  std::filesystem::create_directories(std::string(corvalin::kDeleteScratchFile) + "/in-the-way");
  headless::key(' ');
  headless::key(console::kKeyEnter);
  EXPECT_THROW(corvalin::deleteRecords(), headless::FatalExit);
  EXPECT_EQ(apptest::fileText(corvalin::kDirectoryFile), original);
}

}  // namespace
