#include "app/state.h"

#include <cctype>
#include <string_view>

#include "contacts/calllog.h"
#include "console/displays.h"
#include "console/text.h"
#include "console/video.h"
#include "platform/vpc.h"
#include "screens/transitions.h"

namespace corvalin {

ScreenColours screenColours;
ConfigRecord config = blankConfig();
ContactRecord currentRecord = blankContact();
MemoHeader memoHeader;
int16_t callRequested = 0;
int16_t memoOnly = 0;
int16_t memoRequested = 0;

namespace {

// Words 2-8 of the colour block in each set.
constexpr std::array<int16_t, 7> kColourSet{0x30, 0x31, 0x30, 0x34, 0x1F, 0x40, 0x1E};
constexpr std::array<int16_t, 7> kMonochromeSet{0x70, 0x70, 0x70, 0x70, 0x0F, 0x50, 0x07};

const vpc::ResetHook resetState([] {
  screenColours = {};
  config = blankConfig();
  currentRecord = blankContact();
  memoHeader = {};
  callRequested = memoOnly = memoRequested = 0;
});
}  // namespace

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

int16_t formColourMode() {
  return console::monochromeColours() ? 3 : 0;
}

void setScreenColours(int16_t displayType, bool mono) {
  const console::DisplayInfo& display = console::displayInfo(displayType);
  screenColours.displayType = displayType;
  screenColours.attribute = display.colourSet && !mono ? kColourSet : kMonochromeSet;
  screenColours.scanLine = display.pickListCursor;
}

void showBuiltInScreen(UnpackScreen screen, int16_t attributeMap) {
  // The image is unpacked over a copy of the current screen, so cells outside its
  // rectangle stay as they were when the transition runs.
  console::ScreenBuffer buffer{};
  console::saveBlock(1, 1, console::kScreenBufferRows, console::kScreenBufferCols, &buffer[2]);
  int16_t transitionCode = 0;
  screen(transitionCode, &buffer[2]);
  buffer[0] = console::kScreenBufferWord0;
  buffer[1] = console::kScreenBufferWord1;
  scrndisp::showScreen(buffer, 0, attributeMap, transitionCode);
}

void showBottomMessage(const std::string& message) {
  std::string line = " " + message;
  line.resize(80, ' ');
  const bool mono = screenColours.attribute == kMonochromeSet;
  console::printAt(line, 25, 1, mono ? 0x70 : 0x4F);
}

void logCall(const ContactRecord& record, const std::string& outcome) {
  std::string why;
  if (!appendCallLogEntry(record, why, outcome)) {
    showBottomMessage("The call was not logged: " + why + ".");
    return;
  }
  const std::string name = console::trimRight(fieldText(record.name));
  showBottomMessage((name.empty() ? "The call" : "The call to " + name) + " was logged in " +
                    kCallLogFile + ".");
}

}  // namespace corvalin
