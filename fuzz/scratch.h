// The scratch file through which a fuzz target hands its input to a file loader.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace fuzz {

// A path of this process's own, with `suffix` (an extension some loaders need).
inline std::string scratchPath(const std::string& target, const std::string& suffix = "") {
  return "/tmp/corvalin-fuzz-" + target + "-" + std::to_string(::getpid()) + suffix;
}

inline bool writeScratch(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok;
}

}  // namespace fuzz
