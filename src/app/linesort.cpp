#include "app/linesort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace corvalin {
namespace {

// Lines are first dealt into buckets by their leading bits until a bucket has no more
// keys than this (64 KiB of them); each bucket is then sorted on 16-byte keys.
constexpr size_t kScratchKeys = 4096;
constexpr int kDigitBits = 8;

// A line's key: up to 112 bits packed from its bytes, then the 16 bits of its index, so
// no two keys are equal and lines that pack alike keep their stored order.
struct Key {
  uint64_t hi = 0, lo = 0;
  bool operator<(const Key& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
  uint16_t index() const { return uint16_t(lo); }
  bool packedAs(const Key& o) const { return hi == o.hi && (lo >> 16) == (o.lo >> 16); }
};

// A column in which the lines differ, and the bits of it that do: the others are the
// same in every line, so dropping them keeps the order. Names padded with blanks and
// phones that share their area code thus still differ within one key. Its code, the
// byte masked and shifted right by `drop`, is `bits` wide and stands at `bit` of all
// the columns' codes one after another.
struct Column {
  int32_t at;
  uint8_t mask, drop, bits;
  int32_t bit;

  uint32_t code(const uint8_t* line) const { return uint32_t(line[at] & mask) >> drop; }
};

struct Lines {
  const uint8_t* bytes;
  int32_t width;
  std::vector<Column> columns;
  int32_t bits;  // of all the codes

  const uint8_t* line(uint16_t index) const { return bytes + size_t(index) * size_t(width); }
};

// The bits that vary in each column: each line against the first, eight columns to a
// 64-bit word, so the pass over the lines stays far cheaper than the sort.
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
  Lines l{lines, width, {}, 0};
  for (int32_t c = 0; c < width; ++c) {
    const uint8_t mask = varying[size_t(c)];
    if (mask == 0) continue;
    const int drop = std::countr_zero(mask), bits = std::bit_width(mask) - drop;
    l.columns.push_back({c, mask, uint8_t(drop), uint8_t(bits), l.bits});
    l.bits += bits;
  }
  return l;
}

// ---- Sorting a bucket on keys ---------------------------------------------------------

// Where a column's code goes in a key word: shifted left by `at`.
struct Place {
  const Column* column;
  uint8_t at;
};

// The columns from `start` on that fit in a key, most significant first: those in hi,
// then those in lo above the 16 bits of the index. No column is split between the two.
struct KeyPlaces {
  std::vector<Place> hi, lo;
  size_t columns() const { return hi.size() + lo.size(); }
};

KeyPlaces keyPlaces(const Lines& l, size_t start) {
  KeyPlaces places;
  std::vector<Place>* word = &places.hi;
  int free = 64;
  for (size_t c = start; c < l.columns.size(); ++c) {
    const int bits = l.columns[c].bits;
    if (bits > free && word == &places.hi) word = &places.lo, free = 48;
    if (bits > free) break;
    free -= bits;
    word->push_back({&l.columns[c], uint8_t(free + (word == &places.lo ? 16 : 0))});
  }
  return places;
}

uint64_t packWord(const uint8_t* line, const std::vector<Place>& places) {
  uint64_t word = 0;
  for (const Place& p : places) word |= uint64_t(p.column->code(line)) << p.at;
  return word;
}

void packKeys(const Lines& l, const KeyPlaces& places, Key* first, Key* last) {
  for (Key* k = first; k != last; ++k) {
    const uint8_t* line = l.line(k->index());
    k->hi = packWord(line, places.hi);
    k->lo = packWord(line, places.lo) | k->index();
  }
}

// Sorts by the columns from `start` on; lines that pack alike in one key go on to the
// next columns, so the order is exact however long the lines' common parts are.
void sortKeys(const Lines& l, size_t start, Key* first, Key* last) {
  const KeyPlaces places = keyPlaces(l, start);
  packKeys(l, places, first, last);
  const size_t end = start + places.columns();
  std::sort(first, last);
  if (end == l.columns.size()) return;  // every column that differs was compared
  for (Key* run = first; run != last;) {
    Key* next = run + 1;
    while (next != last && next->packedAs(*run)) ++next;
    if (next - run > 1) sortKeys(l, end, run, next);
    run = next;
  }
}

// The bucket's lines agree on every code bit before `bit`, so the columns before the
// one holding it cannot order them.
void sortBucket(const Lines& l, int32_t bit, uint16_t* first, uint16_t* last,
                std::vector<Key>& scratch) {
  size_t start = 0;
  while (start < l.columns.size() && l.columns[start].bit + l.columns[start].bits <= bit) ++start;
  const size_t n = size_t(last - first);
  scratch.resize(n);
  for (size_t i = 0; i < n; ++i) scratch[i].lo = first[i];
  sortKeys(l, start, scratch.data(), scratch.data() + n);
  for (size_t i = 0; i < n; ++i) first[i] = scratch[i].index();
}

// ---- Dealing lines into buckets -------------------------------------------------------

// The code bits [bit, bit + kDigitBits) of a line, gathered from the columns that hold
// them; bits past the last column read as 0.
struct Digit {
  std::vector<std::pair<const Column*, int>> parts;  // a column and its code's left shift

  Digit(const Lines& l, int32_t bit) {
    for (const Column& c : l.columns)
      if (c.bit < bit + kDigitBits && c.bit + c.bits > bit)
        parts.emplace_back(&c, bit + kDigitBits - (c.bit + c.bits));
  }
  uint32_t of(const uint8_t* line) const {
    uint32_t digit = 0;
    for (const auto& [column, shift] : parts) {
      const uint32_t code = column->code(line);
      digit |= shift >= 0 ? code << shift : code >> -shift;
    }
    return digit & ((1u << kDigitBits) - 1);
  }
};

// Orders the indices [first, last), whose lines agree on every code bit before `bit`:
// a large range is dealt in place into buckets by its next bits, a small one sorted.
void sortRange(const Lines& l, int32_t bit, uint16_t* first, uint16_t* last,
               std::vector<Key>& scratch) {
  const size_t n = size_t(last - first);
  if (n < 2) return;
  if (bit >= l.bits) {  // equal lines: dealing does not keep their stored order
    std::sort(first, last);
    return;
  }
  if (n <= kScratchKeys) return sortBucket(l, bit, first, last, scratch);
  constexpr uint32_t kBuckets = 1u << kDigitBits;
  uint32_t next[kBuckets] = {}, end[kBuckets];
  {
    // Each line's digit is worked out once and moves with its index.
    const Digit digit(l, bit);
    std::vector<uint8_t> digits(n);
    for (size_t i = 0; i < n; ++i) ++next[digits[i] = uint8_t(digit.of(l.line(first[i])))];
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
  }
  for (uint32_t b = 0, at = 0; b < kBuckets; at = end[b++])
    sortRange(l, bit + kDigitBits, first + at, first + end[b], scratch);
}

}  // namespace

void sortLineOrder(const char* lines, int32_t count, int32_t width, uint16_t* order) {
  const Lines l = varyingColumns(reinterpret_cast<const uint8_t*>(lines), count, width);
  for (int32_t i = 0; i < count; ++i) order[i] = uint16_t(i);
  std::vector<Key> scratch;
  scratch.reserve(std::min(size_t(count), kScratchKeys));
  sortRange(l, 0, order, order + count, scratch);
}

}  // namespace corvalin
