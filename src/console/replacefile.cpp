#include "console/replacefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/vpc.h"
#include "platform/vpc_disk.h"

namespace console {

namespace {

namespace fs = std::filesystem;

bool fail(std::string& why) {
  why = fileFailureReason(errno);
  return false;
}

bool writeAll(int fd, const std::string& bytes) {
  return vpc::diskWrite(fd, bytes.data(), bytes.size()) >= 0;
}

bool writeDirectly(const std::string& path, const FileFiller& fill, std::string& why) {
  // Non-blocking, so a FIFO without a reader is refused instead of waiting forever.
  const int fd = vpc::diskOpen(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(why);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool ok = fill(fd);
  const int err = errno;
  vpc::diskClose(fd);
  errno = err;
  return ok || fail(why);
}

// Writable as it stands: renaming over a read-only file would replace it all the same.
bool writable(const std::string& path) {
  const int fd = vpc::diskOpen(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  vpc::diskClose(fd);
  return true;
}

// A scratch file of our own: created here and now, so a name planted beforehand (a
// symbolic link to someone else's file) is refused rather than written through.
int createScratch(const std::string& folder, const std::string& name, std::string& scratch) {
  if (name.empty()) {
    scratch = folder + "/" + kScratchPrefix + "XXXXXX";
    return ::mkstemp(scratch.data());
  }
  scratch = folder + "/" + name;
  // Readable too, as mkstemp's are: a filler may read back what it wrote.
  return vpc::diskOpen(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0600);
}

// Removes the scratch file on every way out but the rename, an unwinding error included.
struct ScratchGuard {
  const std::string& path;
  bool renamed = false;
  ~ScratchGuard() {
    if (!renamed) vpc::diskUnlink(path.c_str());
  }
};

void syncFolder(const std::string& folder) {
  const int dir = vpc::diskOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  vpc::diskSync(dir);
  vpc::diskClose(dir);
}

// A user's save's scratch file: ".corvalin-memo-" and the process id.
const std::string kUserScratch = std::string(kScratchPrefix) + "memo-";

std::string userScratchName(pid_t pid) { return kUserScratch + std::to_string(pid); }

// The scratch files of saves whose process has ended (or is this one, which saves one
// file at a time): a process killed between its scratch file and the rename left them.
void removeLeftoverScratch(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kUserScratch)) continue;
    const std::string digits(name.substr(kUserScratch.size()));
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = pid_t(std::stol(digits));
    if (pid != ::getpid() && (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Copies the file at path to fd. A file that is not there yet, or no regular file (a
// device, a FIFO: written to directly), has nothing to keep.
bool copyInto(int fd, const std::string& path) {
  const int from = vpc::diskOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (from < 0) return errno == ENOENT;
  struct stat st {};
  char buffer[65536];
  ssize_t got = ::fstat(from, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  while (got > 0 && (got = vpc::diskRead(from, buffer, sizeof buffer)) > 0)
    if (vpc::diskWrite(fd, buffer, size_t(got)) < 0) break;
  const int err = errno;
  vpc::diskClose(from);
  errno = err;
  return got == 0;
}

}  // namespace

std::string fileFailureReason(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return "the folder does not exist";
    case EACCES: case EPERM: return "permission denied";
    case ENOSPC: case EDQUOT: return "the disk is full";
    case EROFS: return "the disk is write-protected";
    case EISDIR: return "that is a folder";
    case ENXIO: return "nothing is reading from it";
    case ELOOP: return "too many links";
    case ENAMETOOLONG: return "the name is too long";
    case EFBIG: return "the file-size limit is reached";
    default: return std::strerror(err);
  }
}

bool replaceFile(const std::string& path, const FileFiller& fill, std::string& why,
                 const std::string& scratchName, const BeforeRename& beforeRename) {
  vpc::noteWork();
  const std::string target = followLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return fail(why);
  }
  if (exists && !S_ISREG(old.st_mode)) return writeDirectly(target, fill, why);
  if (exists && !writable(target)) return fail(why);

  const fs::path parent = fs::path(target).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  std::string scratch;
  const int fd = createScratch(folder, scratchName, scratch);
  if (fd < 0) {
    if (errno != EEXIST) return fail(why);
    why = scratchName + " is in the way";
    return false;
  }
  ScratchGuard guard{scratch};
  const mode_t mode = exists ? (old.st_mode & 07777) : 0600;
  bool ok = ::fchmod(fd, mode) == 0 && fill(fd) && vpc::diskSync(fd) == 0;
  int err = errno;
  if (vpc::diskClose(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && beforeRename && !beforeRename()) {
    ok = false;
    err = errno;
  }
  if (ok && vpc::diskRename(scratch.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    errno = err;
    return fail(why);
  }
  guard.renamed = true;
  // The folder entry must reach the disk too, or a crash could bring the old file back.
  syncFolder(folder);
  return true;
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& why) {
  return replaceFile(path, [&bytes](int fd) { return writeAll(fd, bytes); }, why);
}

bool saveUserFile(const std::string& path, const std::string& bytes, SaveMode mode,
                  std::string& why) {
  const fs::path parent = fs::path(followLinks(path)).parent_path();
  removeLeftoverScratch(parent.empty() ? "." : parent.string());
  return replaceFile(
      path,
      [&](int fd) { return (mode == SaveMode::Replace || copyInto(fd, path)) && writeAll(fd, bytes); },
      why, userScratchName(::getpid()));
}

std::string followLinks(const std::string& path) {
  fs::path p = path;
  std::error_code ec;
  for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p.string();
}

bool isMadeUpScratchName(const std::string& name) {
  const std::string_view prefix = kScratchPrefix;
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + ptrdiff_t(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace console
