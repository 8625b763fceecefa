// Showing a library screen: the rows it needs, its transition and its shadow.
#include <algorithm>
#include <cctype>

#include "console/displays.h"
#include "console/mouse.h"
#include "console/video.h"
#include "platform/vpc.h"
#include "screens/library.h"
#include "screens/transitions.h"

namespace scrndisp {

namespace {

constexpr int kEntryWords = 7;
constexpr uint8_t kShadowAttr = 0x08;

void trimAndUpperCase(std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) {
    name.clear();
    return;
  }
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  // toupper is undefined for negative values, which a plain char above 127 can be.
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
}

// The rows a display can give a screen that asks for `wanted`: a display of 25 rows
// gives those whatever is asked.
int16_t rowsOnDisplay(int16_t displayType, int wanted) {
  const int16_t most = console::displayInfo(displayType).mostRows;
  // With most at 50, a wanted 43 gives 43 and a wanted 60 gives 50; with most at 25, even a wanted
  // 0 gives 25.
  return most == 25 ? most : int16_t(std::min<int>(wanted, most));
}

int16_t currentRows() {
  int16_t mode = 0, page = 0, pageSize = 0, rows = 0, cols = 0;
  console::getVideoState(mode, page, pageSize, rows, cols);
  return rows;
}

// The shadow lies on the screen as it is now, after any switch of rows.
void paintShadow(int top, int left, int bottom, int right) {
  const int rows = currentRows();
  // The side strip is two columns wide, so right 78 still fits it in 79 and 80. It also covers the
  // corner, which is why the strip below stops at right.
  if (right < 79)
    console::paintAttribute(int16_t(top + 1), int16_t(right + 1),
                            int16_t(std::min(bottom + 1, rows)), int16_t(right + 2), kShadowAttr);
  if (rows > bottom)
    console::paintAttribute(int16_t(bottom + 1), int16_t(left + 2), int16_t(bottom + 1),
                            int16_t(right), kShadowAttr);
}

}  // namespace

void setScreenRows(int16_t rows) {
  console::mouseHide();
  vpc::setTextRows(rows);
  console::mouseSetWindow(1, 1, rows, 80);
  console::mouseShow();
}

void showLibraryScreen(std::string& screenName, std::span<const uint16_t> library,
                       int16_t attributeMap, int16_t& mode, int16_t& status) {
  trimAndUpperCase(screenName);
  status = 0;
  const int16_t entry = findLibraryScreen(screenName, library);
  if (entry == 0) {
    status = 1;
    return;
  }
  const size_t at = size_t(kEntryWords * entry);
  const uint16_t start = library[at], setting = library[at + 2];
  if (size_t(start) + 2 > library.size()) {
    status = 3;
    return;
  }
  // The low byte comes first: a word of 0x0A05 means top 5, left 10.
  const int top = library[start] & 0xFF, left = library[start] >> 8;
  const int bottom = library[start + 1] & 0xFF, right = library[start + 1] >> 8;
  const int16_t rows = rowsOnDisplay(console::detectDisplay(), setting >> 8);
  if (rows < bottom) {
    status = 2;
    return;
  }
  // The switch must come before showScreen, which checks the image against the current text rows
  // and would refuse a 43-row image on a 25-row screen.
  if (currentRows() < rows || mode == -1 || mode == -3) setScreenRows(rows);
  if (!showScreen(library, start, attributeMap, int16_t(setting & 0xFF))) {
    status = 3;
    return;
  }
  // Modes 0 and -1 get the shadow. The test has to precede the next line, which overwrites mode
  // with the entry's setting; a caller showing another screen must set mode again.
  if (mode >= -1) paintShadow(top, left, bottom, right);
  mode = int16_t(setting);
}

}  // namespace scrndisp
