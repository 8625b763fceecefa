#include "screens/transitions.h"

#include <optional>
#include <vector>

#include "console/mouse.h"
#include "console/video.h"
#include "platform/vpc.h"
#include "screens/imagecheck.h"
#include "screens/transition_effects.h"

namespace scrndisp {

namespace {

using effects::Picture;
using effects::Pictures;
using effects::Rect;

constexpr uint16_t kBlankCell = console::makeCell(' ', 0x07);

// The image's bytes (header and cell stream) copied out of the word array, or nothing
// when the rectangle leaves the screen or the stream runs past the array: a damaged
// library screen must not make the decoders read or write outside their memory.
std::optional<std::vector<uint8_t>> imageBytes(std::span<const uint16_t> words,
                                               int32_t start) {
  if (start < 0 || size_t(start) >= words.size()) return std::nullopt;
  const size_t available = (words.size() - size_t(start)) * 2;
  const uint8_t* bytes = console::imageBytes(words.data() + start);
  const std::optional<size_t> length = checkedImageLength(bytes, available, vpc::textRows());
  if (!length) return std::nullopt;
  return std::vector<uint8_t>(bytes, bytes + *length);
}

// Blank cells in the plain text colours, light grey on black.
void clearScreen() {
  const int rows = vpc::textRows();
  const std::vector<uint16_t> blanks(size_t(rows) * vpc::kCols, kBlankCell);
  console::restoreBlock(1, 1, int16_t(rows), int16_t(vpc::kCols), blanks.data());
}

void drawDirect(const std::vector<uint8_t>& image, int16_t attributeMap, bool clearFirst) {
  console::mouseHide();
  if (clearFirst) clearScreen();
  console::showImageFrom(image.data(), attributeMap);
  console::mouseShow();
}

Pictures prepare(const std::vector<uint8_t>& image, int16_t attributeMap, bool keepOld) {
  Pictures p;
  p.bottom = image[2];
  p.image = {image[0], image[1], image[2], image[3]};
  p.final.resize(size_t(p.bottom) * vpc::kCols);
  console::saveBlock(1, 1, int16_t(p.bottom), int16_t(vpc::kCols), p.final.data());
  if (keepOld) p.old = p.final;
  console::renderImageToBuffer(image.data(), p.final.data(), attributeMap);
  return p;
}

void runEffect(int16_t code, const Pictures& p) {
  switch (code) {
    case 2: effects::split(p); break;
    case 3: effects::dissolve(p); break;
    case 4: effects::explodingBox(p); break;
    case 5: effects::fromTop(p); break;
    case 6: effects::fromLeft(p); break;
    case 7: effects::fromRight(p); break;
    case 8: effects::fromBottom(p); break;
    case 9: effects::wipe(p); break;
    case 10: effects::blinds(p); break;
    case 11: effects::overLeft(p); break;
    default: break;
  }
}

}  // namespace

bool showScreen(std::span<const uint16_t> image, int32_t start, int16_t attributeMap,
                int16_t transitionCode) {
  const std::optional<std::vector<uint8_t>> bytes = imageBytes(image, start);
  if (!bytes) return false;
  console::setFocus({});  // the new screen's menu or list gives its own
  if (transitionCode < 2 || transitionCode > 11) {
    drawDirect(*bytes, attributeMap, transitionCode > 0);
    return true;
  }
  const bool keepOld = transitionCode == 2 || transitionCode == 9;
  runEffect(transitionCode, prepare(*bytes, attributeMap, keepOld));
  return true;
}

}  // namespace scrndisp
