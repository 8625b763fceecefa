// The key bars of the built-in screens; the screens' operations and their index are
// generated from data/screens by screenc.
#include "console/builtin_screens.h"

namespace console {

int16_t keyBarHit(KeyBar bar, const MouseSample& mouse) {
  for (const KeyPlace& k : bar)
    if (mouse.leftAt(k.row, k.firstCol, k.lastCol)) return k.code;
  return 0;
}

}  // namespace console
