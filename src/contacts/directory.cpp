#include "contacts/directory.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contacts/appendfile.h"
#include "contacts/datafile.h"
#include "console/replacefile.h"
#include "platform/host.h"
#include "platform/vpc_disk.h"

namespace corvalin {

namespace {

constexpr off_t kRecord = off_t(sizeof(ContactRecord));

// The kept records go to the scratch file in blocks: one system call per record would
// dominate a large directory.
constexpr size_t kBlockRecords = 64;
// A reader that goes through them all takes this many a read: few calls, and a block
// that stays in the cache.
constexpr int32_t kReadRecords = 256;

// The name the backup's second name is made under before it takes corv.bak's place: one
// of the scratch names start-up clears.
const std::string kBackupScratch = std::string(console::kScratchPrefix) + "backup";
// And that of corv.uid as it was before an import, until it becomes corv.ubk.
const std::string kIdentityBackupScratch = std::string(console::kScratchPrefix) + "uidbak";

[[noreturn]] void fileFailure(const std::string& what) {
  vpc::fatalExit("Cannot " + what + " " + kDirectoryFile + ": " + std::strerror(errno));
}

// "1 contact", "7 contacts".
std::string contactsIn(off_t size) {
  const int64_t n = int64_t(size / kRecord);
  return std::to_string(n) + (n == 1 ? " contact" : " contacts");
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
  std::vector<char> buffer(size_t(1) << 18);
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

// The folder entries just changed must reach the disk too, or a crash could undo them.
void syncFolder() {
  const int dir = vpc::diskOpen(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  vpc::diskSync(dir);
  vpc::diskClose(dir);
}

// corv.bak becomes the directory as it stands (`old`), in one step: a second name for the
// same file, which the rename that follows leaves holding the old records. Where the file
// system has no such names (or corv.dir is a link to another disk) it becomes a copy.
bool keepBackup(int old) {
  struct stat dir {}, backup {};
  if (::fstat(old, &dir) != 0) return false;
  // Already so (a change killed just after making it): a rename onto the same file would
  // leave the second name behind.
  if (::stat(kBackupFile, &backup) == 0 && backup.st_dev == dir.st_dev && backup.st_ino == dir.st_ino)
    return true;
  if (vpc::diskUnlink(kBackupScratch.c_str()) != 0 && errno != ENOENT) return false;
  if (vpc::diskLink(kDirectoryFile, kBackupScratch.c_str()) == 0)
    return vpc::diskRename(kBackupScratch.c_str(), kBackupFile) == 0;
  if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) return false;
  const auto copy = [&](int fd) {
    return copyTail(old, 0, dir.st_size, fd, 0) && vpc::diskTruncate(fd, dir.st_size) == 0;
  };
  std::string why;
  return console::replaceFile(kBackupFile, copy, why);
}

// The note beside corv.bak: what the change was, when, and which files hold the
// directory as it was before and after it. The files are told by their numbers on the
// disk, which a rename keeps, so the note holds through every undo and redo unchanged.
struct BackupNote {
  std::string kind, when;
  unsigned long long before = 0, after = 0;
};

std::string noteText(const char* kind, ino_t before, ino_t after) {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  char when[32] = "";
  if (::localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
  return std::string(kind) + "\t" + when + "\t" + std::to_string(before) + "\t" +
         std::to_string(after) + "\n";
}

bool readNote(BackupNote& note) {
  std::string problem;
  const int fd = openDataFile(kBackupNoteFile, O_RDONLY, problem);
  if (fd < 0) return false;
  char text[128] = {};
  const ssize_t got = vpc::diskRead(fd, text, sizeof text - 1, 0);
  vpc::diskClose(fd);
  char kind[16] = {}, day[16] = {}, time[8] = {};
  if (got <= 0 || std::sscanf(text, "%15[a-z]\t%15s %7[0-9:]\t%llu\t%llu", kind, day, time,
                              &note.before, &note.after) != 5)
    return false;
  note.kind = kind;
  note.when = std::string(day) + " " + time;
  return true;
}

// What corv.bak (file number `backup`) holds, in words, as far as the note knows it.
std::string backupWords(ino_t backup) {
  BackupNote note;
  if (!readNote(note)) return "from " + std::string(kBackupFile);
  if (backup == note.before) return "as it was before the " + note.kind + " of " + note.when;
  if (backup == note.after) return "as it was after the " + note.kind + " of " + note.when;
  return "from " + std::string(kBackupFile);
}

// Where the file system cannot trade two names in one step: corv.dir becomes a copy of
// corv.bak in the way a change replaces it, and corv.bak a copy of corv.dir. corv.dir is
// never missing or half written, though a kill midway may leave both holding it.
bool tradeByCopies(std::string& why) {
  const int backup = openDataFile(kBackupFile, O_RDONLY, why);
  const int directory = backup < 0 ? -1 : openDataFile(kDirectoryFile, O_RDONLY, why);
  struct stat st {};
  bool done = directory >= 0 && ::fstat(backup, &st) == 0;
  if (done) {
    const auto copy = [&](int fd) {
      return copyTail(backup, 0, st.st_size, fd, 0) && vpc::diskTruncate(fd, st.st_size) == 0;
    };
    done = console::replaceFile(kDirectoryFile, copy, why, kDeleteScratchFile,
                                [&] { return keepBackup(directory); });
  } else if (why.empty()) {
    why = console::fileFailureReason(errno);
  }
  for (const int fd : {backup, directory})
    if (fd >= 0) vpc::diskClose(fd);
  return done;
}

// corv.uid as it stands, beside corv.bak: an undo brings the UIDs of the records it
// restores back with them (they are paired by content, so a copy a step behind or ahead
// still pairs right). Best effort: without it, restored records get new UIDs.
bool keepIdentityBackup() {
  std::string ignored;
  const int fd = openDataFile(kIdentityFile, O_RDONLY, ignored);
  if (fd < 0) return true;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    const auto copy = [&](int to) { return copyTail(fd, 0, st.st_size, to, 0); };
    console::replaceFile(kIdentityBackupFile, copy, ignored);
  }
  vpc::diskClose(fd);
  return true;
}

// Before an import's new corv.uid takes its place: the old one under a second name,
// which becomes corv.ubk beside corv.bak, so it is kept without a copy. Where there was
// no corv.uid (no contacts) corv.ubk holds no lines; where the file system has no such
// names the new one is copied, as for a deletion.
enum class IdentityBackup { Copy, Linked, None };

IdentityBackup linkIdentityBackup() {
  if (vpc::diskUnlink(kIdentityBackupScratch.c_str()) != 0 && errno != ENOENT) return IdentityBackup::Copy;
  if (vpc::diskLink(kIdentityFile, kIdentityBackupScratch.c_str()) == 0) return IdentityBackup::Linked;
  return errno == ENOENT ? IdentityBackup::None : IdentityBackup::Copy;
}

bool keepIdentityBackup(IdentityBackup how) {
  switch (how) {
    case IdentityBackup::Linked:
      if (vpc::diskRename(kIdentityBackupScratch.c_str(), kIdentityBackupFile) == 0) return true;
      return keepIdentityBackup();
    case IdentityBackup::None: {
      std::string ignored;
      console::replaceFile(kIdentityBackupFile, std::string(), ignored);
      return true;
    }
    case IdentityBackup::Copy: return keepIdentityBackup();
  }
  return true;
}

// corv.uid and its copy beside corv.bak trade places as the directories did.
void tradeIdentities() {
  struct stat st {};
  if (::stat(kIdentityBackupFile, &st) != 0) return;
  if (::stat(kIdentityFile, &st) != 0) {
    vpc::diskRename(kIdentityBackupFile, kIdentityFile);
    return;
  }
  if (vpc::diskExchange(kIdentityFile, kIdentityBackupFile) == 0 || errno != EINVAL) return;
  // No exchange on this file system: the undone UIDs are the ones that matter.
  vpc::diskRename(kIdentityBackupFile, kIdentityFile);
}

// corv.dir and corv.bak trade places.
bool tradeWithBackup(bool hasDirectory, std::string& why) {
  if (!hasDirectory) {
    if (vpc::diskRename(kBackupFile, kDirectoryFile) == 0) return true;
  } else if (vpc::diskExchange(kDirectoryFile, kBackupFile) == 0) {
    return true;
  } else if (errno == EINVAL) {
    return tradeByCopies(why);
  }
  why = console::fileFailureReason(errno);
  return false;
}

}  // namespace

Directory Directory::open(Access access) {
  const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
  std::string problem;
  const int fd = openDataFile(kDirectoryFile, mode | O_CREAT, problem);
  if (fd < 0 && !problem.empty()) vpc::fatalExit(problem);
  if (fd < 0) fileFailure("open");
  return Directory(fd);
}

bool Directory::openIfPresent(Directory& directory, std::string& why) {
  std::string problem;
  const int fd = openDataFile(kDirectoryFile, O_RDONLY, problem);
  if (fd < 0 && problem.empty() && errno == ENOENT) return true;
  if (fd < 0) {
    why = problem.empty() ? "cannot read " + std::string(kDirectoryFile) + ": " + std::strerror(errno)
                          : problem;
    return false;
  }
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

bool Directory::loadIdentities(bool save, std::string& why, std::span<const ContactRecord> records) {
  if (!identitiesLoaded_) {
    identities_ = records.data() != nullptr ? pairIdentities(records, identitiesInStep_)
                                            : pairIdentities(readAll(), identitiesInStep_);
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

std::span<const IdentityLine> Directory::identities(std::span<const ContactRecord> records) {
  std::string ignored;
  loadIdentities(false, ignored, records);
  return identities_;
}

bool Directory::eachWithIdentity(
    const std::function<bool(const ContactRecord&, std::string_view uid)>& each, bool& inStep) {
  std::optional<IdentityStream> lines;
  if (!identitiesLoaded_) lines.emplace();
  std::vector<ContactRecord> block(kReadRecords);
  std::vector<uint64_t> fingerprints(kReadRecords);
  const int32_t total = count();
  int32_t index = 0;  // of the next record, from 0
  const auto next = [&] {
    return readBlock(index + 1, std::span(block).first(size_t(std::min(kReadRecords, total - index))));
  };
  for (int32_t got; index < total && (got = next()) > 0;) {
    if (lines) recordFingerprints(std::span(block).first(size_t(got)), fingerprints);
    for (int32_t k = 0; k < got; ++k, ++index) {
      std::string_view uid;
      if (lines && !lines->nextHolds(fingerprints[size_t(k)], uid)) {
        // Out of step from here: paired whole, which gives the records before the same UIDs.
        lines.reset();
        std::string ignored;
        loadIdentities(false, ignored);
      }
      if (!lines && size_t(index) < identities_.size()) uid = identities_[size_t(index)].uid;
      if (!each(block[size_t(k)], uid)) {
        inStep = !identitiesLoaded_ || identitiesInStep_;
        return false;
      }
    }
  }
  inStep = lines ? lines->atEnd() : identitiesInStep_;
  return true;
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

// The one way corv.dir is replaced: `fill` writes the new directory into delete.tmp,
// which is flushed; then the directory as it stands becomes corv.bak, delete.tmp takes
// corv.dir's place, and the note says what the change was. Killed at any point, corv.dir
// is the old file or the new one, and once it is the new one corv.bak is the old one.
bool Directory::replace(ChangeKind change, const std::function<bool(int fd)>& fill,
                        std::string& why, const std::function<bool()>& keepIdentities) {
  ino_t made = 0;
  const auto write = [&](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    made = st.st_ino;
    return fill(fd);
  };
  if (!console::replaceFile(kDirectoryFile, write, why, kDeleteScratchFile,
                            [&] { return keepBackup(fd_) && (keepIdentities ? keepIdentities() : keepIdentityBackup()); }))
    return false;
  // Only the words of a later undo rest on the note: without it they are more general.
  struct stat kept {};
  std::string ignored;
  if (::stat(kBackupFile, &kept) == 0)
    console::replaceFile(kBackupNoteFile,
                         noteText(change == ChangeKind::Import ? "import" : "deletion", kept.st_ino, made),
                         ignored);
  return true;
}

namespace {

// The new directory of an import, written as the import reads: the stored records are
// copied first, each added record goes after them through a bounded buffer, and a
// changed record is written over its place. corv.uid's new lines go to their own
// scratch file the same way, the stored contacts' lines first (written at the end, when
// their changes are known), then the added ones', made as their records are written.
// Only the place of each such line is held, to write a later version of its record's
// fingerprint over it.
class Rebuild final : public ImportTarget {
 public:
  Rebuild(int records, int lines, int64_t stored, std::span<const IdentityLine> storedLines)
      : records_(records), lines_(lines), stored_(stored), storedLines_(storedLines) {
    for (const IdentityLine& line : storedLines) addedLinesAt_ += off_t(identityLineSize(line.uid));
    pending_.reserve(kPendingRecords);
    pendingLines_.reserve(kPendingLines + kPendingRecords * 300);
  }

  bool add(const ContactRecord& record, std::string_view uid) override {
    checkRecordNumber(stored_ + added_ + 1);
    if (error_ != 0) return false;
    pending_.push_back(record);
    pendingUidAt_.push_back(pendingUids_.size());
    if (keepableUid(uid)) pendingUids_.append(uid);
    else appendNewUid(pendingUids_);
    ++added_;
    if (pending_.size() == kPendingRecords) flushRecords();
    return error_ == 0;
  }

  bool replaceAdded(int32_t index, const ContactRecord& record) override {
    if (error_ != 0) return false;
    if (index >= flushed_) {
      pending_[size_t(index - flushed_)] = record;  // its line is not made yet
      return true;
    }
    written(vpc::diskWrite(records_, &record, sizeof record, offsetOf(stored_ + index + 1)));
    // The line's two fingerprints, which come first in it.
    std::string both;
    const uint64_t fingerprint = recordFingerprint(record);
    appendIdentityLine(both, fingerprint, fingerprint, "");
    both.resize(kFingerprints);
    const uint64_t at = lineAt_[size_t(index)];
    if (at >= linesWritten_) pendingLines_.replace(size_t(at - linesWritten_), both.size(), both);
    else written(vpc::diskWrite(lines_, both.data(), both.size(), addedLinesAt_ + off_t(at)));
    return error_ == 0;
  }

  bool change(int32_t number, const ContactRecord& record) override {
    const size_t index = size_t(number - 1);
    if (number < 1 || index >= storedLines_.size()) checkRecordNumber(0);
    if (error_ != 0) return false;
    written(vpc::diskWrite(records_, &record, sizeof record, offsetOf(number)));
    if (changed_.empty()) {
      changedTo_.resize(storedLines_.size());
      changed_.resize(storedLines_.size());
    }
    changedTo_[index] = recordFingerprint(record);
    changed_[index] = true;
    ++changes_;
    return error_ == 0;
  }

  bool storedRecord(int32_t number, ContactRecord& record) override {
    if (error_ != 0) return false;
    return read(vpc::diskRead(records_, &record, sizeof record, offsetOf(number)), sizeof record);
  }

  bool addedRecord(int32_t index, ContactRecord& record) override {
    if (error_ != 0) return false;
    if (index >= flushed_) {
      record = pending_[size_t(index - flushed_)];
      return true;
    }
    return read(vpc::diskRead(records_, &record, sizeof record, offsetOf(stored_ + index + 1)),
                sizeof record);
  }

  bool addedUid(int32_t index, std::string& uid) override {
    if (error_ != 0) return false;
    if (index >= flushed_) {
      const size_t k = size_t(index - flushed_);
      const size_t end = k + 1 < pendingUidAt_.size() ? pendingUidAt_[k + 1] : pendingUids_.size();
      uid.assign(pendingUids_, pendingUidAt_[k], end - pendingUidAt_[k]);
      return true;
    }
    // Lines are written whole, so each is all in the buffer or all in the file.
    const uint64_t at = lineAt_[size_t(index)];
    const uint64_t end = size_t(index) + 1 < lineAt_.size() ? lineAt_[size_t(index) + 1]
                                                            : linesWritten_ + pendingLines_.size();
    if (at >= linesWritten_) {
      uid.assign(pendingLines_, size_t(at - linesWritten_), size_t(end - at));
    } else {
      uid.resize(size_t(end - at));
      if (!read(vpc::diskRead(lines_, uid.data(), uid.size(), addedLinesAt_ + off_t(at)), uid.size()))
        return false;
    }
    uid = uid.substr(kFingerprints, uid.size() - kFingerprints - 1);
    return true;
  }

  bool empty() const { return added_ == 0 && changes_ == 0; }

  // What waits in the buffers written, then the stored contacts' lines (a changed one
  // with both its fingerprints, so that it pairs with the record as it was or is now).
  // False with errno set.
  bool finish() {
    flushRecords();
    flushLines();
    std::string block;
    off_t at = 0;
    for (size_t k = 0; k < storedLines_.size() && error_ == 0; ++k) {
      const IdentityLine& line = storedLines_[k];
      const bool changed = !changed_.empty() && changed_[k];
      appendIdentityLine(block, changed ? changedTo_[k] : line.now, changed ? line.now : line.before, line.uid);
      if (block.size() < kPendingLines && k + 1 < storedLines_.size()) continue;
      written(vpc::diskWrite(lines_, block.data(), block.size(), at));
      at += off_t(block.size());
      block.clear();
    }
    errno = error_;
    return error_ == 0;
  }

 private:
  // Up to 64 KiB of records and of lines wait for one write.
  static constexpr size_t kPendingRecords = 128;
  static constexpr size_t kPendingLines = size_t(1) << 16;
  // A line's two fingerprints and the blanks after them.
  static constexpr size_t kFingerprints = 34;

  void written(ssize_t result) {
    if (result < 0 && error_ == 0) error_ = errno;
  }
  bool read(ssize_t result, size_t size) {
    if (result == ssize_t(size)) return true;
    if (error_ == 0) error_ = result < 0 ? errno : EIO;
    return false;
  }
  // The waiting records written, and their lines made, their fingerprints taken
  // together.
  void flushRecords() {
    if (pending_.empty() || error_ != 0) return;
    fingerprints_.resize(pending_.size());
    recordFingerprints(pending_, fingerprints_);
    for (size_t k = 0; k < pending_.size(); ++k) {
      const size_t end = k + 1 < pendingUidAt_.size() ? pendingUidAt_[k + 1] : pendingUids_.size();
      lineAt_.push_back(uint32_t(linesWritten_ + pendingLines_.size()));
      appendIdentityLine(pendingLines_, fingerprints_[k], fingerprints_[k],
                         std::string_view(pendingUids_).substr(pendingUidAt_[k], end - pendingUidAt_[k]));
    }
    const off_t at = offsetOf(stored_ + flushed_ + 1);
    written(vpc::diskWrite(records_, pending_.data(), pending_.size() * sizeof(ContactRecord), at));
    flushed_ += int32_t(pending_.size());
    pending_.clear();
    pendingUids_.clear();
    pendingUidAt_.clear();
    startWriting(records_, recordsStarted_, offsetOf(stored_ + flushed_ + 1));
    if (pendingLines_.size() >= kPendingLines) flushLines();
  }
  void flushLines() {
    if (pendingLines_.empty() || error_ != 0) return;
    written(vpc::diskWrite(lines_, pendingLines_.data(), pendingLines_.size(),
                           addedLinesAt_ + off_t(linesWritten_)));
    linesWritten_ += pendingLines_.size();
    pendingLines_.clear();
    startWriting(lines_, linesStarted_, addedLinesAt_ + off_t(linesWritten_));
  }
  // The disk starts on each MiB written at once, so that the flush at the end has little
  // left to wait for.
  static void startWriting(int fd, off_t& started, off_t end) {
    if (end - started < kStartWriting) return;
    ::sync_file_range(fd, started, end - started, SYNC_FILE_RANGE_WRITE);
    started = end;
  }

  static constexpr off_t kStartWriting = off_t(1) << 20;
  int records_, lines_;
  int64_t stored_;
  off_t recordsStarted_ = 0, linesStarted_ = 0;  // what the disk was told to start writing
  std::span<const IdentityLine> storedLines_;
  off_t addedLinesAt_ = 0;  // where the added records' lines begin
  int32_t added_ = 0, flushed_ = 0, changes_ = 0;
  std::vector<ContactRecord> pending_;  // added records from `flushed_` on
  std::string pendingUids_;             // their UIDs, one after another
  std::vector<size_t> pendingUidAt_;
  std::vector<uint64_t> fingerprints_;
  std::string pendingLines_;  // lines of those written, from `linesWritten_` on
  uint64_t linesWritten_ = 0;
  std::vector<uint32_t> lineAt_;  // by written record: its line, from `addedLinesAt_`
  std::vector<uint64_t> changedTo_;  // by stored record: its fingerprint once changed
  std::vector<bool> changed_;
  int error_ = 0;
};

}  // namespace

bool Directory::storeImport(const std::function<bool(ImportTarget& target)>& plan, std::string& why) {
  if (!loadIdentities(true, why)) return false;
  const int64_t stored = storedCount();
  const off_t whole = off_t(stored) * kRecord;
  bool calledOff = false, unchanged = false, linesStored = false;
  IdentityBackup identityBackup = IdentityBackup::Copy;
  std::string linesWhy;
  // corv.uid is replaced inside the writing of the new corv.dir, so it lands first: a
  // crash between the two leaves lines that pair with nothing, never a record with
  // another's UID.
  const auto write = [&](int records) {
    if (!copyTail(fd_, 0, whole, records, 0)) return false;
    const auto writeLines = [&](int lines) {
      Rebuild target(records, lines, stored, identities_);
      calledOff = !plan(target);
      unchanged = !calledOff && target.empty();
      return !calledOff && !unchanged && target.finish();
    };
    linesStored = console::replaceFile(kIdentityFile, writeLines, linesWhy, "", [&] {
      identityBackup = linkIdentityBackup();
      return true;
    });
    return linesStored;
  };
  if (replace(ChangeKind::Import, write, why, [&] { return keepIdentityBackup(identityBackup); })) {
    // On from here with the file corv.dir now is; the old one is corv.bak. Its UIDs are
    // paired again from corv.uid when next asked for, rather than held.
    *this = open(Access::ReadWrite);
    return true;
  }
  if (calledOff || unchanged) {
    why.clear();
    return unchanged;
  }
  if (!linesWhy.empty()) why = linesWhy;
  // A partial record no one stored goes, as the records would have been written over it.
  if (size() > whole && vpc::diskTruncate(fd_, whole) == 0) vpc::diskDataSync(fd_);
  if (linesStored) restoreIdentities();
  return false;
}

bool Directory::appendAll(std::span<const ContactRecord> records, std::string& why,
                          std::span<const std::string> uids) {
  if (records.empty()) return true;
  checkRecordNumber(storedCount() + int64_t(records.size()));
  return storeImport(
      [&](ImportTarget& target) {
        for (size_t k = 0; k < records.size(); ++k)
          if (!target.add(records[k], k < uids.size() ? std::string_view(uids[k]) : std::string_view()))
            break;
        return true;
      },
      why);
}

bool Directory::storeChanges(std::span<const Change> changes, std::span<const ContactRecord> added,
                             std::span<const std::string> addedUids, std::string& why) {
  if (changes.empty() && added.empty()) return true;
  const int64_t stored = storedCount();
  checkRecordNumber(stored + int64_t(added.size()));
  for (const Change& change : changes)
    if (change.number < 1 || change.number > stored) checkRecordNumber(0);
  return storeImport(
      [&](ImportTarget& target) {
        bool ok = true;
        for (const Change& change : changes) ok = ok && target.change(change.number, change.record);
        for (size_t k = 0; k < added.size() && ok; ++k)
          ok = target.add(added[k], k < addedUids.size() ? std::string_view(addedUids[k]) : std::string_view());
        return true;
      },
      why);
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
    return copyTail(fd_, from, to, fd, at) && vpc::diskTruncate(fd, at + (to - from)) == 0;
  };
  const bool done = replace(ChangeKind::Deletion, write, why);
  // corv.dir first: a crash before corv.uid follows leaves lines that pair by content.
  std::string ignored;
  if (done) saveIdentities(lines, ignored);
  close();
  return done;
}

bool restoreBackup(std::string& said, std::string& why) {
  struct stat backup {}, directory {};
  if (::stat(kBackupFile, &backup) != 0) {
    why = errno == ENOENT ? "there is no " + std::string(kBackupFile) + ": no deletion or import to undo"
                          : "cannot read " + std::string(kBackupFile) + ": " +
                                console::fileFailureReason(errno);
    return false;
  }
  why = dataFileProblem(kBackupFile, backup);
  if (!why.empty()) return false;
  const bool hasDirectory = ::stat(kDirectoryFile, &directory) == 0;
  if (hasDirectory) why = dataFileProblem(kDirectoryFile, directory);
  if (!why.empty()) return false;
  if (hasDirectory && directory.st_dev == backup.st_dev && directory.st_ino == backup.st_ino) {
    why = std::string(kBackupFile) + " holds " + kDirectoryFile + " as it stands: nothing to undo";
    return false;
  }
  if (std::string reason; !tradeWithBackup(hasDirectory, reason)) {
    why = "cannot restore " + std::string(kDirectoryFile) + ": " + reason;
    return false;
  }
  tradeIdentities();
  syncFolder();
  said = "Restored " + std::string(kDirectoryFile) + " " + backupWords(backup.st_ino) + ": " +
         contactsIn(backup.st_size) + ".";
  if (hasDirectory) {
    const bool one = directory.st_size / kRecord == 1;
    said += " The " + contactsIn(directory.st_size) + (one ? " it held is" : " it held are") +
            " kept in " + kBackupFile + ": --undo again puts " + (one ? "it" : "them") + " back.";
  }
  return true;
}

void keepIdentitiesInStep() {
  Directory directory;
  std::string ignored;
  if (!Directory::openIfPresent(directory, ignored)) return;
  // Read alongside a block at a time: only a corv.uid out of step is paired whole.
  bool inStep = false;
  directory.eachWithIdentity([](const ContactRecord&, std::string_view) { return true; }, inStep);
  if (!inStep) directory.keepIdentities(ignored);
}

}  // namespace corvalin
