#include "app/recordlist.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "app/listfind.h"
#include "app/recordtext.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"
#include "platform/host.h"

namespace corvalin {
namespace {

// Records are read in blocks: one system call per record would dominate a large list.
constexpr int kBlockRecords = 64;

}  // namespace

void buildRecordList(const RecordFile& directory, RecordList& list) {
  const int32_t count = recordCount(directory);
  list.lines.clear();
  list.numbers.clear();
  list.lines.reserve(size_t(count));
  list.numbers.reserve(size_t(count));
  ContactRecord block[kBlockRecords];
  for (int32_t first = 1; first <= count; first += kBlockRecords) {
    const int got = readContacts(directory, first, std::min<int32_t>(kBlockRecords, count - first + 1), block);
    for (int k = 0; k < got; ++k) {
      list.lines.push_back(listLine(block[k]));
      list.numbers.push_back(int16_t(first + k));
    }
    if (got > 0) currentRecord = block[got - 1];
    // A file that shrank while being read ends the list where its records end.
    if (got < std::min<int32_t>(kBlockRecords, count - first + 1)) break;
  }
  list.count = int16_t(list.lines.size());
}

void sortRecordList(RecordList& list) {
  std::vector<int32_t> order(list.lines.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const std::string& x = list.lines[size_t(a)];
    const std::string& y = list.lines[size_t(b)];
    const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    return c < 0 || (c == 0 && x.size() < y.size());
  });
  std::vector<std::string> lines;
  std::vector<int16_t> numbers;
  lines.reserve(order.size());
  numbers.reserve(order.size());
  for (int32_t k : order) {
    lines.push_back(std::move(list.lines[size_t(k)]));
    numbers.push_back(list.numbers[size_t(k)]);
  }
  list.lines = std::move(lines);
  list.numbers = std::move(numbers);
}

MouseSample listWindowTurn(const RecordList& list, int16_t& choice, int16_t& firstShown,
                           int16_t& code, ListFind& find, int16_t attributeMap) {
  find.waitForInput();
  const MouseSample mouse = MouseSample::now();
  const int16_t normal = console::mapAttribute(31, attributeMap);
  const int16_t bar = console::mapAttribute(112, attributeMap);
  // barMenu writes the mouse place into these on a mouse return, so they are set afresh.
  int16_t topRow = 7, leftCol = 6;
  console::barMenu(list.lines.data(), choice, firstShown, list.count, code, normal, bar, 13, 1,
                   0, topRow, leftCol);
  // The window waits in find.waitForInput next, so a moved choice is shown now.
  if (find.take(list, code, choice, firstShown))
    console::showBarMenu(list.lines.data(), choice, firstShown, list.count, normal, bar, 13, 1, 0,
                         7, 6);
  return mouse;
}

void listScrollArrows(console::KeyBar keys, const MouseSample& mouse) {
  const int16_t key = console::keyBarHit(keys, mouse);
  if (key != console::kKeyUp && key != console::kKeyDown) return;
  console::stuffKeys(console::keyBytes(key));
  console::waitTicks(2);
}

bool loadSortedList(RecordFile& directory, RecordList& list) {
  buildRecordList(directory, list);
  if (list.count == 0) {
    closeRecordFile(directory);
    showNoDirectory();
    return false;
  }
  sortRecordList(list);
  return true;
}

void showNoDirectory() {
  console::mouseHide();
  showBuiltInScreen(console::noDirectoryScreen);
  console::readKey();  // mouse buttons do not end this wait
  console::mouseShow();
}

}  // namespace corvalin
