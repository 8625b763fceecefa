/*
 * Wraps the POSIX file calls for the machine. Each call notes work first, and reads and writes
 * loop until the whole size is moved, the file ends or an error comes. Writes also draw on a space
 * budget that tests can set: roomFor limits each chunk beforehand and used charges it afterwards.
 */
#include "platform/vpc_disk.h"

#include <cerrno>
#include <fcntl.h>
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
  // With 100 bytes left, a 300-byte write stores 100, then gets 0 on the next round and fails.
  const int64_t left = diskFaults().spaceLeft;
  if (left < 0 || uint64_t(left) >= size) return size;
  if (left == 0) errno = ENOSPC;
  return size_t(left);
}

void used(ssize_t written) {
  if (written > 0 && diskFaults().spaceLeft >= 0) diskFaults().spaceLeft -= written;
}

}  // namespace

int diskOpen(const char* path, int flags, mode_t mode) {
  noteWork();
  if (diskFaults().beforeOpen) diskFaults().beforeOpen(path);
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int diskClose(int fd) {
  noteWork();
  // Not retried when interrupted, unlike open: the descriptor may already be released and reused.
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
  noteWork();
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const size_t room = roomFor(size - done);
    if (room == 0) return -1;
    const ssize_t n = offset < 0 ? ::write(fd, bytes + done, room)
                                 : ::pwrite(fd, bytes + done, room, offset + off_t(done));
    used(n);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so one is supplied for the caller.
    if (n == 0) errno = EIO;
    if (n <= 0) return -1;
    done += size_t(n);
  }
  return ssize_t(done);
}

int diskSync(int fd) {
  noteWork();
  return ::fsync(fd);
}

int diskDataSync(int fd) {
  noteWork();
  return ::fdatasync(fd);
}

}  // namespace vpc
