/*
 * Packs a screen rectangle and its cells into the byte stream that decodeImage walks, in a single
 * pass that ignores row boundaries.
 */
#include "console/image_codec.h"

#include <cstddef>

namespace console::codec {

std::vector<uint8_t> encodeImage(const ImageRect& rect, const std::vector<ImageCell>& cells) {
  std::vector<uint8_t> out{uint8_t(rect.top), uint8_t(rect.left), uint8_t(rect.bottom),
                           uint8_t(rect.right)};
  const auto same = [](const ImageCell& a, const ImageCell& b) {
    return a.ch == b.ch && a.attr == b.attr;
  };
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t run = 1;
    while (i + run < cells.size() && run < 256 && same(cells[i + run], cells[i])) ++run;
    // Two equal cells take four bytes either way, so a run pays from three on; 300 equal cells
    // become escapes with counts 255 and 43.
    if (run > 2 || cells[i].ch == kRunEscape) {
      out.insert(out.end(), {kRunEscape, uint8_t(run - 1), cells[i].ch, cells[i].attr});
    } else {
      for (std::size_t k = 0; k < run; ++k) out.insert(out.end(), {cells[i].ch, cells[i].attr});
    }
    i += run;
  }
  return out;
}

}  // namespace console::codec
