// corv.dir through its one owner: records by number, counts that ignore a partial
// record, stores and appends that land whole or not at all, the delete rebuild, the
// backup an undo puts back, and each of those killed at every file-changing call.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contacts/appendfile.h"
#include "contacts/directory.h"
#include "contacts/folderlock.h"
#include "contacts_fixture.h"

namespace {

using contactstest::fileText;
using contactstest::InFolder;
using contactstest::named;
using contactstest::namesInFile;
using corvalin::ContactRecord;
using corvalin::Directory;
using corvalin::kBackupFile;
using corvalin::kDirectoryFile;

constexpr size_t kRecord = sizeof(ContactRecord);

mode_t fileMode(const char* name) {
  struct stat st{};
  return ::stat(name, &st) == 0 ? st.st_mode & 0777 : 0;
}

size_t openDescriptors() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += entry.exists() ? 1 : 0;
  return n;
}

// The records, then `partial` bytes of one more, as the whole of corv.dir.
void writeFile(const std::vector<ContactRecord>& records, size_t partial = 0) {
  std::string bytes;
  for (const ContactRecord& r : records) bytes += corvalin::recordBytes(r);
  bytes += std::string(partial, 'x');
  std::ofstream(kDirectoryFile, std::ios::binary) << bytes;
}

std::vector<ContactRecord> named(std::initializer_list<const char*> names) {
  std::vector<ContactRecord> records;
  for (const char* name : names) records.push_back(named(name));
  return records;
}

using DirectoryFile = InFolder;

TEST_F(DirectoryFile, ContactRoundTripByteForByte) {
  Directory f = Directory::open();
  EXPECT_EQ(fileMode(kDirectoryFile), 0600u);
  EXPECT_EQ(f.count(), 0);
  ContactRecord a = named("Ann");
  corvalin::setField(a.customDial, "9,,555");
  corvalin::setField(a.remarks[6], "last remark");
  ContactRecord b = named("Bob");
  corvalin::setField(b.phone, "2125550000");
  corvalin::setField(b.ld, "N");
  std::string why;
  EXPECT_TRUE(f.store(1, a, why)) << why;
  EXPECT_TRUE(f.store(2, b, why)) << why;
  EXPECT_TRUE(f.store(1, b, why)) << why;  // rewrite in place
  EXPECT_EQ(f.count(), 2);
  ContactRecord back{};
  ASSERT_TRUE(f.read(2, back));
  EXPECT_EQ(std::memcmp(&back, &b, sizeof b), 0);
  EXPECT_FALSE(f.read(3, back));  // past the end reads as blanks
  EXPECT_EQ(corvalin::fieldText(back.name), std::string(27, ' '));
  EXPECT_EQ(f.readAll().size(), 2u);
  f.close();

  const std::string bytes = fileText(kDirectoryFile);
  ASSERT_EQ(bytes.size(), 1102u);
  EXPECT_EQ(bytes.substr(551, 3), "Bob");
  EXPECT_EQ(bytes.substr(551 + 120, 14), "2125550000    ");
  EXPECT_EQ(bytes[551 + 134], 'N');
}

// Record numbers are 16-bit: a write outside them is a fault said aloud, not skipped.
TEST_F(DirectoryFile, WritesOutsideTheRecordNumbersEndTheProgram) {
  Directory f = Directory::open();
  const ContactRecord r = named("Ann");
  std::string why;
  for (int32_t number : {0, -1, corvalin::kMaxRecords + 1}) {
    SCOPED_TRACE(number);
    EXPECT_THROW(f.store(number, r, why), headless::FatalExit);
  }
  EXPECT_EQ(f.storedCount(), 0);
  EXPECT_TRUE(f.store(2, r, why)) << why;
  EXPECT_EQ(fileText(kDirectoryFile).substr(kRecord, 3), "Ann");
  std::filesystem::resize_file(kDirectoryFile, uintmax_t(corvalin::kMaxRecords) * kRecord);
  const std::vector<ContactRecord> one = {r};
  EXPECT_THROW(f.appendAll(one, why), headless::FatalExit);
  EXPECT_TRUE(f.appendAll({}, why)) << "nothing to add is no fault";
  f.close();
}

TEST_F(DirectoryFile, PartialTrailingRecordIsIgnored) {
  std::ofstream(kDirectoryFile, std::ios::binary) << std::string(1101, 'x');
  Directory f = Directory::open(Directory::Access::Read);
  EXPECT_EQ(f.count(), 1);
  EXPECT_EQ(f.readAll().size(), 1u);
  ContactRecord block[4];
  EXPECT_EQ(f.readBlock(1, block), 1);
  ContactRecord r{};
  EXPECT_FALSE(f.read(2, r));
  f.close();
}

TEST_F(DirectoryFile, OwnerClosesOnceAndMovesHandItOn) {
  const size_t before = openDescriptors();
  {
    Directory outer;
    {
      Directory inner = Directory::open();
      outer = std::move(inner);
    }
    EXPECT_EQ(openDescriptors(), before + 1) << "the moved-from owner closed the file";
    std::string why;
    EXPECT_TRUE(outer.store(1, named("Ann"), why)) << why;
  }
  EXPECT_EQ(openDescriptors(), before) << "the file outlived its owner";
  EXPECT_EQ(fileText(kDirectoryFile).size(), kRecord);
}

// The commands only look: a missing directory is no contacts, and is not made.
TEST_F(DirectoryFile, AMissingDirectoryOpenedIfPresentIsEmptyAndNotMade) {
  Directory f;
  std::string why;
  ASSERT_TRUE(Directory::openIfPresent(f, why)) << why;
  EXPECT_EQ(f.count(), 0);
  EXPECT_TRUE(f.readAll().empty());
  EXPECT_FALSE(std::filesystem::exists(kDirectoryFile));
}

TEST_F(DirectoryFile, AnAppendThatFailsIsCutBackToTheWholeRecords) {
  writeFile(named({"Ann", "Bob"}), 100);
  Directory f = Directory::open();
  std::string why;
  vpc::diskFaults().spaceLeft = 600;  // one new record and part of the next fit
  EXPECT_FALSE(f.appendAll(named({"Cy", "Dee", "Eve"}), why));
  EXPECT_EQ(why, "the disk is full");
  EXPECT_EQ(namesInFile(), "Ann,Bob") << "no part of a new record stays";
  EXPECT_EQ(std::filesystem::file_size(kDirectoryFile), 2 * kRecord);
  vpc::diskFaults().spaceLeft = -1;
  EXPECT_TRUE(f.appendAll(named({"Cy", "Dee", "Eve"}), why)) << why;
  EXPECT_EQ(namesInFile(), "Ann,Bob,Cy,Dee,Eve");
  f.close();
}

TEST_F(DirectoryFile, AStoredRecordThatCannotBeAppendedLeavesNoPart) {
  writeFile(named({"Ann"}));
  Directory f = Directory::open();
  std::string why;
  vpc::diskFaults().spaceLeft = 100;
  EXPECT_FALSE(f.store(2, named("Bob"), why));
  EXPECT_EQ(why, "the disk is full");
  EXPECT_EQ(std::filesystem::file_size(kDirectoryFile), kRecord);
  vpc::diskFaults().spaceLeft = -1;
  EXPECT_TRUE(f.store(2, named("Bob"), why)) << why;
  EXPECT_EQ(namesInFile(), "Ann,Bob");
  f.close();
}

TEST_F(DirectoryFile, RewriteKeepsTheListInItsOrderThenEveryRecordNotListed) {
  struct Case {
    const char* what;
    std::vector<int16_t> kept;
    int32_t listed;
    const char* names;
  } cases[] = {
      {"some kept, in a new order", {4, 1, 2}, 5, "Dee,Ann,Bob"},
      {"none kept", {}, 5, ""},
      {"the records after the list follow unchanged", {2}, 3, "Bob,Dee,Eve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(named({"Ann", "Bob", "Cy", "Dee", "Eve"}), 50);  // a partial record is left out
    Directory f = Directory::open(Directory::Access::Read);
    std::string why;
    EXPECT_TRUE(f.rewriteKeeping(c.kept, c.listed, why)) << why;
    EXPECT_EQ(namesInFile(), c.names);
    EXPECT_FALSE(std::filesystem::exists(corvalin::kDeleteScratchFile));
  }
}

TEST_F(DirectoryFile, ARewriteThatCannotBeDoneLeavesTheDirectoryAsItWas) {
  writeFile(named({"Ann", "Bob", "Cy"}));
  const std::string before = fileText(kDirectoryFile);
  Directory f = Directory::open(Directory::Access::Read);
  std::string why;
  vpc::diskFaults().spaceLeft = 600;
  const std::vector<int16_t> kept = {3, 2};
  EXPECT_FALSE(f.rewriteKeeping(kept, 3, why));
  EXPECT_EQ(why, "the disk is full");
  EXPECT_EQ(fileText(kDirectoryFile), before);
  EXPECT_FALSE(std::filesystem::exists(corvalin::kDeleteScratchFile));
}

// The call log's entries go through the same append as the directory's records.
TEST_F(DirectoryFile, AShortAppendToATextFileCutsItBackToWhatItHeld) {
  std::ofstream("log.txt", std::ios::binary) << "old\r\n";
  std::string why;
  vpc::diskFaults().spaceLeft = 10;
  EXPECT_FALSE(corvalin::appendWholeToFile("log.txt", std::string(100, 'n'), why));
  EXPECT_EQ(why, "the disk is full");
  EXPECT_EQ(fileText("log.txt"), "old\r\n");
  vpc::diskFaults().spaceLeft = -1;
  EXPECT_TRUE(corvalin::appendWholeToFile("log.txt", "new\r\n", why)) << why;
  EXPECT_EQ(fileText("log.txt"), "old\r\nnew\r\n");
}

// A pipe where corv.dir should be is refused at once, in words that name it: opened the
// usual way, the open would wait for a writer for good.
TEST_F(DirectoryFile, APipeForCorvDirIsRefusedNotWaitedOn) {
  ASSERT_EQ(::mkfifo(kDirectoryFile, 0600), 0);
  ::alarm(10);  // a wait that comes back ends the test loudly, not at the suite's timeout
  for (const auto access : {Directory::Access::Read, Directory::Access::ReadWrite}) {
    try {
      Directory::open(access);
      ADD_FAILURE() << "a pipe was opened as the directory";
    } catch (const headless::FatalExit& e) {
      EXPECT_STREQ(e.what(), "corv.dir is a named pipe, not a file");
    }
  }
  Directory f;
  std::string why;
  EXPECT_FALSE(Directory::openIfPresent(f, why));
  EXPECT_EQ(why, "corv.dir is a named pipe, not a file");
  ::alarm(0);
}

std::string bytesOf(std::initializer_list<const char*> names) {
  std::string bytes;
  for (const ContactRecord& r : named(names)) bytes += corvalin::recordBytes(r);
  return bytes;
}

void writeBytes(const char* file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// `said` is `start`, a date and time as "2027-01-02 16:52", then `end`.
testing::AssertionResult saysAround(const std::string& said, const std::string& start,
                                    const std::string& end) {
  const size_t stamp = std::string("2027-01-02 16:52").size();
  const std::string when = said.substr(std::min(said.size(), start.size()), stamp);
  if (said.size() == start.size() + stamp + end.size() && said.starts_with(start) &&
      said.ends_with(end) && when.find_first_not_of("0123456789-: ") == std::string::npos &&
      when[4] == '-' && when[10] == ' ' && when[13] == ':')
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "said: " << said;
}

bool undo(std::string& said) {
  std::string why;
  const bool done = corvalin::restoreBackup(said, why);
  if (!done) said = why;
  return done;
}

// Each change keeps the directory as it was; an undo brings it back byte for byte and
// says what it did, and an undo of the undo brings the change back.
TEST_F(DirectoryFile, AnUndoBringsBackTheDirectoryAsItWasBeforeAnImportOrADeletion) {
  writeFile(named({"Ann", "Bob", "Cy"}), 40);  // the partial record too comes back
  const std::string before = fileText(kDirectoryFile);
  std::string why, said;
  Directory f = Directory::open();
  ASSERT_TRUE(f.appendAll(named({"Dee"}), why)) << why;
  ASSERT_TRUE(f.store(5, named("Eve"), why)) << why;  // the open directory is the new file
  f.close();
  const std::string imported = fileText(kDirectoryFile);
  EXPECT_EQ(namesInFile(), "Ann,Bob,Cy,Dee,Eve");
  EXPECT_EQ(fileText(kBackupFile), before);

  ASSERT_TRUE(undo(said)) << said;
  EXPECT_EQ(fileText(kDirectoryFile), before);
  EXPECT_TRUE(saysAround(said, "Restored corv.dir as it was before the import of ",
                   ": 3 contacts. The 5 contacts it held are kept in corv.bak: --undo again "
                   "puts them back."));
  ASSERT_TRUE(undo(said)) << said;
  EXPECT_EQ(fileText(kDirectoryFile), imported);
  EXPECT_TRUE(saysAround(said, "Restored corv.dir as it was after the import of ",
                   ": 5 contacts. The 3 contacts it held are kept in corv.bak: --undo again "
                   "puts them back."));

  Directory g = Directory::open(Directory::Access::Read);
  const std::vector<int16_t> kept = {5};
  ASSERT_TRUE(g.rewriteKeeping(kept, 5, why)) << why;
  EXPECT_EQ(namesInFile(), "Eve");
  ASSERT_TRUE(undo(said)) << said;
  EXPECT_EQ(fileText(kDirectoryFile), imported);
  EXPECT_TRUE(saysAround(said, "Restored corv.dir as it was before the deletion of ",
                   ": 5 contacts. The 1 contact it held is kept in corv.bak: --undo again puts "
                   "it back."));
}

TEST_F(DirectoryFile, AnUndoWithNothingToPutBackChangesNothingAndSaysWhy) {
  std::string said;
  EXPECT_FALSE(undo(said));
  EXPECT_EQ(said, "there is no corv.bak: no deletion or import to undo");
  EXPECT_FALSE(std::filesystem::exists(kDirectoryFile));
  // A change killed between the backup's making and the rename leaves both names on one
  // file: there is nothing to trade.
  writeFile(named({"Ann"}));
  ASSERT_EQ(::link(kDirectoryFile, kBackupFile), 0);
  EXPECT_FALSE(undo(said));
  EXPECT_EQ(said, "corv.bak holds corv.dir as it stands: nothing to undo");
  std::filesystem::remove(kBackupFile);
  ASSERT_EQ(::mkfifo(kBackupFile, 0600), 0);
  EXPECT_FALSE(undo(said));
  EXPECT_EQ(said, "corv.bak is a named pipe, not a file");
  EXPECT_EQ(namesInFile(), "Ann");
  // A backup with no directory beside it simply becomes the directory; without its note
  // the words are general.
  std::filesystem::remove(kBackupFile);
  std::filesystem::rename(kDirectoryFile, kBackupFile);
  ASSERT_TRUE(undo(said)) << said;
  EXPECT_EQ(said, "Restored corv.dir from corv.bak: 1 contact.");
  EXPECT_EQ(namesInFile(), "Ann");
}

// A change that fails keeps the backup of the one before it: only a change that lands
// replaces it.
TEST_F(DirectoryFile, AFailedChangeLeavesTheBackupOfTheLastOne) {
  writeFile(named({"Ann"}));
  writeBytes(kBackupFile, bytesOf({"Old"}));
  Directory f = Directory::open();
  std::string why;
  vpc::diskFaults().spaceLeft = 600;
  EXPECT_FALSE(f.appendAll(named({"Bob", "Cy"}), why));
  const std::vector<int16_t> kept = {1};
  EXPECT_FALSE(f.rewriteKeeping(kept, 1, why));
  EXPECT_EQ(fileText(kBackupFile), bytesOf({"Old"}));
  EXPECT_EQ(namesInFile(), "Ann");
}

// ---- Killed at every file-changing call ------------------------------------------------

constexpr int kKilled = 86;

// Runs `change` in a child process that ends at once, as a kill -9 would, just before its
// file-changing call number `at`; with `torn`, `at` counts the writes only and that write
// stores part of its bytes before the end comes. False when the change was done before.
bool killedAt(int at, bool torn, const std::function<void()>& change) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int calls = 0;
    bool tearing = false;
    vpc::diskFaults().beforeChange = [&](const char* call) {
      if (tearing) ::_exit(kKilled);
      if (torn && std::strcmp(call, "write") != 0) return;
      if (++calls < at) return;
      if (!torn) ::_exit(kKilled);
      vpc::diskFaults().spaceLeft = 200;
      tearing = true;
    };
    try {
      change();
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kKilled))
      << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
}

std::set<std::string> folderEntries() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
  return names;
}

struct KilledChange {
  const char* what;
  std::function<void()> change;
  std::string after;  // corv.dir once it is done
  int leastCalls;     // of those that change files: the table is sure to reach each one
  bool writes;
};

// corv.dir is the old file or the new one at every moment, and once it is the new one,
// corv.bak is the old one, so an undo brings back what was there; a torn write reaches
// neither. What a killed change leaves behind goes at the next start.
TEST_F(DirectoryFile, KilledAtEveryCallAChangeIsWholeOrAbsentAndTheUndoHolds) {
  const std::string old = bytesOf({"Ann", "Bob", "Cy"});
  const std::string previous = bytesOf({"Old"});
  const KilledChange changes[] = {
      {"an import",
       [] {
         std::string why;
         Directory f = Directory::open();
         if (!f.appendAll(named({"Dee", "Eve"}), why)) ::_exit(4);
       },
       bytesOf({"Ann", "Bob", "Cy", "Dee", "Eve"}), 10, true},
      {"a deletion",
       [] {
         std::string why;
         const std::vector<int16_t> kept = {3, 1};
         if (!Directory::open(Directory::Access::Read).rewriteKeeping(kept, 3, why)) ::_exit(4);
       },
       bytesOf({"Cy", "Ann"}), 10, true},
      {"an undo",
       [] {
         std::string said, why;
         if (!corvalin::restoreBackup(said, why)) ::_exit(4);
       },
       previous, 2, false},
  };
  const std::set<std::string> ownFiles = {kDirectoryFile, kBackupFile, corvalin::kBackupNoteFile,
                                          corvalin::kFolderLockFile, corvalin::kIdentityFile,
                                          corvalin::kIdentityBackupFile};
  // Without hard links or the trading of names (`simple`), the backup and the undo are
  // copies; `torn` kills each write partway.
  struct Way {
    bool simple, torn;
  };
  for (const KilledChange& c : changes) {
    for (const Way way : {Way{false, false}, Way{false, true}, Way{true, false}, Way{true, true}}) {
      if (way.torn && !c.writes && !way.simple) continue;
      vpc::diskFaults().simpleFileSystem = way.simple;
      int at = 1;
      for (bool killed = true; killed; ++at) {
        SCOPED_TRACE(std::string(c.what) + (way.simple ? " on a simple file system" : "") +
                     (way.torn ? ", torn at write " : ", killed at call ") + std::to_string(at));
        // Afresh: a kill may have left the two names on one file.
        for (const char* file : {kDirectoryFile, kBackupFile, corvalin::kBackupNoteFile,
                                 corvalin::kIdentityFile, corvalin::kIdentityBackupFile})
          std::filesystem::remove(file);
        writeBytes(kDirectoryFile, old);
        writeBytes(kBackupFile, previous);
        killed = killedAt(at, way.torn, c.change);
        const std::string now = fileText(kDirectoryFile);
        EXPECT_TRUE(now == old || now == c.after) << namesInFile();
        if (!killed) {
          EXPECT_EQ(now, c.after) << "the change was not done";
        }
        if (now == c.after) {
          EXPECT_EQ(fileText(kBackupFile), old);
        } else {
          EXPECT_TRUE(fileText(kBackupFile) == previous || fileText(kBackupFile) == old);
        }
        {
          corvalin::FolderLock startUp;
          std::string problem;
          ASSERT_TRUE(corvalin::claimDataFolder(startUp, problem)) << problem;
        }
        for (const std::string& name : folderEntries())
          EXPECT_TRUE(ownFiles.count(name)) << name << " was left behind";
        std::string said;
        if (now == c.after) {
          EXPECT_TRUE(undo(said)) << said;
          EXPECT_EQ(fileText(kDirectoryFile), old);
        }
      }
      EXPECT_GT(at, way.torn ? 2 : c.leastCalls) << c.what << ": too few calls to test";
    }
  }
}

}  // namespace
