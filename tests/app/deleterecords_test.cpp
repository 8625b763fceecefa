/*
 * Runs the deletion window against a real corv.dir in a headless console. A test first queues its
 * keys, clicks and screen checks, then calls deleteRecords(), which works through that queue in
 * order, so input has to be queued before the call. What is left on the disk and in memoRequested
 * is compared afterwards. The fixture supplies a small unsorted directory, so list order and file
 * order can be told apart; later tests replace it with huge ones or make the rebuild fail.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "../support/no_override.h"
#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"
#include "platform/vpc_disk.h"

namespace {

using namespace apptest;


// The window lists these names sorted: Ann on row 7, Bea on row 8, Cy on row 9. The row numbers
// and Down presses in the tests depend on that.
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

// Ann and Cy go, and the file that held Dan before Bea ends as Bea, Dan: the kept records are
// written in sorted order.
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

// The directory as it was before the deletion stays beside it, for --undo.
TEST_F(DeleteRecords, AnUndoBringsBackWhatTheDeletionTook) {
  headless::key(' ');  // Ann
  headless::key(console::kKeyEnter);
  corvalin::deleteRecords();
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"Bea", "Cy", "Dan"}));
  // The backup is the old file byte for byte, with Dan first, so the undo also returns the order
  // that the rebuild had sorted.
  EXPECT_EQ(fileText(corvalin::kBackupFile), original_);
  std::string said, why;
  ASSERT_TRUE(corvalin::restoreBackup(said, why)) << why;
  EXPECT_EQ(fileText(corvalin::kDirectoryFile), original_);
  EXPECT_TRUE(said.starts_with("Restored corv.dir as it was before the deletion of ")) << said;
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
  // An empty queue shows that the double click did not close the window: F10 would then still be
  // waiting.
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

  // The second visit starts without marks: Ann, marked before F10, is still in the directory at
  // the end.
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
  // file_size() throws for a missing file, so this also shows that corv.dir is emptied, not
  // removed.
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), 0u);
  headless::key('k');  // the empty directory now shows the notice
  corvalin::deleteRecords();
  EXPECT_TRUE(rowHas(8, "There are no directories"));
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_F(DeleteRecords, RecordsPastTheSixteenBitLimitAreKept) {
  // A signed 16-bit count ends at 32767, and this directory has 32769 records. With Gone deleted,
  // the tails move up one place, from indexes 32767 and 32768 to 32766 and 32767.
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

namespace fs = std::filesystem;

// Every way a rebuild can fail leaves corv.dir as it was, says why on row 25 and keeps
// no scratch file of its own; the program goes on.
TEST_F(DeleteRecords, AFailedRebuildChangesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool readOnly;
    const char* says;
  };
  const Case cases[] = {
      {"a folder where delete.tmp goes",
       [] { fs::create_directories(std::string(corvalin::kDeleteScratchFile) + "/in-the-way"); },
       false, "delete.tmp is in the way"},
      {"a link planted the moment before the scratch file is made",
       [] {
         // symlink() fails on an existing name, so the check also shows that delete.tmp was absent
         // just before the open. A write through the link would change victim, which is compared
         // below.
         vpc::diskFaults().beforeOpen = [](const std::string& path) {
           if (path.find(corvalin::kDeleteScratchFile) != std::string::npos) {
             EXPECT_EQ(::symlink("victim", corvalin::kDeleteScratchFile), 0);
           }
         };
       },
       false, "delete.tmp is in the way"},
      {"a directory file its user may not write",
       [] { fs::permissions(corvalin::kDirectoryFile, fs::perms::owner_read); }, true,
       "permission denied"},
      {"a disk that fills during the rebuild", [] { vpc::diskFaults().spaceLeft = 600; }, false,
       "the disk is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clear up after the last pass first: its folder, link or read-only mode would spoil this one.
    // corv.dir is not written anew, so a pass relies on the one before having left it intact.
    fs::remove_all(corvalin::kDeleteScratchFile);
    fs::permissions(corvalin::kDirectoryFile, fs::perms::owner_read | fs::perms::owner_write);
    { std::ofstream victim("victim"); victim << "precious"; }
    c.arrange();
    // The optional builds the guard only for the permission case, after arrange() has set the
    // mode, and keeps it until the pass ends. Root would otherwise write despite the mode bits.
    std::optional<test_support::WithoutFileOverride> readOnly;
    if (c.readOnly) readOnly.emplace();
    headless::key(' ');
    headless::key(console::kKeyEnter);
    headless::call([&] { EXPECT_TRUE(rowHas(25, c.says)) << headless::rowText(25); });
    headless::key('k');
    corvalin::memoRequested = -1;
    corvalin::deleteRecords();
    vpc::diskFaults() = {};
    EXPECT_EQ(headless::stepsLeft(), 0u);
    EXPECT_EQ(fileText(corvalin::kDirectoryFile), original_);
    // symlink_status() does not follow links, so a link put in place of corv.dir would be noticed.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(corvalin::kDirectoryFile)));
    EXPECT_EQ(fileText("victim"), "precious");
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(corvalin::kDeleteScratchFile)));
    EXPECT_EQ(corvalin::memoRequested, -1);
  }
}

// The record count comes from the file size in 64 bits: a sparse directory of more than
// 2^32 records keeps every record past the list limit, and its holes.
TEST_F(DeleteRecords, AHugeSparseDirectoryKeepsEveryRecordPastTheList) {
  constexpr off_t kRecord = off_t(sizeof(corvalin::ContactRecord));
  // Cut to 32 bits this count would be 32772, and nearly the whole file would be lost.
  constexpr off_t kRecords = (off_t(1) << 32) + 32772;
  const corvalin::ContactRecord last = contact("Last of all");
  {
    if (!apptest::sizeDirectory(kRecords * kRecord)) GTEST_SKIP() << "no room for a sparse file";
    const int fd = ::open(corvalin::kDirectoryFile, O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::pwrite(fd, &last, sizeof last, (kRecords - 1) * kRecord), kRecord);
    ::close(fd);
  }
  headless::key(' ');  // the first of the empty records
  headless::key(console::kKeyEnter);
  corvalin::deleteRecords();
  ASSERT_EQ(fs::file_size(corvalin::kDirectoryFile), uintmax_t((kRecords - 1) * kRecord));
  const int fd = ::open(corvalin::kDirectoryFile, O_RDONLY | O_CLOEXEC);
  corvalin::ContactRecord back{};
  // One record fewer moves the last one from index kRecords - 1 to kRecords - 2.
  ASSERT_EQ(::pread(fd, &back, sizeof back, (kRecords - 2) * kRecord), kRecord);
  EXPECT_EQ(std::memcmp(&back, &last, sizeof last), 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ::close(fd);
  // st_blocks counts 512-byte units, so the space really used must stay under 64 MiB, though the
  // file is more than 4 GiB long.
  EXPECT_LT(st.st_blocks * 512, 64 << 20) << "the holes were filled in";
}

}  // namespace
