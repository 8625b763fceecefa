#include "app/state.h"

#include <cctype>
#include <string_view>

namespace corvalin {

ScreenColours screenColours;
int16_t callRequested = 0;
int16_t memoOnly = 0;
int16_t memoRequested = 0;

bool monochromeSwitch(int argc, char** argv) {
  // The command line is read in capitals, so "/b" counts as well; the switch may stand
  // anywhere, even inside another word.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    for (size_t k = 0; k + 1 < arg.size(); ++k)
      if (arg[k] == '/' && std::toupper(static_cast<unsigned char>(arg[k + 1])) == 'B')
        return true;
  }
  return false;
}

void setScreenColours(int16_t displayType, bool mono) {
  static constexpr std::array<int16_t, 7> kColour{0x30, 0x31, 0x30, 0x34, 0x1F, 0x40, 0x1E};
  static constexpr std::array<int16_t, 7> kMono{0x70, 0x70, 0x70, 0x70, 0x0F, 0x50, 0x07};
  const bool colourDisplay = displayType == 3 || displayType == 5 || displayType == 6 ||
                             displayType == 7 || displayType == 8 || displayType == 9 ||
                             displayType == 11;
  screenColours.displayType = displayType;
  screenColours.attribute = colourDisplay && !mono ? kColour : kMono;
  screenColours.scanLine = displayType >= 3 && displayType <= 5 ? 7 : 12;
}

}  // namespace corvalin
