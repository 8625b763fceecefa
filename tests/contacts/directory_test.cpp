// corv.dir through its one owner: records by number, counts that ignore a partial
// record, stores and appends that land whole or not at all, and the delete rebuild.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "contacts/appendfile.h"
#include "contacts/directory.h"
#include "contacts_fixture.h"

namespace {

using contactstest::fileText;
using contactstest::InFolder;
using contactstest::named;
using contactstest::namesInFile;
using corvalin::ContactRecord;
using corvalin::Directory;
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

}  // namespace
