// Developer viewer: shows each built-in screen on the terminal in turn, in the order of
// their names. Any key moves on to the next screen, Escape ends. Boxes and key bars are
// drawn over the blank screen.
#include <cstdint>

#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/video.h"
#include "platform/terminal.h"
#include "platform/vpc.h"

namespace {

constexpr int16_t kEscape = 27;

void show(const console::BuiltInImage& image) {
  console::blankScreen(0);
  if (image.show) {
    image.show(0);
    return;
  }
  console::ScreenBuffer buffer{};
  buffer[0] = console::kScreenBufferWord0;
  buffer[1] = console::kScreenBufferWord1;
  int16_t transitionCode = 0;
  image.unpack(transitionCode, &buffer[2]);
  console::showImageFrom(console::imageBytes(buffer.data()), 0);
}

int viewer(int, char**) {
  console::detectDisplay();
  vpc::setCursorShape(0x20, 0);  // hidden
  for (const console::BuiltInImage& image : console::builtInImages()) {
    show(image);
    if (console::readKey() == kEscape) break;
  }
  console::blankScreen(0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return vpc::runOnTerminal(argc, argv, viewer); }
