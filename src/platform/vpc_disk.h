// The machine's disk: the file calls the system makes (open, read, write, commit and
// close, as DOS gave them, and the renames, links and removals that replace files) over
// the host's file system. Each counts as work for the idle
// rule of host.h, so no caller notes it by hand. Failures give -1 with errno set.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace vpc {

int diskOpen(const char* path, int flags, mode_t mode = 0);  // interrupted opens retried
int diskClose(int fd);
// Reads `size` bytes, going on after partial reads, so that a short count means the end
// of the file: at `offset`, or at the file position when `offset` is negative.
ssize_t diskRead(int fd, void* out, size_t size, off_t offset = -1);
// Writes all of `data`, retrying short writes: at `offset`, or at the file position (the
// end, for a file opened to append) when `offset` is negative.
ssize_t diskWrite(int fd, const void* data, size_t size, off_t offset = -1);
int diskSync(int fd);
// The file's data (and the size that reaches it) to the disk, as fdatasync.
int diskDataSync(int fd);
int diskTruncate(int fd, off_t size);
int diskRename(const char* from, const char* to);
// The two names trade their files in one step (both must exist); where the file system
// cannot do that, -1 with errno EINVAL.
int diskExchange(const char* a, const char* b);
// A second name `to` for the file `from` stands for, its links followed.
int diskLink(const char* from, const char* to);
int diskUnlink(const char* path);

// A write past the file-size limit (ulimit -f) fails with EFBIG, and so is refused as a
// full disk is, where the signal the kernel sends with it would end the program. SIGXFSZ
// sent by another process still ends the program, as the other ending signals do.
void failWritesPastSizeLimit();
// Whether `info` is that signal of the kernel's (it comes as if this process sent it):
// the handlers of the ending signals let it pass.
bool isFileSizeLimitSignal(int sig, const siginfo_t* info);

// What a test makes the disk do, as a failing disk or another process would (the
// headless host sets it; a new machine has none).
struct DiskFaults {
  // Runs just before each open, with the path: another process acting at that moment.
  std::function<void(const std::string& path)> beforeOpen;
  // Runs just before each call that changes a file or a folder (an open that may create,
  // a write, a flush, a truncation, a rename, a link, a removal), named so ("write"): a
  // test ends the process there, as a kill would at that moment.
  std::function<void(const char* call)> beforeChange;
  // A file system with neither hard links nor the trading of two names in one step (as
  // vfat and some network ones): a link fails with EPERM, a trade with EINVAL.
  bool simpleFileSystem = false;
  // Bytes that writes may still add; past them a write stores what fits and fails as on
  // a full disk. Negative: no limit.
  int64_t spaceLeft = -1;
};
DiskFaults& diskFaults();

}  // namespace vpc
