// One copy of the program per data folder: two copies in one folder would each rebuild
// corv.dir from their own stale list and bring back what the other deleted.
#pragma once

#include <string>

#include "contacts/records.h"  // kFolderLockFile: it holds the process id of the copy that runs

namespace corvalin {

// An advisory lock on the current folder's lock file, held while the owner lives (and
// so, for the program, for the whole run); it moves but is not copied.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  friend bool claimDataFolder(FolderLock& lock, std::string& problem);
  int fd_ = -1;
};

// Takes the current folder for this process, then removes the scratch file of a deletion
// that was killed midway. False when another process holds the folder, or it cannot be
// locked: `problem` says so in one line, naming that process.
bool claimDataFolder(FolderLock& lock, std::string& problem);

}  // namespace corvalin
