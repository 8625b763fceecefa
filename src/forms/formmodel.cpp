#include "forms/formmodel.h"

namespace formedit {

int16_t lastFieldSlot(const FieldTable& table) {
  if (table.empty()) return 0;
  int32_t h = 0;
  for (;;) {
    const int32_t last = h + formHeader(table[size_t(h)]).fieldCount;
    // A count that leads outside the table ends the chain where it stands.
    if (last < h || last >= int32_t(table.size())) return int16_t(h);
    if (last + 1 < int32_t(table.size()) - 1 && table[size_t(last + 1)].bufferPos != 0) {
      h = last + 1;
      continue;
    }
    return int16_t(last);
  }
}

}  // namespace formedit
