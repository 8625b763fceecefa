// The screen-image decoders and the attribute maps applied while drawing.
#include <cstdint>

#include "console/image_codec.h"
#include "console/mouse.h"
#include "console/video.h"
#include "console/video_cells.h"

namespace console {

using codec::decodeImage;

// Bits 0-2 are the foreground colour and 4-6 the background; each map keeps bits 3 and 7. Map 1
// turns 0x1E into 0x0F, map 2 into 0x78.
uint8_t mapAttribute(uint8_t a, int16_t attributeMap) {
  switch (attributeMap) {
    case 1: return uint8_t((a & 0x8F) | 0x07);
    case 2: return uint8_t((a | 0x70) & 0xF8);
    // Foreground 0 goes to a light background (0x10 gives 0x70); other colours go as in map 1.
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
  decodeImage(image, vpc::kCols, [&](int i, uint8_t ch, uint8_t attr) {
    cells::put(mem, i, ch, mapAttribute(attr, attributeMap));
  });
  mouseShow();
}

void renderImageToBuffer(const uint8_t* image, uint16_t* target, int16_t attributeMap) {
  decodeImage(image, 80, [&](int i, uint8_t ch, uint8_t attr) {
    const uint8_t a = mapAttribute(attr, attributeMap);
    // The test is on the mapped attribute, and a match reuses the one in target, so target must be
    // filled beforehand.
    const uint8_t kept = a == cells::kKeepAttr ? cellAttr(target[i]) : a;
    target[i] = makeCell(ch, kept);
  });
}

// Returns the byte just after the cell stream, so the image must have one there.
uint8_t unpackImage(const uint8_t* image, uint16_t* target) {
  return *decodeImage(image, vpc::kCols,
                 [&](int i, uint8_t ch, uint8_t attr) { target[i] = makeCell(ch, attr); });
}

}  // namespace console
