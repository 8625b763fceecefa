/*
 * Turns the sync state into one checked block of bytes and back, and loads and saves that block as
 * a file. Saving lays out magic, folder, count, entries and a closing hash in memory before the
 * file is replaced. Loading reads the whole file, checks magic and hash, and only then parses the
 * fields, in exactly the order they were written. A change to the layout on one side must
 * therefore be made on the other.
 */
#include "exchange/syncstate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/replacefile.h"
#include "contacts/datafile.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

// "CORVSYN1", then the folder, the count and the entries, then the hash of all of it:
// a file cut short or changed by hand is told apart from a state.
constexpr std::string_view kMagic = "CORVSYN1";
constexpr size_t kMaxName = 4096;

void putNumber(std::string& out, uint64_t v, int bytes) {
  // Lowest byte first on any machine: 258 in two bytes is 02h 01h.
  for (int k = 0; k < bytes; ++k) out.push_back(char(v >> (8 * k)));
}

void putText(std::string& out, std::string_view text) {
  putNumber(out, text.size(), 2);
  out.append(text);
}

// Reads the fields of the file in order; any read past the end fails it once and for all.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint64_t number(int bytes) {
    if (!have(size_t(bytes))) return 0;
    uint64_t v = 0;
    // Without the unsigned cast, a byte from 80h up could sign-extend and set all the higher bits.
    for (int k = 0; k < bytes; ++k) v |= uint64_t(static_cast<unsigned char>(bytes_[at_++])) << (8 * k);
    return v;
  }
  std::string text() {
    const size_t size = size_t(number(2));
    if (size > kMaxName || !have(size)) return {};
    at_ += size;
    return std::string(bytes_.substr(at_ - size, size));
  }
  void raw(void* out, size_t size) {
    if (!have(size)) return;
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
  }
  bool ok() const { return ok_; }
  size_t at() const { return at_; }

 private:
  bool have(size_t size) {
    // Once false, ok_ stays false. at_ moves only after this check, so it cannot pass the end and
    // the subtraction cannot wrap.
    ok_ = ok_ && bytes_.size() - at_ >= size;
    return ok_;
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

uint64_t cardHash(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  // The product wraps modulo 2^64. Hashes are stored in the file, so another formula would make
  // existing states fail their check.
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

std::string syncStateBytes(const SyncState& state) {
  std::string out(kMagic);
  out.reserve(state.entries.size() * (sizeof(ContactRecord) + 128));
  putText(out, state.folder);
  putNumber(out, state.entries.size(), 4);
  for (const SyncEntry& e : state.entries) {
    putText(out, e.uid);
    putText(out, e.card);
    putNumber(out, uint64_t(e.stamp.mtimeNs), 8);
    putNumber(out, uint64_t(e.stamp.size), 8);
    putNumber(out, e.stamp.inode, 8);
    putNumber(out, e.stamp.hash, 8);
    out.append(recordBytes(e.base));
  }
  // The hash is computed before its own eight bytes are appended, so it covers everything from the
  // magic on.
  putNumber(out, cardHash(out), 8);
  return out;
}

// On false, `state` may be partly filled and must not be used.
bool syncStateFromBytes(std::string_view bytes, SyncState& state) {
  if (!bytes.starts_with(kMagic) || bytes.size() < kMagic.size() + 8) return false;
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  Reader check(bytes.substr(body.size()));
  if (check.number(8) != cardHash(body)) return false;
  Reader in(body.substr(kMagic.size()));
  state = {};
  state.folder = in.text();
  const uint64_t count = in.number(4);
  // Checked before the resize, so a wild count cannot ask for huge memory.
  if (count > uint64_t(kMaxRecords) * 2) return false;
  state.entries.resize(size_t(count));
  for (SyncEntry& e : state.entries) {
    e.uid = in.text();
    e.card = in.text();
    e.stamp.mtimeNs = int64_t(in.number(8));
    e.stamp.size = int64_t(in.number(8));
    e.stamp.inode = in.number(8);
    e.stamp.hash = in.number(8);
    // A plain copy of the record's bytes: a change to ContactRecord's layout changes the file's
    // format too.
    in.raw(&e.base, sizeof e.base);
    if (!in.ok() || e.uid.empty() || e.card.empty()) return false;
  }
  // Leftover bytes are refused as well. With no folder and no entries the body is 14 bytes, and
  // the reader, which starts after the magic, must stop at 6.
  return in.ok() && in.at() == body.size() - kMagic.size();
}

bool loadSyncState(SyncState& state, std::string& problem) {
  state = {};
  const int fd = openDataFile(kSyncStateFile, O_RDONLY, problem);
  if (fd < 0) {
    // `problem` must come in empty, or a missing file may be taken for a failure.
    if (errno == ENOENT && problem.empty()) return true;
    if (problem.empty()) problem = std::string("cannot read ") + kSyncStateFile + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes, block(1 << 16, '\0');
  ssize_t got;
  while ((got = vpc::diskRead(fd, block.data(), block.size())) > 0) bytes.append(block, 0, size_t(got));
  // Kept now, since closing may change errno.
  const int readErrno = errno;
  vpc::diskClose(fd);
  if (got < 0) {
    problem = std::string("cannot read ") + kSyncStateFile + ": " + std::strerror(readErrno);
    return false;
  }
  if (bytes.empty()) return true;  // made but never written: no sync yet
  if (syncStateFromBytes(bytes, state)) return true;
  problem = std::string(kSyncStateFile) + " is damaged (remove it to sync afresh)";
  return false;
}

bool saveSyncState(const SyncState& state, std::string& why) {
  return console::replaceFile(kSyncStateFile, syncStateBytes(state), why);
}

}  // namespace corvalin
