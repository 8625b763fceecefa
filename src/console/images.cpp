// The screen-image decoders and the attribute maps applied while drawing.
#include <cstdint>

#include "console/mouse.h"
#include "console/video.h"
#include "console/video_cells.h"

namespace console {

namespace {

constexpr uint8_t kRunEscape = 7;

// Walks the image's rectangle row by row, handing put(index, ch, attr) each cell at its
// row-major index in a destination of `cols` columns; returns the byte after the stream.
// The run counter carries across rectangle rows.
template <typename Put>
const uint8_t* decode(const uint8_t* image, int cols, Put put) {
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

}  // namespace

uint8_t mapAttribute(uint8_t a, int16_t attributeMap) {
  switch (attributeMap) {
    case 1: return uint8_t((a & 0x8F) | 0x07);
    case 2: return uint8_t((a | 0x70) & 0xF8);
    case 3: return (a & 0x07) ? uint8_t((a & 0x8F) | 0x07) : uint8_t(a | 0x70);
    case 4: return (a & 0x07) == 7 ? uint8_t(a & 0x8F) : uint8_t((a | 0x70) & 0xF8);
    default: return a;
  }
}

void showImage(const ScreenImage& image, int16_t attributeMap) {
  showImageFrom(image.data(), attributeMap);
}

void showImageFrom(const uint8_t* image, int16_t attributeMap) {
  mouseHide();
  uint8_t* mem = cells::page(-1);
  decode(image, vpc::kCols, [&](int i, uint8_t ch, uint8_t attr) {
    cells::put(mem, i, ch, mapAttribute(attr, attributeMap));
  });
  mouseShow();
}

void renderImageToBuffer(const uint8_t* image, uint16_t* target, int16_t attributeMap) {
  decode(image, 80, [&](int i, uint8_t ch, uint8_t attr) {
    const uint8_t a = mapAttribute(attr, attributeMap);
    const uint8_t kept = a == cells::kKeepAttr ? cellAttr(target[i]) : a;
    target[i] = makeCell(ch, kept);
  });
}

uint8_t unpackImage(const uint8_t* image, uint16_t* target) {
  return *decode(image, vpc::kCols,
                 [&](int i, uint8_t ch, uint8_t attr) { target[i] = makeCell(ch, attr); });
}

}  // namespace console
