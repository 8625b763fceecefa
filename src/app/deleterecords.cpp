// Main-menu item 3: mark contacts in the deletion window and rebuild corv.dir from the
// unmarked ones, renumbered from 1 in list order.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/recordlist.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "platform/host.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

constexpr char kMark = '\xFB';  // the check mark of code page 437

void toggleMark(std::string& line) { line[0] = line[0] == ' ' ? kMark : ' '; }

void fatalFileError(const std::string& what) {
  vpc::fatalExit(what + ": " + std::strerror(errno));
}

// The directory's folder entry must reach the disk too, or a crash could bring the old
// corv.dir back after the rename.
void syncCurrentFolder() {
  const int fd = vpc::diskOpen(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  vpc::diskSync(fd);
  vpc::diskClose(fd);
}

// The kept records are written in full to delete.tmp and flushed before the rename puts
// them in place of corv.dir, so corv.dir is never missing or partial.
void rebuildDirectory(RecordFile& directory, const RecordList& list) {
  std::remove(kDeleteScratchFile);
  RecordFile scratch = openRecordFile(kDeleteScratchFile, kContactRecordLength);
  int32_t kept = 0;
  ContactRecord record;
  for (int16_t v = 0; v < list.count; ++v) {
    if (list.lines[size_t(v)][0] != ' ') continue;
    readContact(directory, list.numbers[size_t(v)], record);
    writeContact(scratch, ++kept, record);
  }
  // Records past the 16-bit limit are never listed, so they can be neither marked nor
  // dropped; they follow the kept ones unchanged.
  for (int32_t n = list.count + 1, stored = storedRecordCount(directory); n <= stored; ++n) {
    readRecord(directory, n, &record);
    writeContact(scratch, ++kept, record);
  }
  syncRecordFile(scratch);
  closeRecordFile(scratch);
  closeRecordFile(directory);
  if (std::rename(kDeleteScratchFile, kDirectoryFile) != 0)
    fatalFileError(std::string("cannot replace ") + kDirectoryFile);
  syncCurrentFolder();
}

// The deletion window; true when the user asked for the marked lines to go.
bool markRecords(RecordList& list) {
  showBuiltInScreen(console::deletionScreen);
  console::mouseSetPosition(304, 96);
  int16_t choice = 1, firstShown = 1, code = 0;
  for (;;) {
    const MouseSample mouse = listWindowTurn(list, choice, firstShown, code);
    if (code == ' ') toggleMark(list.lines[size_t(choice - 1)]);
    const int16_t place = console::keyBarHit(console::deletionKeys(), mouse);
    if (code == console::kKeyF10 || place == console::kKeyF10) return false;
    if (place == ' ') {
      toggleMark(list.lines[size_t(choice - 1)]);
      console::waitTicks(5);
    }
    listScrollArrows(console::deletionKeys(), mouse);
    if (code == console::kKeyEnter || place == console::kKeyEnter) return true;
  }
}

}  // namespace

void deleteRecords() {
  RecordFile directory = openRecordFile(kDirectoryFile, kContactRecordLength);
  RecordList list;
  if (!loadSortedList(directory, list)) {
    std::remove(kDeleteScratchFile);
    return;
  }
  if (!markRecords(list)) {
    closeRecordFile(directory);
    std::remove(kDeleteScratchFile);
    return;
  }
  rebuildDirectory(directory, list);
  memoRequested = 0;
}

}  // namespace corvalin
