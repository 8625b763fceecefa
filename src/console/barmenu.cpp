#include "console/barmenu.h"

namespace console {

void barMenu(const std::string*, int16_t&, int16_t&, int16_t, int16_t& code, int16_t,
             int16_t, int16_t, int16_t, int16_t, int16_t&, int16_t&) {
  code = 27;
}

}  // namespace console
