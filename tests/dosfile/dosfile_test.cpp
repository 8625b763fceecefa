/*
 * Checks the DOS-style file calls against real files, mostly small fixtures with known bytes. The
 * calls report through a shared error state: dosErrorCode gives the number and dosError is -1
 * while one is set, 0 otherwise. Since the next operation overwrites that state, each check reads
 * it straight after the call it concerns. The first tests pin the tables that turn DOS, critical
 * and errno codes into these numbers; the later ones cover reading, handles, opening, searching,
 * image loading and the rules for names.
 */
#include "console/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace console;
namespace fs = std::filesystem;

// Runs each test in the fixture folder, since names longer than 64 characters are refused
// and the program itself works in its current directory.
class DosFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(fs::path(TEST_SOURCE_DIR) / "fixtures" / "dosfile");
  }
  void TearDown() override { fs::current_path(saved_); }

  // Opens a fixture that must exist. The handle starts at 0, so a call that leaves it unset fails
  // the range check as well.
  int16_t open(const std::string& name) {
    int16_t handle = 0;
    fileOpen(name, handle);
    EXPECT_EQ(dosErrorCode(), 0) << name;
    EXPECT_GT(handle, 4) << name;  // 3 and 4 are free here, yet files never get them
    return handle;
  }

 private:
  fs::path saved_;
};

TEST(ErrorNumbers, DosCodesMapThroughTheTable) {
  // Several codes share a number, such as 2 and 18 giving 53. Codes without an entry of their own,
  // among them 1, 7 to 14 and 33, give 127.
  struct Row {
    int16_t dosCode;
    int16_t number;
  } rows[] = {
      {2, 53},  {18, 53}, {3, 76},  {4, 78},  {5, 75},  {16, 75}, {6, 52},  {15, 77},
      {17, 74}, {19, 64}, {20, 58}, {21, 61}, {22, 67}, {23, 62}, {24, 80}, {25, 81},
      {26, 82}, {27, 83}, {28, 84}, {29, 73}, {30, 85}, {31, 86}, {32, 87}, {1, 127},
      {7, 127}, {8, 127}, {9, 127}, {10, 127}, {11, 127}, {12, 127}, {13, 127}, {14, 127},
      {33, 127}, {88, 127},
  };
  for (const Row& r : rows) EXPECT_EQ(errorNumberForDosCode(r.dosCode), r.number) << r.dosCode;
}

TEST(ErrorNumbers, CriticalCodesMapThroughTheTable) {
  // Codes from 0 to 12 without a number of their own give 57; the ones tried above 12 give 127.
  struct Row {
    int16_t critical;
    int16_t number;
  } rows[] = {
      {0, 70},  {1, 68},  {2, 71},  {7, 72},  {9, 27},  {10, 25}, {3, 57},  {4, 57},
      {5, 57},  {6, 57},  {8, 57},  {11, 57}, {12, 57}, {13, 127}, {20, 127},
  };
  for (const Row& r : rows)
    EXPECT_EQ(errorNumberForCriticalCode(r.critical), r.number) << r.critical;
}

TEST(ErrorNumbers, EachErrnoHasTheDosMeaning) {
  // Many errno values fold into one number: EACCES, EPERM and EISDIR all give 75. ENOMEM, EINVAL
  // and EOVERFLOW end up at the general 127.
  struct Row {
    int err;
    int16_t number;
  } rows[] = {
      {ENOENT, 53},     {ENOTDIR, 76},   {ELOOP, 76},   {EMFILE, 78},     {ENFILE, 78},
      {EACCES, 75},     {EPERM, 75},     {EISDIR, 75},  {EBADF, 52},      {ENOMEM, 127},
      {ENODEV, 77},     {EXDEV, 74},     {ESPIPE, 81},  {EROFS, 70},      {ENXIO, 71},
      {ENOMEDIUM, 71},  {EMEDIUMTYPE, 72}, {ENOSPC, 25}, {EDQUOT, 25},    {EIO, 57},
      {EBUSY, 86},      {ETXTBSY, 86},   {EAGAIN, 85},  {ENAMETOOLONG, 64}, {EINVAL, 127},
      {EOVERFLOW, 127},
  };
  for (const Row& r : rows) EXPECT_EQ(errorNumberForErrno(r.err), r.number) << std::strerror(r.err);
}

TEST_F(DosFile, ReadLineFollowsTheLineRules) {
  // What one call returns and the error it leaves: 0 for a line, 83 when the buffer filled before
  // the line ended, 62 when nothing was left to read.
  struct Step {
    const char* line;
    int16_t error;
  };
  // Twenty characters without a CR, read 8 at a time, come as 8 and 8 with error 83, then the last
  // 4 with 0, because reaching the end after some text is no error. With a buffer of 2, "AB" fills
  // it before the CR is seen, so the next call meets CR LF alone and returns an empty line before
  // "C".
  struct Case {
    const char* file;
    std::size_t bufferSize;
    std::vector<Step> steps;
  } cases[] = {
      {"two_lines.txt", 20, {{"AB", 0}, {"C", 0}, {"", 62}}},
      {"twenty_no_cr.txt", 20, {{"ABCDEFGHIJKLMNOPQRST", 83}, {"", 62}}},
      {"twenty_no_cr.txt", 8, {{"ABCDEFGH", 83}, {"IJKLMNOP", 83}, {"QRST", 0}}},
      {"eof_mark.txt", 20, {{"AB", 0}, {"C", 0}}},                // the 1Ah mark goes
      {"cr_last.txt", 20, {{"AB", 0}, {"", 62}}},                 // skipping past the end
      {"empty.txt", 20, {{"", 62}}},
      {"lf_only.txt", 20, {{"A\nB", 0}}},                          // only CR ends a line
      {"blank_line.txt", 20, {{"", 0}, {"X", 0}, {"", 62}}},
      {"two_lines.txt", 2, {{"AB", 83}, {"", 0}, {"C", 0}}},       // CR LF met alone
  };
  for (const Case& c : cases) {
    int16_t handle = open(c.file);
    // One buffer serves all the steps, and its size is the most that a call can take.
    std::string buffer(c.bufferSize, ' ');
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(fileReadLine(handle, buffer), c.steps[i].line) << c.file << " line " << i + 1;
      EXPECT_EQ(dosErrorCode(), c.steps[i].error) << c.file << " line " << i + 1;
    }
    fileClose(handle);
  }
}

TEST_F(DosFile, ReadLineWithAnEmptyBufferReadsNothing) {
  int16_t handle = open("two_lines.txt");
  // With no room the call reports a full buffer and does not move the file position, so the next
  // read still gets the first line whole.
  std::string none;
  EXPECT_EQ(fileReadLine(handle, none), "");
  EXPECT_EQ(dosErrorCode(), 83);
  std::string buffer(20, ' ');
  EXPECT_EQ(fileReadLine(handle, buffer), "AB");
  fileClose(handle);
}

TEST_F(DosFile, FixedCountReads) {
  int16_t handle = open("four_bytes.bin");
  // Ten bytes are asked for and four are there: the four are stored, the dots after them stay, and
  // the short read is reported as 62.
  std::string text(10, '.');
  fileReadString(handle, text);
  EXPECT_EQ(dosErrorCode(), 62);
  EXPECT_EQ(text, "WXYZ......");

  // Positions count from 0, so 1 is the second byte, "X". The seek also takes back the position
  // from the end reached above.
  fileSeek(handle, 1);
  EXPECT_EQ(dosErrorCode(), 0);
  char pair[2];
  fileReadInto(handle, pair, 2);
  EXPECT_EQ(dosErrorCode(), 0);
  EXPECT_EQ(std::string(pair, 2), "XY");

  // Asking for no bytes is an error, 83, and not a read that trivially succeeds. The close below
  // then clears that number.
  fileReadFar(handle, pair, 0);
  EXPECT_EQ(dosErrorCode(), 83);
  std::string empty;
  fileReadString(handle, empty);
  EXPECT_EQ(dosErrorCode(), 83);
  fileClose(handle);
  EXPECT_EQ(dosErrorCode(), 0);
}

TEST_F(DosFile, HandlesAreChecked) {
  fileSeek(0, 0);
  EXPECT_EQ(dosErrorCode(), 52);

  // fileClose leaves the low handles alone, open or not.
  bool opened = fcntl(3, F_GETFD) == -1;
  if (opened) {
    ASSERT_EQ(dup2(STDERR_FILENO, 3), 3);
  }
  fileClose(3);
  EXPECT_EQ(dosErrorCode(), 52);
  EXPECT_NE(fcntl(3, F_GETFD), -1);
  if (opened) ::close(3);

  int16_t handle = open("four_bytes.bin");
  fileClose(handle);
  // Nothing opens a file in between, so the number is still free and both this close and the read
  // below get 52.
  fileClose(handle);  // already closed
  EXPECT_EQ(dosErrorCode(), 52);
  char byte;
  fileReadInto(handle, &byte, 1);
  EXPECT_EQ(dosErrorCode(), 52);
}

TEST_F(DosFile, OpenFailures) {
  struct Case {
    // A missing file gives 53 and a missing folder on the way to it gives 76. The limits on the
    // name, neither empty nor longer than 64 characters, give 64.
    std::string name;
    int16_t error;
  } cases[] = {
      {"missing.txt", 53},
      {"../dosfile/missing.txt", 53},
      {"/missing.txt", 53},
      {"no_such_folder/x.txt", 76},  // the folder is missing, not the file
      {"four_bytes.bin/x", 76},  // a file used as a folder
      {".", 75},                 // a folder is not a file
      {"", 64},
      {std::string(65, 'a'), 64},
  };
  for (const Case& c : cases) {
    // Starts at a value that looks valid, so the check shows that a failed open sets the handle to
    // -1.
    int16_t handle = 7;
    fileOpen(c.name, handle);
    EXPECT_EQ(handle, -1) << c.name;
    EXPECT_EQ(dosErrorCode(), c.error) << c.name;
    EXPECT_EQ(dosError(), -1);
  }
}

TEST_F(DosFile, ExistsAndSizeSearchForFiles) {
  // -1 is true and 0 false for `exists`. A missing file is a plain answer for fileExists, with
  // error 0, but a failure for fileSize, with size -1 and error 53; an empty file has size 0. A
  // bad folder or name is an error for both.
  struct Case {
    std::string name;
    int16_t exists;
    int32_t size;
    int16_t existsError;
    int16_t sizeError;
  } cases[] = {
      {"four_bytes.bin", -1, 4, 0, 0},
      {"empty.txt", -1, 0, 0, 0},
      {"missing.txt", 0, -1, 0, 53},
      {".", 0, -1, 0, 53},  // folders are not found
      {"four_bytes.bin/x", 0, -1, 76, 76},
      {"../dosfile/missing.txt", 0, -1, 0, 53},
      {"no_such_folder/x.txt", 0, -1, 76, 76},
      {std::string(65, 'a'), 0, -1, 64, 64},
      {"", 0, -1, 64, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileExists(c.name), c.exists) << c.name;
    EXPECT_EQ(dosErrorCode(), c.existsError) << c.name;
    EXPECT_EQ(fileSize(c.name), c.size) << c.name;
    EXPECT_EQ(dosErrorCode(), c.sizeError) << c.name;
  }
}

// A named pipe without a writer must not block the open; with nothing to read, the read
// comes back short.
TEST(DosFilePipe, OpeningAPipeDoesNotWaitForAWriter) {
  fs::path dir = fs::temp_directory_path() / ("dosfile_pipe_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string fifo = (dir / "p").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The promise is shared with the thread because the thread is detached: should the open block,
  // the test returns and its locals go away while the thread still holds the promise.
  auto done = std::make_shared<std::promise<int16_t>>();
  std::future<int16_t> opened = done->get_future();
  std::thread([done, fifo] {
    int16_t handle = -1;
    fileOpen(fifo, handle);
    done->set_value(handle);
  }).detach();
  bool ready = opened.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  // get() would itself wait for a blocked open, so it is called only once the result is there.
  if (ready) {
    int16_t handle = opened.get();
    EXPECT_GT(handle, 4);
    char byte;
    fileReadInto(handle, &byte, 1);
    EXPECT_EQ(dosErrorCode(), 62);
    fileClose(handle);
    EXPECT_EQ(dosErrorCode(), 0);
  }
  fs::remove_all(dir);
  EXPECT_TRUE(ready) << "fileOpen blocked on a named pipe";
}

TEST_F(DosFile, LoadImageFileSkipsTheHeader) {
  char image[16];
  std::memset(image, '.', sizeof image);
  loadImageFile("image.bin", image, sizeof image);
  EXPECT_EQ(dosErrorCode(), 0);
  // Nine bytes arrive, the closing 1Ah among them, and the tenth is still the dot set before.
  EXPECT_EQ(std::string(image, 10), "PAYLOAD!\x1a.");

  std::memset(image, '.', sizeof image);
  loadImageFile("image.bin", image, 3);  // never past the destination
  EXPECT_EQ(std::string(image, 4), "PAY.");

  loadImageFile("missing.ksl", image, sizeof image);
  EXPECT_EQ(dosErrorCode(), 53);
}

TEST(DosErrorState, EveryOperationStartsClear) {
  // Sets a number no call here would leave, to show which calls clear it: validFileName keeps 99,
  // dosVersion resets it to 0 even though it touches no file.
  setDosError(99);
  EXPECT_EQ(dosError(), -1);
  EXPECT_EQ(dosErrorCode(), 99);
  EXPECT_EQ(validFileName("x"), -1);
  EXPECT_EQ(dosErrorCode(), 99);  // the name test touches no error number
  EXPECT_EQ(dosVersion(), 500);
  EXPECT_EQ(dosErrorCode(), 0);
  EXPECT_EQ(dosError(), 0);
}

TEST(ValidFileName, KeepsThePathRulesWithSlashes) {
  // A dot is allowed once, in the last part only, and not as its first character, which also rules
  // out "./x" and "../X". Parts may not be empty, so "/" and "a//b" fail while one leading slash
  // passes. Length is limited only for the whole name, at 64, and bytes above 7Fh are accepted.
  const char* accepted[] = {
      "MEMOS/SMITH.TXT", "/MEMOS/SMITH.TXT", "smith", "SMITH.TXT", "a", "memo.",
      "LONGERTHANEIGHT.LONGEXT", "dir/sub/file", "\x80\xe9.txt", "x-y_z~1.(2)",
      "a234567890123456789012345678901234567890123456789012345678901234",  // 64
  };
  const char* refused[] = {
      "MEMOS.OLD/SMITH", ".TXT", "SMITH/", "MY FILE", "../X", "", "/", "a//b",
      "MEMOS/.TXT", "A.B.C", "tab\there", "quote\"d", "back\\slash", "C:FILE",
      "a[1]", "a]", "star*", "what?", "pipe|", "less<", "more>", "plus+", "eq=",
      "semi;", "comma,", "./x",
      "a2345678901234567890123456789012345678901234567890123456789012345",  // 65
  };
  for (const char* name : accepted) EXPECT_EQ(validFileName(name), -1) << name;
  for (const char* name : refused) EXPECT_EQ(validFileName(name), 0) << name;
  // The length is given because the string has a zero byte inside; built from the literal alone it
  // would end there and test just "nul".
  EXPECT_EQ(validFileName(std::string("nul\0x", 5)), 0);
}

}  // namespace
