/*
 * Adds bytes at a file's tail and, when the write or flush fails, cuts it back to the length it
 * had, which appendWholeToFile takes from fstat before writing.
 */
#include "contacts/appendfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/replacefile.h"
#include "contacts/datafile.h"
#include "platform/host.h"
#include "platform/vpc_disk.h"

namespace corvalin {

bool appendWhole(int fd, off_t end, const void* data, size_t size, std::string& why) {
  if (vpc::diskWrite(fd, data, size, end) >= 0 && (end < 0 || vpc::diskDataSync(fd) == 0))
    return true;
  // Read before the cut back, whose calls may overwrite errno.
  why = console::fileFailureReason(errno);
  if (end >= 0 && vpc::diskTruncate(fd, end) == 0) vpc::diskDataSync(fd);
  return false;
}

bool appendWholeToFile(const char* path, std::string_view text, std::string& why) {
  const int fd = openDataFile(path, O_WRONLY | O_APPEND | O_CREAT, why);
  if (fd < 0) {
    // A reason already filled in by openDataFile says what stands there; errno is the fallback.
    if (why.empty()) why = console::fileFailureReason(errno);
    return false;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    why = console::fileFailureReason(errno);
    vpc::diskClose(fd);
    return false;
  }
  bool ok = appendWhole(fd, st.st_size, text.data(), text.size(), why);
  // A failed close also fails the append, but must not replace an earlier reason.
  if (vpc::diskClose(fd) != 0 && ok) {
    ok = false;
    why = console::fileFailureReason(errno);
  }
  return ok;
}

void createIfMissing(const char* path) {
  std::string problem;
  const int fd = openDataFile(path, O_RDONLY | O_CREAT, problem);
  if (fd < 0 && !problem.empty()) vpc::fatalExit(problem);
  // A failed open skips the close, so errno is still the open's.
  if (fd < 0 || vpc::diskClose(fd) != 0)
    vpc::fatalExit("Cannot open " + std::string(path) + ": " + std::strerror(errno));
}

}  // namespace corvalin
