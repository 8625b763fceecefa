// Main-menu item 3: mark contacts in the deletion window and rebuild corv.dir from the
// unmarked ones, renumbered from 1 in list order.
#include <cstdio>
#include <string>
#include <vector>

#include "app/listfind.h"
#include "app/recordlist.h"
#include "app/screens.h"
#include "app/state.h"
#include "contacts/directory.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"

namespace corvalin {
namespace {

constexpr char kMark = '\xFB';  // the check mark of code page 437

void toggleMark(char& mark) { mark = mark == ' ' ? kMark : ' '; }

// The unmarked records in list order: what the rebuilt directory holds, numbered from 1.
std::vector<int16_t> keptNumbers(const RecordList& list) {
  std::vector<int16_t> kept;
  for (int32_t v = 0; v < list.count; ++v)
    if (list.line(v)[0] == ' ') kept.push_back(list.numbers[size_t(v)]);
  return kept;
}

// corv.dir is replaced in one step by a complete, flushed new file, so it is never
// missing or partial; on failure nothing changes and row 25 says why.
bool rebuildDirectory(Directory& directory, const RecordList& list) {
  std::string why;
  if (directory.rewriteKeeping(keptNumbers(list), list.count, why)) return true;
  showBottomMessage(std::string("Nothing was deleted from ") + kDirectoryFile + ": " + why +
                    ". Press a key.");
  console::readKey();
  return false;
}

// The deletion window; true when the user asked for the marked lines to go.
bool markRecords(RecordList& list) {
  const bool held = pressStillHeld();
  showBuiltInScreen(console::deletionScreen);
  startListMouse(held);
  int16_t choice = 1, firstShown = 1, code = 0;
  ListFind find(false);  // the space bar marks
  for (;;) {
    const MouseSample mouse = listWindowTurn(list, choice, firstShown, code, find);
    if (code == ' ') toggleMark(list.mark(choice - 1));
    const int16_t place = console::keyBarHit(console::deletionScreenKeys(), mouse);
    if (code == console::kKeyF10 || place == console::kKeyF10) return false;
    if (place == ' ') {
      toggleMark(list.mark(choice - 1));
      console::waitTicks(5);
    }
    listScrollArrows(console::deletionScreenKeys(), mouse);
    if (code == console::kKeyEnter || place == console::kKeyEnter) return true;
  }
}

}  // namespace

void deleteRecords() {
  // Read only: the rebuild writes a new file, and refuses one the user may not write.
  Directory directory = Directory::open(Directory::Access::Read);
  RecordList list;
  if (!loadSortedList(directory, list)) {
    std::remove(kDeleteScratchFile);
    return;
  }
  if (!markRecords(list)) {
    directory.close();
    std::remove(kDeleteScratchFile);
    return;
  }
  if (rebuildDirectory(directory, list)) memoRequested = 0;
}

}  // namespace corvalin
