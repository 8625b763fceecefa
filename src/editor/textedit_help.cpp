// F1 in the editor: four help pages in a box over the top right of the screen, paged by
// the cursor keys or by the arrows on the key bar below, left by Escape or any other key.
#include <string>

#include "console/keyboard.h"
#include "console/lines.h"
#include "console/mouse.h"
#include "console/saveunder.h"
#include "console/timing.h"
#include "console/video.h"
#include "editor/textedit_internal.h"
#include "platform/vpc.h"

namespace textedit {

namespace {

constexpr int16_t kBoxTop = 2, kBoxLeft = 22, kHelpAttr = 112, kShadowAttr = 8;
constexpr int kPageLines = 8, kPageWidth = 56;
// The pages by their first help line, in paging order.
constexpr int kPages[4] = {2, 11, 19, 27};
// The key bar under the box: the arrows after "F1-Help" and the "Exit-Help" label of the
// memo screen, which a form's memo field shares with the form's own key bar.
constexpr int16_t kBarRow = 24, kBarUp = 30, kBarDown = 32, kBarExitFrom = 69, kBarExitTo = 77;

// Pages after the first are ready once the editor has refreshed (page 11) or read input
// (page 27), or both (page 19), since it was opened.
bool pageReady(int index) {
  switch (index) {
    case 1: return ed.refreshedSinceOpen;
    case 2: return ed.refreshedSinceOpen && ed.readSinceOpen;
    case 3: return ed.readSinceOpen;
    default: return true;
  }
}

int nextPage(int index, int direction) {
  for (int k = 1; k < 4; ++k) {
    const int candidate = (index + direction * k + 4) % 4;
    if (pageReady(candidate)) return candidate;
  }
  return index;
}

// The help lines from `first` (1-based), `count` of them, `width` cells, at (row, kBoxLeft).
void showLines(const std::string& help, int first, int count, int width, int16_t row) {
  vpc::setCursor(0, row - 1, kBoxLeft - 1);
  console::showBufferRows(help.data() + size_t(first - 1) * console::kEditorHelpWidth,
                          console::kEditorHelpWidth, int16_t(count), 1, int16_t(width),
                          kHelpAttr);
}

}  // namespace

void showHelp() {
  const console::SavedBlock under(kBoxTop, kBoxLeft, kBoxTop + 10, 80);
  std::string help;
  console::copyEditorHelp(help);
  console::mouseHide();
  showLines(help, 1, 10, console::kEditorHelpWidth, kBoxTop);
  console::paintAttribute(kBoxTop + 1, 79, kBoxTop + 9, 80, kShadowAttr);
  console::paintAttribute(kBoxTop + 10, 24, kBoxTop + 10, 80, kShadowAttr);
  console::printAt("\xba", kBoxTop + 8, 78, kHelpAttr);  // line 9 ends in the page mark
  console::mouseShow();
  vpc::setCursor(0, kBoxTop, kBoxLeft - 1);
  int page = 0;
  for (;;) {
    int16_t col = 0, row = 0, buttons = 0;
    console::mouseState(col, row, buttons);
    console::waitTicks(3);
    if (buttons & 1 && row == kBarRow) {
      if (col == kBarUp) console::stuffKeys(console::keyBytes(console::kKeyUp));
      if (col == kBarDown) console::stuffKeys(console::keyBytes(console::kKeyDown));
      if (col >= kBarExitFrom && col <= kBarExitTo) break;
    }
    const int16_t key = console::peekKey();
    if (key == 0) continue;
    const bool back = key == console::kKeyUp || key == console::kKeyPgUp;
    const bool forward = key == console::kKeyDown || key == console::kKeyPgDn;
    if (!back && !forward) {
      if (key == console::kKeyEscape) console::getKey();  // any other key is the editor's
      break;
    }
    console::getKey();
    page = nextPage(page, forward ? 1 : -1);
    console::mouseHide();
    showLines(help, kPages[page], kPageLines, kPageWidth, kBoxTop + 1);
    vpc::setCursor(0, kBoxTop, kBoxLeft - 1);
    console::mouseShow();
  }
  console::mouseHide();
  under.restore();
}

}  // namespace textedit
