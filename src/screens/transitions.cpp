#include "screens/transitions.h"

namespace scrndisp {

void showScreen(std::span<const uint16_t>, int32_t, int16_t, int16_t) {}

}  // namespace scrndisp
