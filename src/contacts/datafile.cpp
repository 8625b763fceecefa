#include "contacts/datafile.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/vpc_disk.h"

namespace corvalin {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

std::string dataFileProblem(const std::string& path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  return path + " is " + kindOf(st.st_mode) + ", not a file";
}

int openDataFile(const char* path, int flags, std::string& problem) {
  problem.clear();
  const int fd = vpc::diskOpen(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int err = errno;
    if (fd >= 0) vpc::diskClose(fd);
    // A folder, or a pipe no one reads, is refused by the open itself: say what stands
    // there all the same.
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) problem = dataFileProblem(path, st);
    errno = err;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = dataFileProblem(path, st);
    vpc::diskClose(fd);
    errno = EINVAL;
    return -1;
  }
  // A regular file's reads and writes never wait anyway; clearing the flag leaves the
  // descriptor as an ordinary open gives it.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

}  // namespace corvalin
