// The compressed form of a screen image, shared by the screen compiler (tools/screenc)
// and the console's image decoders: the rectangle (top, left, bottom, right, 1-based),
// then its cells row by row as character and attribute bytes, where an escape byte 7,
// a count n, a character and an attribute stand for n + 1 equal cells. A run may carry
// on across the rectangle's rows.
#pragma once

#include <cstdint>
#include <vector>

namespace console::codec {

constexpr uint8_t kRunEscape = 7;

struct ImageCell {
  uint8_t ch = 0, attr = 0;
};

struct ImageRect {
  int top, left, bottom, right;
};

// Greedy run-length form: each maximal run of equal cells (at most 256 to an escape)
// becomes an escape when that is shorter; a lone cell of character 7 must be one.
// `cells` holds the rectangle's cells row by row.
std::vector<uint8_t> encodeImage(const ImageRect& rect, const std::vector<ImageCell>& cells);

// Walks the image's rectangle row by row, handing put(index, ch, attr) each cell at its
// row-major index in a destination of `cols` columns; gives the byte after the stream.
template <typename Put>
const uint8_t* decodeImage(const uint8_t* image, int cols, Put put) {
  const int top = image[0], left = image[1], bottom = image[2], right = image[3];
  const uint8_t* p = image + 4;
  int pending = 0;
  uint8_t ch = 0, attr = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (pending > 0) {
        --pending;
      } else if (p[0] == kRunEscape) {
        pending = p[1];
        ch = p[2];
        attr = p[3];
        p += 4;
      } else {
        ch = p[0];
        attr = p[1];
        p += 2;
      }
      put((r - 1) * cols + (c - 1), ch, attr);
    }
  }
  return p;
}

}  // namespace console::codec
