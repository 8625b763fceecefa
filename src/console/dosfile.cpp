#include "console/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/vpc.h"
#include "platform/vpc_disk.h"

namespace console {

namespace {

int16_t errorNumber = 0;
const vpc::ResetHook resetErrorNumber([] { errorNumber = 0; });

constexpr std::size_t kMaxNameLength = 64;
constexpr uint32_t kMaxImageBytes = 65535;
constexpr off_t kImageHeaderBytes = 7;
constexpr int kLastStandardHandle = 4;

// Numbers of the layer's own conditions.
constexpr int16_t kBadName = 64;
constexpr int16_t kBadHandle = 52;
constexpr int16_t kShortRead = 62;
constexpr int16_t kNoLineEnd = 83;  // also: a read of 0 bytes asked for
constexpr int16_t kLockViolation = 85;
constexpr int16_t kSharingViolation = 86;

// What a POSIX failure means in the layer's terms: either a DOS call's error code, a
// critical (device) error code, or one of the layer's own numbers. This is the one place
// where errno values are interpreted.
enum class Meaning { DosCode, Critical, Own };
struct ErrnoRow {
  int err;
  Meaning meaning;
  int16_t code;
};

const ErrnoRow kErrnoTable[] = {
    {ENOENT, Meaning::DosCode, 2},        // file not found
    {ENOTDIR, Meaning::DosCode, 3},       // path not found
    {ELOOP, Meaning::DosCode, 3},         // the path cannot be resolved
    {EMFILE, Meaning::DosCode, 4},        // too many open files
    {ENFILE, Meaning::DosCode, 4},
    {EACCES, Meaning::DosCode, 5},        // access denied
    {EPERM, Meaning::DosCode, 5},
    {EISDIR, Meaning::DosCode, 5},        // DOS refuses to open a directory this way
    {EBADF, Meaning::DosCode, 6},         // invalid handle
    {ENOMEM, Meaning::DosCode, 8},        // insufficient memory
    {ENODEV, Meaning::DosCode, 15},       // invalid drive
    {EXDEV, Meaning::DosCode, 17},        // not same device
    {ESPIPE, Meaning::DosCode, 25},       // seek error
    {EROFS, Meaning::Critical, 0},        // write-protected disk
    {ENXIO, Meaning::Critical, 2},        // drive not ready
    {ENOMEDIUM, Meaning::Critical, 2},
    {EMEDIUMTYPE, Meaning::Critical, 7},  // bad media type
    {ENOSPC, Meaning::Critical, 10},      // a full disk shows as a write fault
    {EDQUOT, Meaning::Critical, 10},
    {EIO, Meaning::Critical, 12},         // general failure
    {EBUSY, Meaning::Own, kSharingViolation},
    {ETXTBSY, Meaning::Own, kSharingViolation},
    {EAGAIN, Meaning::Own, kLockViolation},  // a lock held elsewhere
    {ENAMETOOLONG, Meaning::Own, kBadName},
};
constexpr int16_t kInvalidFunction = 1;  // DOS code for anything not in the table

void fail(int16_t number) { errorNumber = number; }
void failFromErrno(int err) { fail(errorNumberForErrno(err)); }

// ENOENT stands both for a missing file and for a missing folder on its path, which DOS
// tells apart (file not found, path not found): the folder part of the name decides.
bool folderMissing(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st {};
  return ::stat(name.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

void failForName(int err, const std::string& name) {
  if (err == ENOENT && folderMissing(name)) fail(errorNumberForDosCode(3));
  else failFromErrno(err);
}

// Every file operation starts with a clear error number.
void begin() { errorNumber = 0; }

// Empty and over-long names end an operation with error 64.
bool nameUsable(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string::npos) {
    fail(kBadName);
    return false;
  }
  return true;
}

// Reads up to count bytes, going on after partial reads, so that a short count means the
// end of the file. -1 on failure (error number set).
long readUpTo(int fd, void* destination, std::size_t count) {
  const ssize_t got = vpc::diskRead(fd, destination, count);
  if (got < 0) failFromErrno(errno);
  return static_cast<long>(got);
}

// The shared rule of the three fixed-count reads.
void readExactly(int16_t handle, void* destination, std::size_t count) {
  begin();
  if (count == 0) {
    fail(kNoLineEnd);
    return;
  }
  long got = readUpTo(handle, destination, count);
  if (got >= 0 && static_cast<std::size_t>(got) < count) fail(kShortRead);
}

int openForReading(const std::string& name) {
  // Non-blocking only for the open itself, so that a named pipe without a writer cannot
  // hold the program up; reads block as usual.
  int fd = vpc::diskOpen(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    failForName(errno, name);
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    int err = errno;
    vpc::diskClose(fd);
    failFromErrno(err);
    return -1;
  }
  // Handles 0-4 are the standard devices that fileClose refuses; a file must never get
  // one of them, or it could not be closed.
  if (fd <= kLastStandardHandle) {
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLastStandardHandle + 1);
    int err = errno;
    vpc::diskClose(fd);
    if (moved < 0) {
      failFromErrno(err);
      return -1;
    }
    fd = moved;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    vpc::diskClose(fd);
    failFromErrno(EISDIR);
    return -1;
  }
  return fd;
}

// The directory search of fileExists and fileSize: finds files, never directories.
// 1 found, 0 not there, -1 failed (error number set).
int searchFile(const std::string& name, struct stat& st) {
  if (::stat(name.c_str(), &st) != 0) {
    if (errno == ENOENT && !folderMissing(name)) return 0;
    failForName(errno, name);
    return -1;
  }
  return S_ISDIR(st.st_mode) ? 0 : 1;
}

bool forbiddenNameChar(unsigned char c) {
  return c < 0x21 || std::strchr("\"\\:[]*?|<>+=;,", c) != nullptr;
}

}  // namespace

int16_t errorNumberForDosCode(int16_t code) {
  switch (code) {
    case 2: case 18: return 53;
    case 3: return 76;
    case 4: return 78;
    case 5: case 16: return 75;
    case 6: return 52;
    case 15: return 77;
    case 17: return 74;
    case 19: return 64;
    case 20: return 58;
    case 21: return 61;
    case 22: return 67;
    case 23: return 62;
    case 24: return 80;
    case 25: return 81;
    case 26: return 82;
    case 27: return 83;
    case 28: return 84;
    case 29: return 73;
    case 30: return 85;
    case 31: return 86;
    case 32: return 87;
    default: return 127;  // 1, 7-14, 33 and above (and anything unknown)
  }
}

int16_t errorNumberForCriticalCode(int16_t critical) {
  switch (critical) {
    case 0: return 70;
    case 1: return 68;
    case 2: return 71;
    case 7: return 72;
    case 9: return 27;
    case 10: return 25;
    case 3: case 4: case 5: case 6: case 8: case 11: case 12: return 57;
    default: return 127;
  }
}

int16_t errorNumberForErrno(int err) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.err != err) continue;
    switch (row.meaning) {
      case Meaning::DosCode: return errorNumberForDosCode(row.code);
      case Meaning::Critical: return errorNumberForCriticalCode(row.code);
      case Meaning::Own: return row.code;
    }
  }
  return errorNumberForDosCode(kInvalidFunction);
}

int16_t fileExists(const std::string& name) {
  begin();
  if (!nameUsable(name)) return 0;
  struct stat st {};
  return searchFile(name, st) == 1 ? -1 : 0;
}

// The layer only reads, so the handle is opened for reading: asking for write access too
// would refuse data files installed read-only.
void fileOpen(const std::string& name, int16_t& handle) {
  begin();
  handle = -1;
  if (!nameUsable(name)) return;
  int fd = openForReading(name);
  if (fd < 0) return;
  if (fd > INT16_MAX) {
    vpc::diskClose(fd);
    fail(errorNumberForDosCode(4));
    return;
  }
  handle = static_cast<int16_t>(fd);
}

void fileClose(int16_t handle) {
  begin();
  // The standard handles (and the two DOS kept beside them) are never closed here.
  if (handle >= 0 && handle <= kLastStandardHandle) {
    fail(kBadHandle);
    return;
  }
  if (vpc::diskClose(handle) != 0 && errno != EINTR) failFromErrno(errno);
}

void fileSeek(int16_t handle, int32_t offset) {
  begin();
  if (handle == 0) {
    fail(kBadHandle);
    return;
  }
  if (::lseek(handle, offset, SEEK_SET) < 0) failFromErrno(errno);
}

void fileReadString(int16_t handle, std::string& text) {
  readExactly(handle, text.data(), text.size());
}

void fileReadInto(int16_t handle, void* variable, uint16_t count) {
  readExactly(handle, variable, count);
}

void fileReadFar(int16_t handle, void* buffer, uint16_t count) {
  readExactly(handle, buffer, count);
}

std::string fileReadLine(int16_t handle, std::string& buffer) {
  begin();
  if (buffer.empty()) {
    fail(kNoLineEnd);
    return {};
  }
  long got = readUpTo(handle, buffer.data(), buffer.size());
  if (got < 0) return {};
  if (got == 0) {
    fail(kShortRead);
    return {};
  }
  auto end = buffer.begin() + got;
  auto cr = std::find(buffer.begin(), end, '\r');
  std::string line(buffer.begin(), cr);
  if (cr != end) {
    // The next read starts two bytes after the CR, past the LF that follows it.
    off_t back = (cr - buffer.begin()) + 2 - got;
    if (::lseek(handle, back, SEEK_CUR) < 0) failFromErrno(errno);
  } else if (static_cast<std::size_t>(got) == buffer.size()) {
    fail(kNoLineEnd);  // the buffer filled up: the line may go on
  }
  if (!line.empty() && line.back() == '\x1a') line.pop_back();
  return line;
}

int32_t fileSize(const std::string& name) {
  begin();
  if (!nameUsable(name)) return -1;
  struct stat st {};
  int found = searchFile(name, st);
  if (found == 0) fail(errorNumberForDosCode(2));
  if (found != 1) return -1;
  return static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
}

void loadImageFile(const std::string& name, void* destination, uint32_t capacity) {
  begin();
  if (!nameUsable(name)) return;
  int fd = openForReading(name);
  if (fd < 0) return;
  if (::lseek(fd, kImageHeaderBytes, SEEK_SET) < 0) {
    failFromErrno(errno);
  } else {
    readUpTo(fd, destination, std::min(capacity, kMaxImageBytes));
  }
  // Closed on every path: a failed read must not leave the file open.
  vpc::diskClose(fd);
}

int16_t dosError() { return errorNumber != 0 ? -1 : 0; }
int16_t dosErrorCode() { return errorNumber; }
void setDosError(int16_t n) { errorNumber = n; }

int16_t dosVersion() {
  begin();
  return 500;
}

// The DOS path rules with '/' as the separator and no drive letters.
int16_t validFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name.back() == '/') return 0;
  if (name.find("//") != std::string::npos) return 0;
  for (unsigned char c : name) {
    if (forbiddenNameChar(c)) return 0;
  }
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) return -1;
  if (dot == 0 || name[dot - 1] == '/') return 0;
  if (name.find('.', dot + 1) != std::string::npos) return 0;
  if (name.find('/', dot + 1) != std::string::npos) return 0;
  return -1;
}

}  // namespace console
