#include "contacts/folderlock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "contacts/records.h"
#include "console/replacefile.h"

namespace corvalin {

namespace {

std::string folderName() {
  std::error_code ec;
  const std::string name = std::filesystem::current_path(ec).string();
  return ec ? "." : name;
}

// " (process N)" from the lock file the holder wrote, or nothing when it says no number.
std::string holderText(int fd) {
  char text[24] = {};
  if (::pread(fd, text, sizeof text - 1, 0) <= 0) return {};
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 ? " (process " + std::to_string(pid) + ")" : "";
}

// A folder or lock file the user may not write: a shared lock still keeps a copy that
// can write out, and is kept out by it.
int openLockFile(short& type) {
  type = F_WRLCK;
  const int fd = ::open(kFolderLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  type = F_RDLCK;
  return ::open(kFolderLockFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// Names this process for a second copy; the lock holds even when that write fails.
bool nameHolder(int fd) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
}

}  // namespace

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool claimDataFolder(FolderLock& lock, std::string& problem) {
  short type = F_WRLCK;
  const int fd = openLockFile(type);
  // Nothing can be written in a read-only folder without a lock file, so nothing can be
  // lost there either.
  if (fd < 0 && errno == ENOENT && type == F_RDLCK) return true;
  if (fd < 0) {
    problem = "cannot lock the data folder " + folderName() + ": " +
              console::fileFailureReason(errno);
    return false;
  }
  // Locks of the open file itself, not of the process, so a second lock in the same
  // process (as in a test) meets the first.
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const int err = errno;
    problem = err == EAGAIN || err == EACCES
                  ? "the data folder " + folderName() + " is in use by another copy of the program" +
                        holderText(fd)
                  : "cannot lock the data folder " + folderName() + ": " +
                        console::fileFailureReason(err);
    ::close(fd);
    return false;
  }
  if (type == F_WRLCK) nameHolder(fd);
  lock = FolderLock();
  lock.fd_ = fd;
  ::unlink(kDeleteScratchFile);
  return true;
}

}  // namespace corvalin
