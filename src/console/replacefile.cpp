#include "console/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/vpc.h"

namespace console {

namespace {

namespace fs = std::filesystem;

std::string reason(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return "the folder does not exist";
    case EACCES: case EPERM: return "permission denied";
    case ENOSPC: case EDQUOT: return "the disk is full";
    case EROFS: return "the disk is write-protected";
    case EISDIR: return "that is a folder";
    case ENXIO: return "nothing is reading from it";
    case ELOOP: return "too many links";
    case ENAMETOOLONG: return "the name is too long";
    default: return std::strerror(err);
  }
}

bool fail(std::string& why) {
  why = reason(errno);
  return false;
}

bool writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The file a name stands for once its links are followed; dangling links included.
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

bool writeDirectly(const std::string& path, const std::string& bytes, std::string& why) {
  // Non-blocking, so a FIFO without a reader is refused instead of waiting forever.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(why);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool ok = writeAll(fd, bytes);
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok || fail(why);
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& bytes, std::string& why) {
  vpc::noteWork();
  const std::string target = followLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return fail(why);
  }
  if (exists && !S_ISREG(old.st_mode)) return writeDirectly(target, bytes, why);

  const fs::path folder = fs::path(target).parent_path();
  std::string scratch = (folder.empty() ? fs::path(".") : folder).string() + "/.corvalin-XXXXXX";
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) return fail(why);
  const mode_t mode = exists ? (old.st_mode & 07777) : 0600;
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(scratch.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(scratch.c_str());
    errno = err;
    return fail(why);
  }
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace console
