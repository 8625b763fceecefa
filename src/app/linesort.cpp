#include "app/linesort.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace corvalin {
namespace {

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
// phones that share their area code thus still differ within one key.
struct Column {
  int32_t at;
  uint8_t mask;
};

// The bits that vary in each column: each line against the first, eight columns to a
// 64-bit word, so the pass over the lines stays far cheaper than the sort.
std::vector<Column> varyingColumns(const uint8_t* lines, int32_t count, int32_t width) {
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
  std::vector<Column> columns;
  for (int32_t c = 0; c < width; ++c)
    if (varying[size_t(c)] != 0) columns.push_back({c, varying[size_t(c)]});
  return columns;
}

struct Lines {
  const uint8_t* bytes;
  int32_t width;
  std::vector<Column> columns;
};

// Where a column's varying bits go in a key word: its byte, masked and shifted right by
// `drop`, is shifted left by `at`.
struct Place {
  int32_t column;
  uint8_t mask, drop, at;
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
    const uint8_t mask = l.columns[c].mask;
    const int drop = std::countr_zero(mask), bits = std::bit_width(mask) - drop;
    if (bits > free && word == &places.hi) word = &places.lo, free = 48;
    if (bits > free) break;
    free -= bits;
    const int at = free + (word == &places.lo ? 16 : 0);
    word->push_back({l.columns[c].at, mask, uint8_t(drop), uint8_t(at)});
  }
  return places;
}

uint64_t packWord(const uint8_t* line, const std::vector<Place>& places) {
  uint64_t word = 0;
  for (const Place& p : places) word |= uint64_t((line[p.column] & p.mask) >> p.drop) << p.at;
  return word;
}

void packKeys(const Lines& l, const KeyPlaces& places, Key* first, Key* last) {
  for (Key* k = first; k != last; ++k) {
    const uint8_t* line = l.bytes + size_t(k->index()) * size_t(l.width);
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

}  // namespace

std::vector<uint16_t> sortedLineOrder(const char* lines, int32_t count, int32_t width) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lines);
  const Lines l{bytes, width, varyingColumns(bytes, count, width)};
  std::vector<uint16_t> order(static_cast<size_t>(count));
  {
    std::vector<Key> keys(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) keys[size_t(i)].lo = uint16_t(i);
    sortKeys(l, 0, keys.data(), keys.data() + count);
    for (int32_t k = 0; k < count; ++k) order[size_t(k)] = keys[size_t(k)].index();
  }
  return order;
}

}  // namespace corvalin
