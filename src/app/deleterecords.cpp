// Main-menu item 3: mark contacts in the deletion window and rebuild corv.dir from the
// unmarked ones, renumbered from 1 in list order.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/listfind.h"
#include "app/recordlist.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/replacefile.h"
#include "console/timing.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

constexpr char kMark = '\xFB';  // the check mark of code page 437

void toggleMark(char& mark) { mark = mark == ' ' ? kMark : ' '; }

// Kept records go to the scratch file in blocks: one system call per record would
// dominate a large directory.
constexpr int kBlockRecords = 64;

// Writes the unmarked records in list order from the start of the scratch file; false
// (errno set) when a read or a write fails. `kept` gives how many were written.
bool writeKeptRecords(const RecordFile& directory, const RecordList& list, int fd,
                      int64_t& kept) {
  constexpr off_t kRecord = off_t(sizeof(ContactRecord));
  std::vector<ContactRecord> block;
  block.reserve(kBlockRecords);
  kept = 0;
  const auto flush = [&] {
    if (vpc::diskWrite(fd, block.data(), block.size() * sizeof(ContactRecord),
                       off_t(kept) * kRecord) < 0)
      return false;
    kept += int64_t(block.size());
    block.clear();
    return true;
  };
  for (int32_t v = 0; v < list.count; ++v) {
    if (list.line(v)[0] != ' ') continue;
    block.push_back(blankContact());
    const off_t at = off_t(list.numbers[size_t(v)] - 1) * kRecord;
    if (vpc::diskRead(directory.fd(), &block.back(), sizeof(ContactRecord), at) < 0) return false;
    if (block.size() == kBlockRecords && !flush()) return false;
  }
  return block.empty() || flush();
}

// Copies the bytes [from, to) of the directory to `at` on in the scratch file, the
// parts that hold data only: a huge sparse directory keeps its holes.
bool copyTail(int source, off_t from, off_t to, int fd, off_t at) {
  if (from >= to) return true;
  std::vector<char> buffer(1 << 20);
  for (off_t data = from; data < to;) {
    data = ::lseek(source, data, SEEK_DATA);
    if (data < 0) return errno == ENXIO;  // no data left: the rest is a hole
    if (data >= to) break;
    off_t hole = ::lseek(source, data, SEEK_HOLE);
    if (hole < 0) return false;
    for (hole = std::min(hole, to); data < hole;) {
      const size_t size = size_t(std::min<off_t>(hole - data, off_t(buffer.size())));
      const ssize_t got = vpc::diskRead(source, buffer.data(), size, data);
      if (got <= 0) return got == 0;  // the file shrank: what is left is copied
      if (vpc::diskWrite(fd, buffer.data(), size_t(got), at + (data - from)) < 0) return false;
      data += got;
    }
  }
  return true;
}

// The kept records, then every record past the 16-bit list limit: those are never
// listed, so they can be neither marked nor dropped and follow the kept ones unchanged.
// A trailing partial record is left out.
bool writeNewDirectory(const RecordFile& directory, const RecordList& list, int fd) {
  int64_t kept = 0;
  if (!writeKeptRecords(directory, list, fd, kept)) return false;
  const off_t record = off_t(sizeof(ContactRecord));
  const off_t from = off_t(list.count) * record;
  const off_t to = std::max<off_t>(from, off_t(storedRecordCount(directory)) * record);
  const off_t at = off_t(kept) * record;
  return copyTail(directory.fd(), from, to, fd, at) && ::ftruncate(fd, at + (to - from)) == 0;
}

// corv.dir is replaced in one step by a complete, flushed new file, written as
// delete.tmp, so it is never missing or partial; on failure nothing changes and row 25
// says why.
bool rebuildDirectory(RecordFile& directory, const RecordList& list) {
  std::string why;
  const bool done = console::replaceFile(
      kDirectoryFile, [&](int fd) { return writeNewDirectory(directory, list, fd); }, why,
      kDeleteScratchFile);
  closeRecordFile(directory);
  if (done) return true;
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
  RecordFile directory = openRecordFile(kDirectoryFile, kContactRecordLength, Access::Read);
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
  if (rebuildDirectory(directory, list)) memoRequested = 0;
}

}  // namespace corvalin
