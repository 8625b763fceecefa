#include "contacts/directory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contacts/appendfile.h"
#include "console/replacefile.h"
#include "platform/host.h"
#include "platform/vpc_disk.h"

namespace corvalin {

namespace {

constexpr off_t kRecord = off_t(sizeof(ContactRecord));

// The kept records go to the scratch file in blocks: one system call per record would
// dominate a large directory.
constexpr size_t kBlockRecords = 64;

[[noreturn]] void fileFailure(const std::string& what) {
  vpc::fatalExit("Cannot " + what + " " + kDirectoryFile + ": " + std::strerror(errno));
}

off_t offsetOf(int64_t number) { return off_t(number - 1) * kRecord; }

// Past 32,767 the 16-bit record numbers of the lists would wrap.
void checkRecordNumber(int64_t number) {
  if (number < 1 || number > kMaxRecords)
    vpc::fatalExit("Cannot write record " + std::to_string(number) + " of " + kDirectoryFile +
                   ": records are numbered 1 to 32767");
}

// Reads `size` bytes at `offset`, fewer only where the file ends; gives how many.
size_t readAt(int fd, off_t offset, void* out, size_t size) {
  const ssize_t got = vpc::diskRead(fd, out, size, offset);
  if (got < 0) fileFailure("read");
  return size_t(got);
}

// Writes the records `kept` in their order from the start of the scratch file; false
// (errno set) when a read or a write fails. `written` gives how many were written.
bool writeKept(int source, std::span<const int16_t> kept, int fd, int64_t& written) {
  std::vector<ContactRecord> block;
  block.reserve(kBlockRecords);
  written = 0;
  const auto flush = [&] {
    const off_t at = off_t(written) * kRecord;
    if (vpc::diskWrite(fd, block.data(), block.size() * sizeof(ContactRecord), at) < 0) return false;
    written += int64_t(block.size());
    block.clear();
    return true;
  };
  for (const int16_t number : kept) {
    block.push_back(blankContact());
    if (vpc::diskRead(source, &block.back(), sizeof(ContactRecord), offsetOf(number)) < 0)
      return false;
    if (block.size() == kBlockRecords && !flush()) return false;
  }
  return block.empty() || flush();
}

// Copies the bytes [from, to) of the directory to `at` on in the scratch file, the parts
// that hold data only: a huge sparse directory keeps its holes.
bool copyTail(int source, off_t from, off_t to, int fd, off_t at) {
  if (from >= to) return true;
  std::vector<char> buffer(1 << 20);
  for (off_t data = from; data < to;) {
    data = ::lseek(source, data, SEEK_DATA);
    if (data < 0) return errno == ENXIO;  // no data left: the rest is a hole
    if (data >= to) break;
    off_t hole = ::lseek(source, data, SEEK_HOLE);
    if (hole < 0) return false;
    for (hole = std::min(hole, to); data < hole;) {
      const size_t size = size_t(std::min<off_t>(hole - data, off_t(buffer.size())));
      const ssize_t got = vpc::diskRead(source, buffer.data(), size, data);
      if (got <= 0) return got == 0;  // the file shrank: what is left is copied
      if (vpc::diskWrite(fd, buffer.data(), size_t(got), at + (data - from)) < 0) return false;
      data += got;
    }
  }
  return true;
}

}  // namespace

Directory Directory::open(Access access) {
  const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
  const int fd = vpc::diskOpen(kDirectoryFile, mode | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fileFailure("open");
  return Directory(fd);
}

bool Directory::openIfPresent(Directory& directory) {
  const int fd = vpc::diskOpen(kDirectoryFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  directory = Directory(fd);
  return true;
}

Directory::Directory(Directory&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) vpc::diskClose(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Directory::~Directory() {
  if (fd_ >= 0) vpc::diskClose(fd_);
}

void Directory::close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && vpc::diskClose(fd) != 0) fileFailure("close");
}

off_t Directory::size() const {
  if (fd_ < 0) return 0;  // openIfPresent found none
  struct stat st{};
  if (::fstat(fd_, &st) != 0) fileFailure("read");
  return st.st_size;
}

int64_t Directory::storedCount() const { return int64_t(size() / kRecord); }

int32_t Directory::count() const { return int32_t(std::min<int64_t>(storedCount(), kMaxRecords)); }

bool Directory::read(int32_t number, ContactRecord& record) const {
  if (number >= 1 && fd_ >= 0 &&
      readAt(fd_, offsetOf(number), &record, sizeof record) == sizeof record)
    return true;
  record = blankContact();
  return false;
}

int32_t Directory::readBlock(int32_t first, std::span<ContactRecord> out) const {
  if (fd_ < 0 || first < 1 || out.empty()) return 0;
  const size_t got = readAt(fd_, offsetOf(first), out.data(), out.size_bytes());
  return int32_t(got / sizeof(ContactRecord));
}

std::vector<ContactRecord> Directory::readAll() const {
  std::vector<ContactRecord> records(static_cast<size_t>(count()));
  records.resize(size_t(readBlock(1, records)));
  return records;
}

bool Directory::store(int32_t number, const ContactRecord& record, std::string& why) {
  checkRecordNumber(number);
  const off_t at = offsetOf(number);
  if (at >= size()) {
    // What the screen says was not stored must not be found there later.
    return appendWhole(fd_, at, &record, sizeof record, why);
  }
  if (vpc::diskWrite(fd_, &record, sizeof record, at) >= 0 && vpc::diskDataSync(fd_) == 0)
    return true;
  why = console::fileFailureReason(errno);
  return false;
}

bool Directory::appendAll(std::span<const ContactRecord> records, std::string& why) {
  if (records.empty()) return true;
  const int64_t stored = storedCount();
  checkRecordNumber(stored + int64_t(records.size()));
  return appendWhole(fd_, off_t(stored) * kRecord, records.data(), records.size_bytes(), why);
}

bool Directory::rewriteKeeping(std::span<const int16_t> kept, int32_t listed, std::string& why) {
  const auto write = [&](int fd) {
    int64_t written = 0;
    if (!writeKept(fd_, kept, fd, written)) return false;
    const off_t from = off_t(listed) * kRecord;
    const off_t to = std::max<off_t>(from, off_t(storedCount()) * kRecord);
    const off_t at = off_t(written) * kRecord;
    return copyTail(fd_, from, to, fd, at) && ::ftruncate(fd, at + (to - from)) == 0;
  };
  const bool done = console::replaceFile(kDirectoryFile, write, why, kDeleteScratchFile);
  close();
  return done;
}

}  // namespace corvalin
