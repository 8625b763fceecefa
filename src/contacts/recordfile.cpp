/*
 * Moves fixed-length records between memory and disk by turning a record number into a byte
 * offset, so no call depends on a file position left by another. A RecordFile owns the descriptor
 * from openRecordFile until closeRecordFile or its destructor. Failures take one of two ways: most
 * end the program through fileFailure, while storeRecord and appendWhole return false with a
 * reason and try to cut off what they added. The contact and configuration calls are thin layers
 * over the same record calls.
 */
#include "contacts/recordfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/replacefile.h"
#include "platform/vpc_disk.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

// The reason comes from errno, so this must follow the failed call directly, before another call
// can change it.
[[noreturn]] void fileFailure(const std::string& what, const std::string& path) {
  vpc::fatalExit("Cannot " + what + " " + path + ": " + std::strerror(errno));
}

void writeAll(int fd, const char* data, size_t size, off_t offset, const std::string& path) {
  if (vpc::diskWrite(fd, data, size, offset) < 0) fileFailure("write", path);
}

// Reads `size` bytes at `offset`, fewer only where the file ends; gives how many.
size_t readAt(const RecordFile& file, off_t offset, char* out, size_t size) {
  const ssize_t got = vpc::diskRead(file.fd(), out, size, offset);
  if (got < 0) fileFailure("read", file.path());
  return size_t(got);
}

// Record 1 starts at byte 0, record 3 of a 551-byte file at 2 * 551 = 1102. A number below 1 would
// give a negative offset, so it has to be ruled out before.
off_t recordOffset(const RecordFile& file, int32_t number) {
  return off_t(number - 1) * off_t(file.recordLength());
}

// Past 32,767 the 16-bit record numbers of the lists would wrap.
void checkRecordNumber(const RecordFile& file, int32_t number) {
  if (number < 1 || number > kMaxRecords)
    vpc::fatalExit("Cannot write record " + std::to_string(number) + " of " + file.path() +
                   ": records are numbered 1 to 32767");
}

}  // namespace

// release() leaves the source with -1, so its destructor does not close the descriptor that now
// belongs here.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.release()), recordLength_(other.recordLength_), path_(std::move(other.path_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  // Without this test, moving an object to itself would close its own file.
  if (this != &other) {
    if (fd_ >= 0) vpc::diskClose(fd_);
    recordLength_ = other.recordLength_;
    path_ = std::move(other.path_);
    fd_ = other.release();
  }
  return *this;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) vpc::diskClose(fd_);
}

int RecordFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

RecordFile openRecordFile(const std::string& path, size_t recordLength, Access access) {
  const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
  const int fd = vpc::diskOpen(path.c_str(), mode | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fileFailure("open", path);
  return RecordFile(fd, recordLength, path);
}

void closeRecordFile(RecordFile& file) {
  // Released before the close, so the destructor cannot close the same number again, even after a
  // failure. A second call finds -1 and does nothing.
  const int fd = file.release();
  if (fd >= 0 && vpc::diskClose(fd) != 0) fileFailure("close", file.path());
}

int64_t storedRecordCount(const RecordFile& file) {
  struct stat st{};
  if (::fstat(file.fd(), &st) != 0) fileFailure("read", file.path());
  return int64_t(st.st_size) / int64_t(file.recordLength());
}

int32_t recordCount(const RecordFile& file) {
  const int64_t count = storedRecordCount(file);
  // Compared in 64 bits, before the narrowing could change the value.
  return count > kMaxRecords ? kMaxRecords : int32_t(count);
}

bool readRecord(const RecordFile& file, int32_t number, void* record) {
  char* out = static_cast<char*>(record);
  const size_t length = file.recordLength();
  // A record cut short by the end of the file counts as missing, and the blanks below overwrite
  // the part that was read. A read error does not return false; it ends the program in readAt.
  if (number >= 1 && readAt(file, recordOffset(file, number), out, length) == length) return true;
  std::memset(out, ' ', length);
  return false;
}

void writeRecord(const RecordFile& file, int32_t number, const void* record) {
  checkRecordNumber(file, number);
  writeAll(file.fd(), static_cast<const char*>(record), file.recordLength(),
           recordOffset(file, number), file.path());
}

bool storeRecord(const RecordFile& file, int32_t number, const void* record, std::string& why) {
  checkRecordNumber(file, number);
  const off_t at = recordOffset(file, number);
  struct stat st{};
  // Asked before the write, which changes the size. With two 551-byte records (1102 bytes),
  // storing record 3 at 1102 appends; storing record 2 at 551 does not, and a cut there would lose
  // records.
  const bool appending = ::fstat(file.fd(), &st) == 0 && st.st_size <= at;
  if (vpc::diskWrite(file.fd(), record, file.recordLength(), at) >= 0 &&
      vpc::diskDataSync(file.fd()) == 0)
    return true;
  // Fetched before the cut, which may set errno itself.
  why = console::fileFailureReason(errno);
  // What the screen says was not stored must not be found there later (the write's
  // reason is the one shown, whether or not the cut works).
  if (appending) {
    [[maybe_unused]] const int cut = ::ftruncate(file.fd(), at);
  }
  return false;
}

bool readContact(const RecordFile& file, int32_t number, ContactRecord& record) {
  return readRecord(file, number, &record);
}

void writeContact(const RecordFile& file, int32_t number, const ContactRecord& record) {
  writeRecord(file, number, &record);
}

// The offset uses the file's record length but the size uses ContactRecord, so the file must have
// been opened with 551. `first` must be at least 1, and `out` needs room for `count` records.
int32_t readContacts(const RecordFile& file, int32_t first, int32_t count, ContactRecord* out) {
  const size_t got = readAt(file, recordOffset(file, first), reinterpret_cast<char*>(out),
                            size_t(count) * sizeof(ContactRecord));
  return int32_t(got / sizeof(ContactRecord));
}

std::vector<ContactRecord> readAllContacts(const RecordFile& file) {
  std::vector<ContactRecord> records(size_t(recordCount(file)));
  // Shrinks the list to the whole records the read delivered, should the file have become shorter
  // since it was counted.
  records.resize(size_t(readContacts(file, 1, int32_t(records.size()), records.data())));
  return records;
}

ConfigRecord readConfig() {
  RecordFile file = openRecordFile(kConfigFile, kConfigRecordLength, Access::Read);
  ConfigRecord config;
  // The result needs no test: a file shorter than one record leaves config all blanks.
  readRecord(file, 1, &config);
  closeRecordFile(file);
  return config;
}

void writeConfig(const ConfigRecord& config) {
  RecordFile file = openRecordFile(kConfigFile, kConfigRecordLength);
  writeRecord(file, 1, &config);
  closeRecordFile(file);
}

bool appendWhole(const char* path, std::string_view text, std::string& why) {
  const int fd = vpc::diskOpen(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = console::fileFailureReason(errno);
    return false;
  }
  struct stat st{};
  // The old length is what a failed write is cut back to, so nothing is written when it cannot be
  // had.
  const bool measured = ::fstat(fd, &st) == 0;
  bool ok = measured && vpc::diskWrite(fd, text.data(), text.size()) >= 0;
  // Kept because the cut and the close below may change errno.
  const int err = errno;
  // A torn entry would misalign every later one: what this write added goes again.
  if (!ok && measured && S_ISREG(st.st_mode)) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size);
  }
  // A failed close supplies the reason only if the write went well; otherwise the earlier error is
  // the one reported.
  if (vpc::diskClose(fd) != 0 && ok) {
    ok = false;
    why = console::fileFailureReason(errno);
  } else if (!ok) {
    why = console::fileFailureReason(err);
  }
  return ok;
}

void createIfMissing(const char* path) {
  // Without O_TRUNC, a file already there keeps its contents.
  const int fd = vpc::diskOpen(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || vpc::diskClose(fd) != 0) fileFailure("open", path);
}

}  // namespace corvalin
