#include "contacts/identities.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <unordered_map>
#include <utility>

#include "console/replacefile.h"
#include "contacts/appendfile.h"
#include "contacts/datafile.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

constexpr size_t kMaxUid = 255;
// A line: two fingerprints of 16 hex digits, blanks, the UID, a line end.
constexpr size_t kMaxLine = 16 + 1 + 16 + 1 + kMaxUid + 1;
constexpr size_t kLinesBlock = size_t(1) << 16;

void appendHex16(std::string& out, uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[16];
  for (int k = 15; k >= 0; --k, v >>= 4) digits[k] = kDigits[v & 15];
  out.append(digits, sizeof digits);
}

// The value of each hex digit corv.uid writes (small letters), 16 for any other byte.
constexpr std::array<uint8_t, 256> kHexDigit = [] {
  std::array<uint8_t, 256> digit{};
  digit.fill(16);
  for (int c = 0; c < 10; ++c) digit['0' + c] = uint8_t(c);
  for (int c = 0; c < 6; ++c) digit['a' + c] = uint8_t(10 + c);
  return digit;
}();

// 16 hex digits at `text`.
bool parseHex16(const char* text, uint64_t& v) {
  unsigned seen = 0;
  v = 0;
  for (int k = 0; k < 16; ++k) {
    const uint8_t d = kHexDigit[static_cast<unsigned char>(text[k])];
    seen |= d;
    v = v << 4 | (d & 15);
  }
  return (seen & 16) == 0;
}

// The lines written a block at a time, never as one text of them all.
bool writeLines(int fd, std::span<const IdentityLine> lines) {
  std::string block;
  block.reserve(kLinesBlock + kMaxLine);
  for (const IdentityLine& line : lines) {
    appendIdentityLine(block, line.now, line.before, line.uid);
    if (block.size() < kLinesBlock) continue;
    if (vpc::diskWrite(fd, block.data(), block.size()) < 0) return false;
    block.clear();
  }
  return block.empty() || vpc::diskWrite(fd, block.data(), block.size()) >= 0;
}

struct LineView {
  uint64_t now = 0, before = 0;
  std::string_view uid;
};

// A line that has the shape of one; a torn or foreign line is no line.
bool parseLine(std::string_view text, LineView& line) {
  if (text.size() < 35 || text[16] != ' ' || text[33] != ' ' || !parseHex16(text.data(), line.now) ||
      !parseHex16(text.data() + 17, line.before))
    return false;
  line.uid = text.substr(34);
  return keepableUid(line.uid);
}

// The lines of corv.uid in order, a block at a time, each a view valid until the next.
// A line longer than a block is no line of this file's and is passed over; a file far
// longer than any directory's lines is read only as far as those could go.
class FileLines {
 public:
  FileLines() {
    std::string problem;
    fd_ = openDataFile(kIdentityFile, O_RDONLY, problem);
  }
  ~FileLines() {
    if (fd_ >= 0) vpc::diskClose(fd_);
  }
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  bool next(std::string_view& line) {
    for (;;) {
      const char* start = block_.data() + at_;
      if (const void* end = std::memchr(start, '\n', end_ - at_)) {
        const size_t size = size_t(static_cast<const char*>(end) - start);
        at_ += size + 1;
        if (std::exchange(passing_, false)) continue;
        line = {start, size};
        return true;
      }
      if (ended_) return false;
      if (at_ == 0 && end_ == block_.size()) {
        passing_ = true;
        end_ = 0;
      } else {
        std::memmove(block_.data(), start, end_ - at_);
        end_ -= at_;
      }
      at_ = 0;
      const size_t room = std::min(block_.size() - end_, kMaxFile - read_);
      const ssize_t got =
          fd_ < 0 || room == 0 ? 0 : vpc::diskRead(fd_, block_.data() + end_, room, off_t(read_));
      if (got <= 0) ended_ = true;
      else end_ += size_t(got), read_ += size_t(got);
    }
  }
  // From the first line again.
  void rewind() {
    at_ = end_ = read_ = 0;
    ended_ = passing_ = false;
  }

 private:
  // A file far longer than any directory's lines is cut where the lines could end.
  static constexpr size_t kMaxFile = size_t(kMaxRecords + 1) * kMaxLine;
  int fd_ = -1;  // none: a missing or unreadable file has no lines
  std::vector<char> block_ = std::vector<char>(size_t(1) << 16);
  size_t at_ = 0, end_ = 0;  // the bytes of the block not yet given
  size_t read_ = 0;          // of the file
  bool ended_ = false;
  bool passing_ = false;  // over the rest of a line longer than a block
};

size_t uidHash(std::string_view uid) { return std::hash<std::string_view>{}(uid); }

// The hashes that are in `hashes` more than once, sorted, each once: an open table of
// them all finds them, quicker than sorting all.
std::vector<size_t> metTwice(const std::vector<size_t>& hashes) {
  size_t size = 16;
  while (size < 2 * hashes.size()) size *= 2;
  std::vector<size_t> table(size);  // 0: free, so a hash of 0 is kept as 1 (a meeting
                                    // of two others is only looked at more closely)
  std::vector<size_t> met;
  for (size_t hash : hashes) {
    hash += hash == 0;
    size_t at = hash & (size - 1);
    while (table[at] != 0 && table[at] != hash) at = (at + 1) & (size - 1);
    if (table[at] == hash) met.push_back(hash);
    table[at] = hash;
  }
  std::sort(met.begin(), met.end());
  met.erase(std::unique(met.begin(), met.end()), met.end());
  return met;
}

}  // namespace

// The lines that pair: of the shape of one, with a UID no other such line has (which
// contact is its own cannot be told, so it is given to neither). A first pass finds the
// UIDs on two lines by their hashes, and compares the few whose hashes meet.
struct IdentityStream::Lines {
  Lines() {
    std::vector<size_t> hashes;
    LineView line;
    for (std::string_view text; file.next(text);)
      if (parseLine(text, line)) hashes.push_back(uidHash(line.uid));
    twiceHashes = metTwice(hashes);
    if (!twiceHashes.empty()) {
      file.rewind();
      std::vector<std::string> met;
      for (std::string_view text; file.next(text);)
        if (parseLine(text, line) && hashMet(line.uid)) met.emplace_back(line.uid);
      std::sort(met.begin(), met.end());
      for (size_t k = 1; k < met.size(); ++k)
        if (met[k] == met[k - 1] && (twice.empty() || twice.back() != met[k])) twice.push_back(met[k]);
    }
    file.rewind();
  }
  bool hashMet(std::string_view uid) const {
    const size_t hash = uidHash(uid);
    return std::binary_search(twiceHashes.begin(), twiceHashes.end(), hash + (hash == 0));
  }
  bool next(LineView& line) {
    for (std::string_view text; file.next(text);) {
      if (!parseLine(text, line)) continue;
      if (!twiceHashes.empty() && hashMet(line.uid) &&
          std::binary_search(twice.begin(), twice.end(), line.uid, std::less<std::string_view>()))
        continue;
      return true;
    }
    return false;
  }

  FileLines file;
  std::vector<size_t> twiceHashes;  // sorted, each once
  std::vector<std::string> twice;   // the UIDs on two lines or more, sorted
};

namespace {

// The lines that pair, whole.
std::vector<IdentityLine> readLines() {
  std::vector<IdentityLine> lines;
  IdentityStream::Lines pairable;
  for (LineView line; pairable.next(line);) lines.push_back({line.now, line.before, std::string(line.uid)});
  return lines;
}

bool holds(const IdentityLine& line, uint64_t fingerprint) {
  return line.now == fingerprint || line.before == fingerprint;
}

// FNV-1a over 64-bit words: fast enough to pair a full directory at every start. `lanes`
// records at once, their sums independent, so the processor works on them side by side.
template <size_t lanes>
void fingerprintsOf(const ContactRecord* records, uint64_t* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(records);
  uint64_t h[lanes];
  for (uint64_t& sum : h) sum = 0xcbf29ce484222325ull;
  size_t k = 0;
  for (; k + 8 <= sizeof(ContactRecord); k += 8)
    for (size_t n = 0; n < lanes; ++n) {
      uint64_t word;
      std::memcpy(&word, bytes + n * sizeof(ContactRecord) + k, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      word = __builtin_bswap64(word);  // the words as a little-endian machine reads them
#endif
      h[n] = (h[n] ^ word) * 0x100000001b3ull;
      h[n] ^= h[n] >> 29;
    }
  for (; k < sizeof(ContactRecord); ++k)
    for (size_t n = 0; n < lanes; ++n)
      h[n] = (h[n] ^ bytes[n * sizeof(ContactRecord) + k]) * 0x100000001b3ull;
  std::copy(h, h + lanes, out);
}

}  // namespace

uint64_t recordFingerprint(const ContactRecord& record) {
  uint64_t h;
  fingerprintsOf<1>(&record, &h);
  return h;
}

void recordFingerprints(std::span<const ContactRecord> records, std::span<uint64_t> out) {
  size_t k = 0;
  for (; k + 8 <= records.size(); k += 8) fingerprintsOf<8>(&records[k], &out[k]);
  for (; k < records.size(); ++k) fingerprintsOf<1>(&records[k], &out[k]);
}

namespace {

// Set in a forked copy, whose pool must not give the bytes its parent's gives.
bool forkedSinceDrawn = false;

// 16 random bytes, from a pool filled by the kernel a few thousand at a time: an import
// of many new contacts would otherwise make a system call for each.
bool randomBytes(unsigned char (&b)[16]) {
  static unsigned char pool[4096];
  static size_t left = 0;
  // The fork is noted when it happens, rather than the process id asked at every UID.
  static const bool watched = ::pthread_atfork(nullptr, nullptr, [] { forkedSinceDrawn = true; }) == 0;
  if (forkedSinceDrawn || !watched) left = 0;
  forkedSinceDrawn = false;
  if (left < sizeof b) {
    if (::getrandom(pool, sizeof pool, 0) != ssize_t(sizeof pool)) return false;
    left = sizeof pool;
  }
  std::memcpy(b, pool + sizeof pool - left, sizeof b);
  std::memset(pool + sizeof pool - left, 0, sizeof b);  // each byte given once
  left -= sizeof b;
  return true;
}

}  // namespace

void appendNewUid(std::string& out) {
  unsigned char b[16];
  if (!randomBytes(b)) {
    // No kernel randomness: a generator seeded from the clock and the process still
    // gives a different UID every time.
    static std::mt19937_64 gen(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               (uint64_t(::getpid()) << 32));
    for (auto& byte : b) byte = static_cast<unsigned char>(gen());
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[36];
  for (size_t k = 0, at = 0; k < sizeof b; ++k) {
    if (k == 4 || k == 6 || k == 8 || k == 10) text[at++] = '-';
    text[at++] = kDigits[b[k] >> 4];
    text[at++] = kDigits[b[k] & 15];
  }
  out.append(text, sizeof text);
}

std::string newUid() {
  std::string uid;
  appendNewUid(uid);
  return uid;
}

bool keepableUid(std::string_view uid) {
  if (uid.empty() || uid.size() > kMaxUid) return false;
  for (char c : uid)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

IdentityLine identityOf(const ContactRecord& record, std::string uid) {
  const uint64_t h = recordFingerprint(record);
  return {h, h, std::move(uid)};
}

IdentityStream::IdentityStream() : lines_(std::make_unique<Lines>()) {}
IdentityStream::~IdentityStream() = default;

bool IdentityStream::nextHolds(uint64_t fingerprint, std::string_view& uid) {
  LineView line;
  if (!lines_->next(line) || (line.now != fingerprint && line.before != fingerprint)) return false;
  uid = line.uid;
  return true;
}

bool IdentityStream::atEnd() {
  LineView line;
  return !lines_->next(line);
}

std::vector<IdentityLine> pairIdentities(std::span<const ContactRecord> records, bool& inStep) {
  std::vector<IdentityLine> lines = readLines();
  std::vector<IdentityLine> paired(records.size());
  std::vector<bool> lineUsed(lines.size()), recordPaired(records.size());
  inStep = lines.size() == records.size();
  // The lines' UIDs are each on one line (readLines), so a line used once gives its UID
  // once (and is moved, not copied); a new UID is 122 random bits, apart from them all.
  const auto take = [&](size_t record, size_t line, uint64_t fingerprint) {
    if (lineUsed[line]) return false;
    lineUsed[line] = recordPaired[record] = true;
    paired[record] = {fingerprint, fingerprint, std::move(lines[line].uid)};
    return true;
  };
  std::vector<uint64_t> fingerprints(records.size());
  recordFingerprints(records, fingerprints);
  for (size_t k = 0; k < records.size(); ++k) {
    const bool atPlace = k < lines.size() && holds(lines[k], fingerprints[k]) && take(k, k, fingerprints[k]);
    inStep = inStep && atPlace;
  }
  if (inStep) return paired;
  // Moved records (a delete rebuild that the crash cut off) are found by their content.
  std::unordered_map<uint64_t, std::vector<size_t>> byContent;
  for (size_t l = lines.size(); l-- > 0;) {
    if (lineUsed[l]) continue;
    byContent[lines[l].now].push_back(l);
    if (lines[l].before != lines[l].now) byContent[lines[l].before].push_back(l);
  }
  for (size_t k = 0; k < records.size(); ++k) {
    if (recordPaired[k]) continue;
    auto found = byContent.find(fingerprints[k]);
    // The earliest line first: each list was filled from the last line back.
    while (found != byContent.end() && !found->second.empty() && !recordPaired[k]) {
      const size_t l = found->second.back();
      found->second.pop_back();
      take(k, l, fingerprints[k]);
    }
    if (!recordPaired[k]) paired[k] = {fingerprints[k], fingerprints[k], newUid()};
  }
  return paired;
}

void appendIdentityLine(std::string& out, uint64_t now, uint64_t before, std::string_view uid) {
  appendHex16(out, now);
  out.push_back(' ');
  appendHex16(out, before);
  out.push_back(' ');
  out.append(uid);
  out.push_back('\n');
}

bool saveIdentities(std::span<const IdentityLine> lines, std::string& why) {
  return console::replaceFile(kIdentityFile, [lines](int fd) { return writeLines(fd, lines); }, why);
}

bool appendIdentities(std::span<const IdentityLine> lines, std::string& why) {
  std::string text;
  for (const IdentityLine& line : lines) appendIdentityLine(text, line.now, line.before, line.uid);
  return lines.empty() || appendWholeToFile(kIdentityFile, text, why);
}

}  // namespace corvalin
