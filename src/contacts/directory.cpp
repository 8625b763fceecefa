#include "contacts/directory.h"

#include <algorithm>
#include <utility>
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

Directory::Directory(Directory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      identities_(std::move(other.identities_)),
      identitiesLoaded_(std::exchange(other.identitiesLoaded_, false)),
      identitiesInStep_(other.identitiesInStep_) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) vpc::diskClose(fd_);
    fd_ = std::exchange(other.fd_, -1);
    identities_ = std::move(other.identities_);
    identitiesLoaded_ = std::exchange(other.identitiesLoaded_, false);
    identitiesInStep_ = other.identitiesInStep_;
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

bool Directory::loadIdentities(bool save, std::string& why) {
  if (!identitiesLoaded_) {
    identities_ = pairIdentities(readAll(), identitiesInStep_);
    identitiesLoaded_ = true;
  }
  if (!save || identitiesInStep_) return true;
  if (!saveIdentities(identities_, why)) return false;
  identitiesInStep_ = true;
  return true;
}

void Directory::restoreIdentities() {
  std::string ignored;
  identitiesInStep_ = saveIdentities(identities_, ignored);
}

std::span<const IdentityLine> Directory::identities() {
  std::string ignored;
  loadIdentities(false, ignored);
  return identities_;
}

bool Directory::identitiesInStep() {
  identities();
  return identitiesInStep_;
}

bool Directory::keepIdentities(std::string& why) { return loadIdentities(true, why); }

bool Directory::store(int32_t number, const ContactRecord& record, std::string& why) {
  checkRecordNumber(number);
  if (!loadIdentities(true, why)) return false;
  const off_t at = offsetOf(number);
  const size_t index = size_t(number - 1);
  const bool isNew = index >= identities_.size();
  // A new record's line goes first: a crash before the record lands leaves a line that
  // pairs with nothing, never a record with another's UID. A changed record's line names
  // both contents while the record changes, so it pairs with either.
  IdentityLine line = identityOf(record, isNew ? newUid() : identities_[index].uid);
  bool written = true;
  if (isNew) {
    written = appendIdentities({&line, 1}, why);
  } else if (line.now != identities_[index].now) {
    std::vector<IdentityLine> lines = identities_;
    lines[index] = {line.now, identities_[index].now, line.uid};
    written = saveIdentities(lines, why);
  }
  if (!written) return false;
  if (at >= size()) {
    // What the screen says was not stored must not be found there later.
    if (!appendWhole(fd_, at, &record, sizeof record, why)) {
      restoreIdentities();
      return false;
    }
  } else if (vpc::diskWrite(fd_, &record, sizeof record, at) < 0 || vpc::diskDataSync(fd_) != 0) {
    why = console::fileFailureReason(errno);
    if (isNew) restoreIdentities();
    return false;
  }
  if (!isNew) identities_[index] = line;
  else if (index == identities_.size()) identities_.push_back(line);
  else identitiesLoaded_ = false;  // past a gap: paired again when next needed
  return true;
}

bool Directory::appendAll(std::span<const ContactRecord> records, std::string& why,
                          std::span<const std::string> uids) {
  if (records.empty()) return true;
  const int64_t stored = storedCount();
  checkRecordNumber(stored + int64_t(records.size()));
  if (!loadIdentities(true, why)) return false;
  std::vector<IdentityLine> lines;
  lines.reserve(records.size());
  for (size_t k = 0; k < records.size(); ++k)
    lines.push_back(identityOf(records[k], k < uids.size() && keepableUid(uids[k]) ? uids[k] : newUid()));
  if (!appendIdentities(lines, why)) return false;
  if (!appendWhole(fd_, off_t(stored) * kRecord, records.data(), records.size_bytes(), why)) {
    restoreIdentities();
    return false;
  }
  identities_.insert(identities_.end(), lines.begin(), lines.end());
  return true;
}

bool Directory::storeChanges(std::span<const Change> changes, std::span<const ContactRecord> added,
                             std::span<const std::string> addedUids, std::string& why) {
  if (changes.empty()) return appendAll(added, why, addedUids);
  if (!loadIdentities(true, why)) return false;
  std::vector<ContactRecord> records = readAll();
  checkRecordNumber(int64_t(records.size() + added.size()));
  std::vector<IdentityLine> lines = identities_;
  for (const Change& change : changes) {
    const size_t index = size_t(change.number - 1);
    if (change.number < 1 || index >= records.size()) checkRecordNumber(0);
    IdentityLine& line = lines[index];
    line = {recordFingerprint(change.record), line.now, line.uid};
    records[index] = change.record;
  }
  for (size_t k = 0; k < added.size(); ++k) {
    records.push_back(added[k]);
    lines.push_back(identityOf(added[k], k < addedUids.size() && keepableUid(addedUids[k]) ? addedUids[k] : newUid()));
  }
  if (!saveIdentities(lines, why)) return false;
  const auto write = [&](int fd) {
    return vpc::diskWrite(fd, records.data(), records.size() * sizeof(ContactRecord), 0) >= 0;
  };
  if (!console::replaceFile(kDirectoryFile, write, why)) {
    restoreIdentities();
    return false;
  }
  // The old corv.dir is gone; this one reads the new file, kept as the lines say.
  const int fd = vpc::diskOpen(kDirectoryFile, O_RDWR | O_CLOEXEC);
  if (fd < 0) fileFailure("open");
  vpc::diskClose(fd_);
  fd_ = fd;
  for (IdentityLine& line : lines) line.before = line.now;
  identities_ = std::move(lines);
  return true;
}

bool Directory::rewriteKeeping(std::span<const int16_t> kept, int32_t listed, std::string& why) {
  // The lines follow their records; those past `listed` keep theirs in order.
  identities();
  std::vector<IdentityLine> lines;
  for (const int16_t number : kept)
    if (size_t(number) <= identities_.size()) lines.push_back(identities_[size_t(number) - 1]);
  for (size_t k = size_t(std::max(listed, 0)); k < identities_.size(); ++k) lines.push_back(identities_[k]);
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
  // corv.dir first: a crash before corv.uid follows leaves lines that pair by content.
  std::string ignored;
  if (done) saveIdentities(lines, ignored);
  return done;
}

void keepIdentitiesInStep() {
  Directory directory;
  std::string ignored;
  if (Directory::openIfPresent(directory)) directory.keepIdentities(ignored);
}

}  // namespace corvalin
