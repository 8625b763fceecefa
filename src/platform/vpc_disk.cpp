/*
 * Wraps the host's file calls so that each notes work and can be made to fail or stop short on
 * demand. Calls that change the disk pass through changing, which runs the beforeChange hook ahead
 * of the host call; diskOpen runs beforeOpen before that. Writes also draw on the byte budget
 * spaceLeft, asked through roomFor and charged through used. Hooks and budget live in the one
 * object behind diskFaults, so a setting holds for later calls until it is changed.
 */
#include "platform/vpc_disk.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/vpc.h"

namespace vpc {

DiskFaults& diskFaults() {
  static DiskFaults faults;
  return faults;
}

namespace {

const ResetHook resetFaults([] { diskFaults() = {}; });

// How much of `size` the disk still takes; errno is ENOSPC when that is nothing.
size_t roomFor(size_t size) {
  const int64_t left = diskFaults().spaceLeft;
  if (left < 0 || uint64_t(left) >= size) return size;
  if (left == 0) errno = ENOSPC;
  return size_t(left);
}

void changing(const char* call) {
  noteWork();
  if (diskFaults().beforeChange) diskFaults().beforeChange(call);
}

void onFileSizeSignal(int sig, siginfo_t* info, void*) {
  if (isFileSizeLimitSignal(sig, info)) return;
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered with the default action once the handler returns
}

void used(ssize_t written) {
  // A failed write's -1 would add a byte to the budget, and a negative budget means no limit, so
  // neither is charged.
  if (written > 0 && diskFaults().spaceLeft >= 0) diskFaults().spaceLeft -= written;
}

}  // namespace

void failWritesPastSizeLimit() {
  struct sigaction action {};
  action.sa_sigaction = onFileSizeSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGXFSZ, &action, nullptr);
}

bool isFileSizeLimitSignal(int sig, const siginfo_t* info) {
  return sig == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid();
}

int diskOpen(const char* path, int flags, mode_t mode) {
  noteWork();
  if (diskFaults().beforeOpen) diskFaults().beforeOpen(path);
  if (flags & (O_CREAT | O_TRUNC)) changing("open");
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int diskClose(int fd) {
  // EINTR is not retried here: Linux has already freed the descriptor, and a second close could
  // hit one opened since.
  noteWork();
  return ::close(fd);
}

ssize_t diskRead(int fd, void* out, size_t size, off_t offset) {
  noteWork();
  char* bytes = static_cast<char*>(out);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = offset < 0 ? ::read(fd, bytes + done, size - done)
                                 : ::pread(fd, bytes + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

ssize_t diskWrite(int fd, const void* data, size_t size, off_t offset) {
  changing("write");
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    // With spaceLeft 100 and 551 bytes to write, the first pass stores 100 and the second finds no
    // room and returns -1 with ENOSPC. The 100 bytes stay in the file, so cutting it back is up to
    // the caller.
    const size_t room = roomFor(size - done);
    if (room == 0) return -1;
    const ssize_t n = offset < 0 ? ::write(fd, bytes + done, room)
                                 : ::pwrite(fd, bytes + done, room, offset + off_t(done));
    used(n);
    if (n < 0 && errno == EINTR) continue;
    // A write of nothing sets no errno, and going round again could loop forever, so it ends as an
    // I/O error.
    if (n == 0) errno = EIO;
    if (n <= 0) return -1;
    done += size_t(n);
  }
  return ssize_t(done);
}

int diskSync(int fd) {
  changing("sync");
  return ::fsync(fd);
}

int diskDataSync(int fd) {
  changing("sync");
  return ::fdatasync(fd);
}

int diskTruncate(int fd, off_t size) {
  changing("truncate");
  return ::ftruncate(fd, size);
}

int diskRename(const char* from, const char* to) {
  changing("rename");
  return ::rename(from, to);
}

int diskExchange(const char* a, const char* b) {
  // Shares its name with diskRename, so a beforeChange hook cannot tell the two apart.
  changing("rename");
  if (diskFaults().simpleFileSystem) {
    errno = EINVAL;
    return -1;
  }
  if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0) return 0;
  // Not every file system (or kernel) can trade two names in one step.
  if (errno == ENOSYS || errno == EOPNOTSUPP) errno = EINVAL;
  return -1;
}

int diskLink(const char* from, const char* to) {
  changing("link");
  if (diskFaults().simpleFileSystem) {
    errno = EPERM;
    return -1;
  }
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int diskUnlink(const char* path) {
  changing("unlink");
  return ::unlink(path);
}

}  // namespace vpc
