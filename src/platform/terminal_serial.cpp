#include "platform/terminal_serial.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal_signals.h"
#include "platform/vpc_disk.h"
#include "platform/vpc.h"

namespace vpc {

namespace {

constexpr int kSendTimeoutMs = 3000;

// ---- Lock files removed on every way out ----------------------------------------------
// Kept in fixed arrays so a signal handler can reach them without allocating.

constexpr int kMaxHeld = 2;
constexpr size_t kPathMax = 4096;
char heldLocks[kMaxHeld][kPathMax];

const std::span<const int> kFatalSignals = endSignals();
struct sigaction previousActions[kMaxEndSignals];
bool handlersInstalled = false;

void removeHeldLocks() {
  for (auto& path : heldLocks) {
    if (path[0] != '\0') ::unlink(path);
    path[0] = '\0';
  }
}

// Removes the locks, then hands the signal to whoever handled it before (the terminal
// host restores the terminal and re-raises), or to the default action.
void onFatalSignal(int sig, siginfo_t* info, void* context) {
  if (isFileSizeLimitSignal(sig, info)) return;  // the write fails, and says so
  removeHeldLocks();
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] != sig) continue;
    const struct sigaction& old = previousActions[i];
    ::sigaction(sig, &old, nullptr);
    if (old.sa_flags & SA_SIGINFO) {
      if (old.sa_sigaction) old.sa_sigaction(sig, info, context);
    } else if (old.sa_handler == SIG_DFL) {
      ::raise(sig);  // delivered with the default action once this handler returns
    } else if (old.sa_handler != SIG_IGN) {
      old.sa_handler(sig);
    }
  }
}

void installSignalCleanup() {
  static bool atexitRegistered = false;
  if (!atexitRegistered) atexitRegistered = std::atexit(removeHeldLocks) == 0;
  if (handlersInstalled) return;
  struct sigaction action{};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
  handlersInstalled = true;
}

// Puts back the handlers found at install time, unless someone replaced ours since.
void removeSignalCleanup() {
  if (!handlersInstalled) return;
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    struct sigaction current{};
    ::sigaction(kFatalSignals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onFatalSignal)
      ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
  }
  handlersInstalled = false;
}

bool holdLock(const std::string& path) {
  if (path.size() >= kPathMax) return false;
  for (auto& slot : heldLocks) {
    if (slot[0] != '\0') continue;
    std::memcpy(slot, path.c_str(), path.size() + 1);
    installSignalCleanup();
    return true;
  }
  return false;
}

bool isHeld(const std::string& path) {
  for (const auto& slot : heldLocks)
    if (path == slot) return true;
  return false;
}

void releaseLock(const std::string& path) {
  bool anyHeld = false;
  for (auto& slot : heldLocks) {
    if (path == slot) slot[0] = '\0';
    anyHeld = anyHeld || slot[0] != '\0';
  }
  if (!anyHeld) removeSignalCleanup();
}

// ---- Messages --------------------------------------------------------------------------

std::string portName(int com) { return "COM" + std::to_string(com); }

// The call screen shows the message on one row after a blank: a long device path gives
// way (its start elided) so that the reason stays readable.
constexpr size_t kMessageWidth = 79;

std::string describe(const SerialPort& port, const std::string& reason) {
  const std::string head = portName(port.com) + " (";
  const std::string tail = "): " + reason;
  std::string device = port.device;
  const size_t room = kMessageWidth > head.size() + tail.size()
                          ? kMessageWidth - head.size() - tail.size()
                          : 0;
  if (device.size() > room) {
    const size_t keep = room > 3 ? room - 3 : 0;
    device = "..." + device.substr(device.size() - keep);
  }
  return head + device + tail;
}

// Why the lock file could not be made, naming the folder (the file name adds nothing).
std::string lockFailureReason(int err, const std::string& folder) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "no lock folder " + folder;
    case EACCES:
    case EPERM:
    case EROFS:
      return "cannot write in the lock folder " + folder;
    default:
      return "cannot lock in " + folder + ": " + std::strerror(err);
  }
}

std::string openFailureReason(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "no such device";
    case EACCES:
    case EPERM:
      return "permission denied (join the dialout group)";
    case EBUSY:
      return "device busy";
    default:
      return std::strerror(err);
  }
}

// ---- The UUCP lock file ---------------------------------------------------------------

std::string basenameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pid written in a lock file (ASCII, as the usual tools write it); 0 when the file is
// empty or holds no number, -1 when it cannot be read at all.
long lockOwner(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  char text[32] = {};
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n < 0) return -1;
  return std::strtol(text, nullptr, 10);
}

// A lock without a pid may be one another process has just created and not yet written,
// so it only counts as stale once it has stood empty for a while.
bool emptyLockIsOld(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  return ::time(nullptr) - st.st_mtime > 5;
}

bool processAlive(long pid) {
  return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool createLockFile(SerialPort& port, std::string& message) {
  const std::string path = serialLockDirectory() + "/LCK.." + basenameOf(port.device);
  // Two tries: the second after a stale lock (its process gone) has been removed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      char text[16];
      int len = std::snprintf(text, sizeof text, "%10ld\n", long(::getpid()));
      bool written = ::write(fd, text, size_t(len)) == len;
      if (::close(fd) != 0) written = false;
      if (!written || !holdLock(path)) {
        ::unlink(path.c_str());
        message = describe(port, "cannot write its lock file in " + serialLockDirectory());
        return false;
      }
      port.lockPath = path;
      return true;
    }
    if (errno != EEXIST) {
      message = describe(port, lockFailureReason(errno, serialLockDirectory()));
      return false;
    }
    const long owner = lockOwner(path);
    if (owner < 0 || (owner == 0 && !emptyLockIsOld(path))) {
      message = describe(port, "in use, its lock file cannot be read");
      return false;
    }
    // Our own pid in a lock we do not hold is a leftover of an earlier process.
    const bool ours = owner == ::getpid();
    if ((ours && isHeld(path)) || (!ours && processAlive(owner))) {
      message = describe(port, "in use, locked by process " + std::to_string(owner));
      return false;
    }
    ::unlink(path.c_str());
  }
  message = describe(port, "in use, its lock file keeps coming back");
  return false;
}

void removeLockFile(SerialPort& port) {
  if (port.lockPath.empty()) return;
  // Only our own lock: a lock another process made after ours went stale is theirs.
  if (lockOwner(port.lockPath) == ::getpid()) ::unlink(port.lockPath.c_str());
  releaseLock(port.lockPath);
  port.lockPath.clear();
}

// ---- Line settings ----------------------------------------------------------------------

bool setLine(int fd) {
  struct termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, B1200) != 0 || ::cfsetospeed(&tio, B1200) != 0) return false;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Raises DTR and RTS for the modem; a pseudo-terminal refuses these, which is no error.
void raiseModemLines(int fd) {
  int bits = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd, TIOCMBIS, &bits);
}

}  // namespace

std::string serialDevicePath(int com) {
  const char* name = com == 2 ? "CORVALIN_COM2" : "CORVALIN_COM1";
  const char* value = std::getenv(name);
  if (value && *value) return value;
  return com == 2 ? "/dev/ttyS1" : "/dev/ttyS0";
}

std::string serialLockDirectory() {
  const char* value = std::getenv("CORVALIN_LOCK_DIR");
  return value && *value ? value : "/var/lock";
}

bool openSerialPort(int com, SerialPort& port, std::string& message) {
  closeSerialPort(port);
  port.com = com;
  port.device = serialDevicePath(com);
  if (!createLockFile(port, message)) return false;

  auto fail = [&](const std::string& reason) {
    if (port.fd >= 0) ::close(port.fd);
    port.fd = -1;
    removeLockFile(port);
    message = describe(port, reason);
    return false;
  };
  port.fd = ::open(port.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (port.fd < 0) return fail(openFailureReason(errno));
  if (!::isatty(port.fd)) return fail("not a serial device");
  if (::flock(port.fd, LOCK_EX | LOCK_NB) != 0)
    return fail(errno == EWOULDBLOCK ? "in use by another program" : std::strerror(errno));
  // Non-blocking only for the open itself (it must not wait for carrier).
  int flags = ::fcntl(port.fd, F_GETFL);
  if (flags < 0 || ::fcntl(port.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return fail(std::strerror(errno));
  if (!setLine(port.fd)) return fail("cannot set 1200 baud 8N1: " + std::string(std::strerror(errno)));
  raiseModemLines(port.fd);
  return true;
}

bool sendSerialLine(SerialPort& port, const std::string& text, std::string& message) {
  if (port.fd < 0) {
    message = describe(port, "not open");
    return false;
  }
  const std::string line = text + "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    // Waits for room with a time-out, so a port that takes nothing cannot hang the screen.
    struct pollfd p{port.fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, kSendTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      message = describe(port, "does not accept data");
      return false;
    }
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      message = describe(port, "does not accept data (line hung up)");
      return false;
    }
    ssize_t n = ::write(port.fd, line.data() + done, line.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      message = describe(port, "does not accept data: " + std::string(std::strerror(errno)));
      return false;
    }
    done += size_t(n);
  }
  return true;
}

void closeSerialPort(SerialPort& port) {
  if (port.fd >= 0) {
    ::close(port.fd);  // also drops the flock; HUPCL drops DTR
    port.fd = -1;
  }
  removeLockFile(port);
}

namespace {

class TerminalSerialDevice : public SerialDevice {
 public:
  ~TerminalSerialDevice() override { closeSerialPort(port); }
  bool sendLine(const std::string& text, std::string& message) override {
    return sendSerialLine(port, text, message);
  }
  SerialPort port;
};

}  // namespace

std::unique_ptr<SerialDevice> openTerminalSerial(int com, std::string& message) {
  auto device = std::make_unique<TerminalSerialDevice>();
  if (!openSerialPort(com, device->port, message)) return nullptr;
  return device;
}

}  // namespace vpc
