#include "contacts/folderlock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "contacts/datafile.h"
#include "contacts/records.h"
#include "console/replacefile.h"
#include "console/text.h"
#include "platform/vpc_disk.h"

namespace corvalin {

namespace {

std::string folderName() {
  std::error_code ec;
  const std::string name = std::filesystem::current_path(ec).string();
  return ec ? "." : console::printableText(name);
}

// The process holding the lock on the current folder, from the kernel's list of locks:
// it knows the holder even where corv.lck could not be written. 0 when none is listed.
long folderLockHolder() {
  struct stat folder {};
  if (::stat(".", &folder) != 0) return 0;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10956276 0 EOF"; a waiter's line has "->".
    char kind[16] = {};
    long pid = 0;
    unsigned devMajor = 0, devMinor = 0;
    unsigned long long inode = 0;
    const int read = std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid,
                                 &devMajor, &devMinor, &inode);
    if (read == 5 && std::strcmp(kind, "FLOCK") == 0 && pid > 0 &&
        devMajor == major(folder.st_dev) && devMinor == minor(folder.st_dev) &&
        inode == folder.st_ino)
      return pid;
  }
  return 0;
}

// The process id the holder wrote into corv.lck; 0 when it says no number.
long lockFileHolder() {
  std::string ignored;
  const int fd = openDataFile(kFolderLockFile, O_RDONLY | O_NOFOLLOW, ignored);
  if (fd < 0) return 0;
  char text[24] = {};
  const ssize_t got = vpc::diskRead(fd, text, sizeof text - 1, 0);
  vpc::diskClose(fd);
  const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
  return std::max(pid, 0L);
}

bool inUse(std::string& problem) {
  long pid = folderLockHolder();
  if (pid == 0) pid = lockFileHolder();
  problem = "the data folder " + folderName() + " is in use by another copy of the program";
  if (pid > 0) problem += " (process " + std::to_string(pid) + ")";
  return false;
}

// Names this process for a second copy; the lock holds even when that write fails.
bool nameHolder(int fd) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
}

// Under the lock these are this process's own: no other copy writes here.
void removeLeftScratchFiles() {
  ::unlink(kDeleteScratchFile);
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    struct stat st {};
    if (console::isMadeUpScratchName(entry->d_name) &&
        ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

}  // namespace

FolderLock::FolderLock(FolderLock&& other) noexcept : folder_(other.folder_), file_(other.file_) {
  other.folder_ = other.file_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    close();
    folder_ = other.folder_;
    file_ = other.file_;
    other.folder_ = other.file_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() { close(); }

void FolderLock::close() {
  for (int* fd : {&folder_, &file_})
    if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

bool claimDataFolder(FolderLock& lock, std::string& problem) {
  FolderLock held;
  bool locked = false;
  // The folder itself: a lock that needs no new file, so it holds in a read-only folder
  // too. Locks of the open file, not of the process, so a second claim in the same
  // process (as in a test) meets the first.
  std::string folderProblem;
  held.folder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (held.folder_ < 0) folderProblem = console::fileFailureReason(errno);
  else if (::flock(held.folder_, LOCK_EX | LOCK_NB) == 0) locked = true;
  else if (errno == EWOULDBLOCK) return inUse(problem);
  else folderProblem = console::fileFailureReason(errno);
  // corv.lck, where it can be written: it names this process, and its lock also keeps
  // out a copy that could not lock the folder (one that may not read it).
  std::string fileProblem;
  held.file_ = openDataFile(kFolderLockFile, O_RDWR | O_CREAT | O_NOFOLLOW, fileProblem);
  if (held.file_ < 0 && fileProblem.empty()) {
    fileProblem = "cannot open " + std::string(kFolderLockFile) + ": " +
                  console::fileFailureReason(errno);
  } else if (held.file_ >= 0) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(held.file_, F_OFD_SETLK, &range) == 0) {
      locked = true;
      nameHolder(held.file_);
    } else if (errno == EAGAIN || errno == EACCES) {
      held.close();  // so the kernel's list names the holder, not this claim
      return inUse(problem);
    } else {
      fileProblem = "cannot lock " + std::string(kFolderLockFile) + ": " +
                    console::fileFailureReason(errno);
      ::close(std::exchange(held.file_, -1));
    }
  }
  // Without either lock a second copy could write beside this one: refuse rather than
  // run unguarded.
  if (!locked) {
    problem = "cannot lock the data folder " + folderName() + ": " + folderProblem + ", and " +
              fileProblem;
    return false;
  }
  lock = std::move(held);
  removeLeftScratchFiles();
  return true;
}

}  // namespace corvalin
