#include "app/recordlist.h"

#include <algorithm>
#include <cstring>

#include "app/linesort.h"
#include "app/listfind.h"
#include "contacts/recordtext.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"

namespace corvalin {
namespace {

// Records are read in blocks: one system call per record would dominate a large list.
constexpr int kBlockRecords = 64;

console::FixedItems items(const RecordList& list) {
  return {list.lines.data(), int16_t(kListLineWidth)};
}

char* lineAt(RecordList& list, size_t entry) {
  return list.lines.data() + entry * kListLineWidth;
}

// Puts line order[k] at k for every k, in place: one line is held aside per cycle of
// the permutation, so the list is never copied whole.
void applyOrder(RecordList& list, const uint16_t* order) {
  std::vector<bool> placed(size_t(list.count));
  char held[kListLineWidth];
  for (size_t start = 0; start < placed.size(); ++start) {
    if (placed[start]) continue;
    std::memcpy(held, lineAt(list, start), kListLineWidth);
    size_t to = start;
    for (;;) {
      const size_t from = order[to];
      placed[to] = true;
      if (from == start) break;
      std::memcpy(lineAt(list, to), lineAt(list, from), kListLineWidth);
      to = from;
    }
    std::memcpy(lineAt(list, to), held, kListLineWidth);
  }
}

}  // namespace

void buildRecordList(const Directory& directory, RecordList& list) {
  const int32_t count = directory.count();
  list.lines.assign(size_t(count) * kListLineWidth, ' ');
  list.numbers.resize(size_t(count));
  ContactRecord block[kBlockRecords];
  int32_t built = 0;
  while (built < count) {
    const int32_t wanted = std::min<int32_t>(kBlockRecords, count - built);
    const int32_t got = directory.readBlock(built + 1, std::span(block, size_t(wanted)));
    for (int32_t k = 0; k < got; ++k, ++built) {
      copyListLine(block[k], lineAt(list, size_t(built)));
      list.numbers[size_t(built)] = int16_t(built + 1);
    }
    if (got > 0) currentRecord = block[got - 1];
    // A file that shrank while being read ends the list where its records end.
    if (got < wanted) break;
  }
  list.lines.resize(size_t(built) * kListLineWidth);
  list.numbers.resize(size_t(built));
  list.count = int16_t(built);
}

void sortRecordList(RecordList& list) {
  // The order is worked out in the numbers themselves (entry i holds record i + 1 until
  // now), so no second array of the list's length is needed.
  auto* order = reinterpret_cast<uint16_t*>(list.numbers.data());
  sortLineOrder(list.lines.data(), list.count, kListLineWidth, order);
  applyOrder(list, order);
  for (int16_t& number : list.numbers) number = int16_t(number + 1);
}

MouseSample listWindowTurn(const RecordList& list, int16_t& choice, int16_t& firstShown,
                           int16_t& code, ListFind& find, int16_t attributeMap) {
  find.waitForInput();
  const MouseSample mouse = MouseSample::now();
  const int16_t normal = console::mapAttribute(31, attributeMap);
  const int16_t bar = console::mapAttribute(112, attributeMap);
  // barMenu writes the mouse place into these on a mouse return, so they are set afresh.
  int16_t topRow = 7, leftCol = 6;
  console::barMenu(items(list), choice, firstShown, list.count, code, normal, bar, 13, 1, 0,
                   topRow, leftCol);
  // The window waits in find.waitForInput next, so a moved choice is shown now.
  if (find.take(list, code, choice, firstShown))
    console::showBarMenu(items(list), choice, firstShown, list.count, normal, bar, 13, 1, 0, 7, 6);
  return mouse;
}

void listScrollArrows(console::KeyBar keys, const MouseSample& mouse) {
  const int16_t key = console::keyBarHit(keys, mouse);
  if (key != console::kKeyUp && key != console::kKeyDown) return;
  console::stuffKeys(console::keyBytes(key));
  console::waitTicks(2);
}

bool loadSortedList(Directory& directory, RecordList& list) {
  buildRecordList(directory, list);
  if (list.count == 0) {
    directory.close();
    showNoDirectory();
    return false;
  }
  sortRecordList(list);
  return true;
}

bool pressStillHeld() { return MouseSample::now().buttons != 0; }

void startListMouse(bool heldBefore) {
  console::mouseSetPosition(304, 96);
  if (!heldBefore) return;  // a press made since is the user's, on this window
  while (MouseSample::now().buttons != 0) {
  }
}

void showNoDirectory() {
  console::mouseHide();
  showBuiltInScreen(console::noDirectoryScreen);
  console::readKey();  // mouse buttons do not end this wait
  console::mouseShow();
}

}  // namespace corvalin
