#include "platform/terminal_printers.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern char** environ;

namespace vpc {
namespace {

constexpr uint8_t kReady = kPrnNotBusy | kPrnSelected;
constexpr uint8_t kNotReady = kPrnTimeout | kPrnIoError;
constexpr uint8_t kBusy = kPrnTimeout;

// A printer that takes no data for this long refuses the character, so the program can
// stop, say why and answer F10 at once instead of hanging on a stuck command.
constexpr int kStallMillis = 100;
// A command that cannot run (not found, a shell error) ends at once: the first use waits
// this long to see it end, so it gives "not ready" rather than swallowing the printout.
constexpr int kStartMillis = 50;

uint64_t monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

enum class Put { Written, Stalled, Failed };

// One character to a non-blocking descriptor, waiting a little while it is full.
Put putByte(int fd, uint8_t ch) {
  for (bool waited = false;;) {
    const ssize_t w = ::write(fd, &ch, 1);
    if (w == 1) return Put::Written;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN && !waited) {
      waited = true;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, kStallMillis);
      continue;
    }
    return w < 0 && errno == EAGAIN ? Put::Stalled : Put::Failed;
  }
}

std::string withReason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// A file or a device. O_NONBLOCK keeps a device or a FIFO without reader from hanging
// the program; it does nothing to a plain file.
class FilePrinter final : public PrinterDevice {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  uint8_t print(uint8_t ch) override {
    noteWork();
    if (!open()) return kNotReady;
    switch (putByte(fd_, ch)) {
      case Put::Written:
        fault_.clear();
        return last_ = kReady;
      case Put::Stalled:
        fault_ = path_ + " not taking data";
        return last_ = kBusy;
      case Put::Failed:
        fault_ = withReason("cannot write " + path_, errno);
        ::close(fd_);
        fd_ = -1;
        return last_ = kNotReady;
    }
    return kNotReady;
  }

  uint8_t status() override { return open() ? last_ : kNotReady; }
  std::string fault() override { return fault_; }

 private:
  bool open() {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
      if (fd_ < 0) fault_ = withReason("cannot open " + path_, errno);
      last_ = kReady;
    }
    return fd_ >= 0;
  }

  std::string path_;
  int fd_ = -1;
  uint8_t last_ = kReady;
  std::string fault_;
};

// How a printer command ended, for the screen.
std::string endText(int status) {
  if (WIFSIGNALED(status)) return "printer command ended by signal " + std::to_string(WTERMSIG(status));
  const int code = WEXITSTATUS(status);
  if (code == 127) return "printer command not found (exit status 127)";
  return std::string("printer command ") + (code ? "failed" : "ended") + " with exit status " +
         std::to_string(code);
}

// A command fed through a pipe. Its output goes to /dev/null so it cannot scribble on
// the screen; a command that has gone away refuses the character (EPIPE), and how it
// ended is the fault.
class PipePrinter final : public PrinterDevice {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override { close(); }

  uint8_t print(uint8_t ch) override {
    noteWork();
    if (!open()) return kNotReady;
    switch (putByte(fd_, ch)) {
      case Put::Written:
        stalled_ = false;
        return kReady;
      case Put::Stalled:
        stalled_ = true;
        return kBusy;
      case Put::Failed:
        drop();
        return kNotReady;
    }
    return kNotReady;
  }

  uint8_t status() override {
    if (!open()) return kNotReady;
    return stalled_ ? kBusy : kReady;
  }

  // A command that ended while it still had text to take, or ended in failure.
  std::string fault() override {
    if (stalled_) return "printer command not taking data";
    reap(cutShort_ ? kStartMillis : 0);  // a command that went away is ending now
    if (!ended_) return cutShort_ ? "printer command stopped reading" : "";
    if (cutShort_ || !WIFEXITED(endStatus_) || WEXITSTATUS(endStatus_) != 0) return endText(endStatus_);
    return {};
  }

 private:
  bool open() {
    if (fd_ >= 0) return true;  // a command that has ended shows as EPIPE on the next write
    // After a failure start the command again at most once a second.
    if (failedAt_ != 0 && monotonicMillis() - failedAt_ < 1000) return false;
    if (!spawn()) {
      failedAt_ = monotonicMillis();
      return false;
    }
    reap(kStartMillis);
    if (!ended_) return true;
    drop();
    cutShort_ = false;  // it never had any text: it cannot run
    return false;
  }

  bool spawn() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // ignored here, but the command wants it back
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const char* args[] = {"sh", "-c", command_.c_str(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/sh", &actions, &attr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      pid_ = -1;
      return false;
    }
    fd_ = fds[1];
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    stalled_ = cutShort_ = ended_ = false;
    return true;
  }

  // Collects the command's end, waiting for it up to `millis`.
  void reap(int millis) {
    for (int waited = 0; pid_ > 0; waited += 5) {
      if (::waitpid(pid_, &endStatus_, WNOHANG) == pid_) {
        ended_ = true;
        pid_ = -1;
      } else if (waited >= millis) {
        return;
      } else {
        ::usleep(5000);
      }
    }
  }

  // The command cannot take more: the pipe goes now (no waiting, F10 must answer), the
  // command is reaped when it ends, and it is started again at most once a second.
  void drop() {
    ::close(fd_);
    fd_ = -1;
    cutShort_ = true;
    failedAt_ = monotonicMillis();
    reap(0);
  }

  // Closing the pipe ends the command's input; give it a moment to finish its output.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reap(2000);
  }

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
  uint64_t failedAt_ = 0;
  bool stalled_ = false;   // the last character found the pipe full for kStallMillis
  bool cutShort_ = false;  // the command went away while text was still coming
  bool ended_ = false;     // endStatus_ holds how the command ended
  int endStatus_ = 0;
};

}  // namespace

std::unique_ptr<PrinterDevice> makePrinter(const std::string& target) {
  if (!target.empty() && target[0] == '|') {
    std::signal(SIGPIPE, SIG_IGN);
    return std::make_unique<PipePrinter>(target.substr(1));
  }
  return std::make_unique<FilePrinter>(target);
}

void installPrintersFromEnvironment() {
  static const char* const kNames[3] = {"CORVALIN_LPT1", "CORVALIN_LPT2", "CORVALIN_LPT3"};
  for (int port = 0; port < 3; ++port) {
    const char* v = std::getenv(kNames[port]);
    if (v != nullptr && *v != '\0') setPrinter(port, makePrinter(v));
  }
}

}  // namespace vpc
