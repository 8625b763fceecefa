#include "app/linesort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace corvalin {
namespace {

// Ranges of more lines than this are dealt into buckets by their next byte; smaller ones
// are sorted on 16-byte keys (a bucket's keys stay in the first levels of the cache).
constexpr size_t kDealAbove = 256;
// Bytes of a line in one key, beside the 16 bits of its index.
constexpr int32_t kKeyBytes = 14;

// A line's key: kKeyBytes of it from some column on, big-endian, then its index, so no
// two keys are equal and lines that pack alike keep their stored order.
struct Key {
  uint64_t hi = 0, lo = 0;
  bool operator<(const Key& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
  uint16_t index() const { return uint16_t(lo); }
  bool packedAs(const Key& o) const { return hi == o.hi && (lo >> 16) == (o.lo >> 16); }
};

uint64_t bigEndian(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

struct Lines {
  const uint8_t* bytes;
  int32_t count, width;
  // For each column, the first column from it on in which the lines differ (width when
  // none does): columns every line shares cannot order them, so no key holds them first.
  std::vector<int32_t> nextVarying;

  const uint8_t* line(uint16_t index) const { return bytes + size_t(index) * size_t(width); }

  // Two 8-byte loads where the buffer goes on for 16 bytes, else byte by byte; bytes
  // past the line's end read as 0.
  Key key(uint16_t index, int32_t from) const {
    const uint8_t* at = line(index) + from;
    const int32_t left = width - from;
    Key k;
    if (size_t(index) * size_t(width) + size_t(from) + 16 <= size_t(count) * size_t(width)) {
      k.hi = bigEndian(at);
      k.lo = bigEndian(at + 8) & ~uint64_t{0xFFFF};
      if (left <= 8) {
        if (left < 8) k.hi &= ~uint64_t{0} << (8 * (8 - left));
        k.lo = 0;
      } else if (left < kKeyBytes) {
        k.lo &= ~uint64_t{0} << (8 * (16 - left));
      }
    } else {
      uint8_t b[16] = {};
      std::memcpy(b, at, size_t(std::min(left, kKeyBytes)));
      k.hi = bigEndian(b);
      k.lo = bigEndian(b + 8) & ~uint64_t{0xFFFF};
    }
    k.lo |= index;
    return k;
  }
};

// The columns that vary: each line against the first, eight columns to a 64-bit word, so
// the pass over the lines stays far cheaper than the sort.
Lines varyingColumns(const uint8_t* lines, int32_t count, int32_t width) {
  std::vector<uint8_t> varying(size_t(width), 0);
  for (int32_t i = 1; i < count; ++i) {
    const uint8_t* line = lines + size_t(i) * size_t(width);
    int32_t c = 0;
    for (; c + 8 <= width; c += 8) {
      uint64_t a, b, v;
      std::memcpy(&a, lines + c, 8);
      std::memcpy(&b, line + c, 8);
      std::memcpy(&v, varying.data() + c, 8);
      v |= a ^ b;
      std::memcpy(varying.data() + c, &v, 8);
    }
    for (; c < width; ++c) varying[size_t(c)] |= uint8_t(lines[c] ^ line[c]);
  }
  Lines l{lines, count, width, std::vector<int32_t>(size_t(width) + 1, width)};
  for (int32_t c = width - 1; c >= 0; --c)
    l.nextVarying[size_t(c)] = varying[size_t(c)] ? c : l.nextVarying[size_t(c) + 1];
  return l;
}

// Sorts keys by the lines from column `from` on; lines that pack alike in one key go on
// to the columns after it, so the order is exact however long the lines' common parts
// are. The keys are made again in place for each of those runs: no memory is taken.
void sortKeys(const Lines& l, int32_t from, Key* first, Key* last) {
  from = l.nextVarying[size_t(from)];
  if (from >= l.width) {  // equal lines
    std::sort(first, last, [](const Key& a, const Key& b) { return a.index() < b.index(); });
    return;
  }
  for (Key* k = first; k != last; ++k) *k = l.key(k->index(), from);
  std::sort(first, last);
  const int32_t next = from + kKeyBytes;
  if (next >= l.width) return;  // the keys held the lines' ends
  for (Key* run = first; run != last;) {
    Key* end = run + 1;
    while (end != last && end->packedAs(*run)) ++end;
    if (end - run > 1) sortKeys(l, next, run, end);
    run = end;
  }
}

void sortBucket(const Lines& l, int32_t from, uint16_t* first, uint16_t* last,
                std::vector<Key>& keys) {
  const size_t n = size_t(last - first);
  keys.resize(n);
  for (size_t i = 0; i < n; ++i) keys[i].lo = first[i];
  sortKeys(l, from, keys.data(), keys.data() + n);
  for (size_t i = 0; i < n; ++i) first[i] = keys[i].index();
}

// Orders the indices [first, last), whose lines agree on every column before `column`:
// a large range is dealt in place into buckets by its next varying byte, a small one
// sorted on keys. `digits` holds a byte for each of the range's places.
void sortRange(const Lines& l, int32_t column, uint16_t* first, uint16_t* last, uint8_t* digits,
               std::vector<Key>& keys) {
  const size_t n = size_t(last - first);
  if (n < 2) return;
  column = l.nextVarying[size_t(column)];
  if (n <= kDealAbove || column >= l.width) return sortBucket(l, column, first, last, keys);
  constexpr uint32_t kBuckets = 256;
  uint32_t next[kBuckets] = {}, end[kBuckets];
  // Each line's byte is read once and moves with its index.
  for (size_t i = 0; i < n; ++i) ++next[digits[i] = l.line(first[i])[column]];
  for (uint32_t b = 0, at = 0; b < kBuckets; ++b) {
    at += next[b];
    end[b] = at;
    next[b] = at - next[b];
  }
  // Each index goes straight to its bucket, the one it displaces on in turn.
  for (uint32_t b = 0; b < kBuckets; ++b)
    while (next[b] < end[b]) {
      uint16_t index = first[next[b]];
      for (uint8_t d = digits[next[b]]; d != b;) {
        const uint32_t to = next[d]++;
        std::swap(index, first[to]);
        std::swap(d, digits[to]);
      }
      first[next[b]++] = index;
    }
  for (uint32_t b = 0, at = 0; b < kBuckets; at = end[b++])
    sortRange(l, column + 1, first + at, first + end[b], digits + at, keys);
}

}  // namespace

void sortLineOrder(const char* lines, int32_t count, int32_t width, uint16_t* order) {
  const Lines l = varyingColumns(reinterpret_cast<const uint8_t*>(lines), count, width);
  for (int32_t i = 0; i < count; ++i) order[i] = uint16_t(i);
  std::vector<uint8_t> digits(static_cast<size_t>(count));
  std::vector<Key> keys;
  keys.reserve(std::min(size_t(count), kDealAbove));
  sortRange(l, 0, order, order + count, digits.data(), keys);
}

}  // namespace corvalin
