/*
 * Reads and replaces the settings record. Reading at startup ends the program on failure, while
 * storing reports the reason to its caller. storeConfig first takes in the old file through
 * readOldFile, so that the bytes behind the record survive the replacement.
 */
#include "contacts/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "console/replacefile.h"
#include "contacts/datafile.h"
#include "platform/host.h"
#include "platform/vpc_disk.h"

namespace corvalin {

namespace {

[[noreturn]] void fileFailure(const std::string& what) {
  vpc::fatalExit("Cannot " + what + " " + kConfigFile + ": " + std::strerror(errno));
}

// The bytes of corv.cfg as it stands (none when it is missing). A corv.cfg that is no
// regular file (a device would take the settings and keep nothing) is refused.
bool readOldFile(std::string& bytes, std::string& why) {
  const int fd = openDataFile(kConfigFile, O_RDONLY, why);
  // A missing file is a success with no bytes, so the first store can create it. An empty `why`
  // means the reason is still in errno.
  if (fd < 0 && why.empty() && errno == ENOENT) return true;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (why.empty()) why = std::strerror(errno);
    if (fd >= 0) vpc::diskClose(fd);
    return false;
  }
  bytes.resize(size_t(st.st_size));
  const ssize_t got = vpc::diskRead(fd, bytes.data(), bytes.size(), 0);
  // Saved because diskClose may change errno.
  const int err = errno;
  vpc::diskClose(fd);
  if (got < 0) {
    why = std::strerror(err);
    return false;
  }
  bytes.resize(size_t(got));
  return true;
}

}  // namespace

ConfigRecord readConfig() {
  std::string problem;
  const int fd = openDataFile(kConfigFile, O_RDONLY | O_CREAT, problem);
  if (fd < 0 && !problem.empty()) vpc::fatalExit("cannot read the settings: " + problem);
  if (fd < 0) fileFailure("open");
  ConfigRecord config;
  const ssize_t got = vpc::diskRead(fd, &config, sizeof config, 0);
  if (got < 0) fileFailure("read");
  // A partly read record is dropped whole, so old bytes never mix with unset ones.
  if (size_t(got) != sizeof config) config = blankConfig();
  if (vpc::diskClose(fd) != 0) fileFailure("close");
  return config;
}

bool storeConfig(const ConfigRecord& config, std::string& why) {
  std::string old;
  if (!readOldFile(old, why)) return false;
  std::string bytes(reinterpret_cast<const char*>(&config), sizeof config);
  // From an old file of 60 bytes, the last 5 follow the new 55.
  if (old.size() > sizeof config) bytes += old.substr(sizeof config);
  return console::replaceFile(kConfigFile, bytes, why);
}

}  // namespace corvalin
