#include "contacts/identities.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <unordered_map>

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

bool parseHex16(std::string_view text, uint64_t& v) {
  if (text.size() != 16) return false;
  v = 0;
  for (char c : text) {
    const unsigned d = c <= '9' ? unsigned(c - '0') : unsigned(c - 'a') + 10;
    if (d > 15 || (c > '9' && c < 'a')) return false;
    v = v << 4 | d;
  }
  return true;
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

// The lines of corv.uid that have the shape of one; a torn or foreign line is no line.
// A missing or unreadable file has none: every record then gets a new UID.
std::vector<IdentityLine> readLines() {
  std::vector<IdentityLine> lines;
  std::string problem;
  const int fd = openDataFile(kIdentityFile, O_RDONLY, problem);
  if (fd < 0) return lines;
  std::string text, block(1 << 16, '\0');
  // A file far longer than any directory's lines is cut where the lines could end.
  const size_t limit = size_t(kMaxRecords + 1) * kMaxLine;
  for (ssize_t got; text.size() < limit && (got = vpc::diskRead(fd, block.data(), block.size())) > 0;)
    text.append(block, 0, size_t(got));
  vpc::diskClose(fd);
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string_view line = std::string_view(text).substr(at, end - at);
    IdentityLine parsed;
    if (line.size() < 35 || line[16] != ' ' || line[33] != ' ' ||
        !parseHex16(line.substr(0, 16), parsed.now) || !parseHex16(line.substr(17, 16), parsed.before))
      continue;
    parsed.uid = std::string(line.substr(34));
    if (keepableUid(parsed.uid)) lines.push_back(std::move(parsed));
  }
  // A UID on two lines cannot tell which contact is its own: it is given to neither.
  std::unordered_map<std::string_view, int> times;
  times.reserve(lines.size());
  for (const IdentityLine& line : lines) ++times[line.uid];
  std::vector<IdentityLine> once;
  for (IdentityLine& line : lines)
    if (times[line.uid] == 1) once.push_back(std::move(line));
  return once;
}

bool holds(const IdentityLine& line, uint64_t fingerprint) {
  return line.now == fingerprint || line.before == fingerprint;
}

}  // namespace

namespace {

// FNV-1a over 64-bit words: fast enough to pair a full directory at every start. The
// fingerprints of `Lanes` records side by side: each step of one waits on the one
// before, but those of different records do not, so they go on together.
template <size_t Lanes>
void fingerprintsOf(const ContactRecord* records, uint64_t* out) {
  uint64_t h[Lanes];
  for (uint64_t& v : h) v = 0xcbf29ce484222325ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(records);
  size_t k = 0;
  for (; k + 8 <= sizeof(ContactRecord); k += 8)
    for (size_t lane = 0; lane < Lanes; ++lane) {
      uint64_t word;
      std::memcpy(&word, bytes + lane * sizeof(ContactRecord) + k, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      word = __builtin_bswap64(word);  // the words as a little-endian machine reads them
#endif
      h[lane] = (h[lane] ^ word) * 0x100000001b3ull;
      h[lane] ^= h[lane] >> 29;
    }
  for (; k < sizeof(ContactRecord); ++k)
    for (size_t lane = 0; lane < Lanes; ++lane)
      h[lane] = (h[lane] ^ bytes[lane * sizeof(ContactRecord) + k]) * 0x100000001b3ull;
  for (size_t lane = 0; lane < Lanes; ++lane) out[lane] = h[lane];
}

}  // namespace

uint64_t recordFingerprint(const ContactRecord& record) {
  uint64_t h;
  fingerprintsOf<1>(&record, &h);
  return h;
}

void recordFingerprints(std::span<const ContactRecord> records, uint64_t* out) {
  size_t k = 0;
  for (; k + 4 <= records.size(); k += 4) fingerprintsOf<4>(&records[k], out + k);
  for (; k < records.size(); ++k) fingerprintsOf<1>(&records[k], out + k);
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
  for (size_t k = 0; k < records.size(); ++k) {
    fingerprints[k] = recordFingerprint(records[k]);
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
