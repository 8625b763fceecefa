// One copy of the program per data folder: two copies in one folder would each rebuild
// corv.dir from their own stale list and bring back what the other deleted.
#pragma once

#include <string>

#include "contacts/records.h"  // kFolderLockFile: it holds the process id of the copy that runs

namespace corvalin {

// The data folder held for one writer while the owner lives (and so, for the program,
// for the whole run): an exclusive lock on the folder itself, which needs no file that
// a read-only folder could refuse, and one on corv.lck where that file can be written.
// It moves but is not copied.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  friend bool claimDataFolder(FolderLock& lock, std::string& problem);
  void close();
  int folder_ = -1;  // the folder, opened to read
  int file_ = -1;    // corv.lck
};

// Takes the current folder for this process, then removes the scratch files of changes
// that were killed midway (delete.tmp, and the made-up names of the settings' store and
// the backup's second name). False when another process holds the folder, or no exclusive
// lock can be had: `problem` says so in one line, naming that process where it can be
// known.
bool claimDataFolder(FolderLock& lock, std::string& problem);

}  // namespace corvalin
