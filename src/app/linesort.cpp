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

// The bits that vary in each column, gathered eight columns at a time.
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

// Where a column's varying bits go in a key: its byte, masked and shifted right by
// `drop`, is shifted left by `at` into word 0 (hi) or 1 (lo).
struct Place {
  int32_t column;
  uint8_t mask, drop, word, at;
};

// Places the columns from `start` on, most significant first, as long as they fit; the
// low 16 bits of lo stay for the index. A column is never split across the two words.
std::vector<Place> keyPlaces(const Lines& l, size_t start) {
  std::vector<Place> places;
  int word = 0, free = 64;
  for (size_t c = start; c < l.columns.size(); ++c) {
    const uint8_t mask = l.columns[c].mask;
    const int drop = std::countr_zero(mask), bits = std::bit_width(mask) - drop;
    if (bits > free && word == 0) word = 1, free = 48;
    if (bits > free) break;
    free -= bits;
    places.push_back({l.columns[c].at, mask, uint8_t(drop), uint8_t(word),
                      uint8_t(free + (word == 1 ? 16 : 0))});
  }
  return places;
}

void packKeys(const Lines& l, const std::vector<Place>& places, Key* first, Key* last) {
  for (Key* k = first; k != last; ++k) {
    const uint8_t* line = l.bytes + size_t(k->index()) * size_t(l.width);
    uint64_t words[2] = {0, k->index()};
    for (const Place& p : places)
      words[p.word] |= uint64_t((line[p.column] & p.mask) >> p.drop) << p.at;
    k->hi = words[0];
    k->lo = words[1];
  }
}

// Sorts by the columns from `start` on; lines that pack alike in one key go on to the
// next columns, so the order is exact however long the lines' common parts are.
void sortKeys(const Lines& l, size_t start, Key* first, Key* last) {
  const std::vector<Place> places = keyPlaces(l, start);
  packKeys(l, places, first, last);
  const size_t end = start + places.size();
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
