#include "platform/terminal_printers.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace vpc {
namespace {

constexpr uint8_t kReady = kPrnNotBusy | kPrnSelected;
constexpr uint8_t kNotReady = kPrnTimeout | kPrnIoError;
constexpr uint8_t kBusy = kPrnTimeout;

uint64_t monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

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
    for (;;) {
      ssize_t w = ::write(fd_, &ch, 1);
      if (w == 1) return last_ = kReady;
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno == EAGAIN) return last_ = kBusy;
      ::close(fd_);
      fd_ = -1;
      return last_ = kNotReady;
    }
  }

  uint8_t status() override { return open() ? last_ : kNotReady; }

 private:
  bool open() {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
      last_ = kReady;
    }
    return fd_ >= 0;
  }

  std::string path_;
  int fd_ = -1;
  uint8_t last_ = kReady;
};

// A command fed through a pipe. Its output goes to /dev/null so it cannot scribble on
// the screen; a command that has gone away refuses the character (EPIPE).
class PipePrinter final : public PrinterDevice {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override { close(); }

  uint8_t print(uint8_t ch) override {
    noteWork();
    if (!open()) return kNotReady;
    for (int waits = 0;;) {
      ssize_t w = ::write(fd_, &ch, 1);
      if (w == 1) return last_ = kReady;
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno == EAGAIN && waits++ < 20) {  // a slow reader: up to 2 s
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      if (w < 0 && errno == EAGAIN) return last_ = kBusy;
      close();
      failedAt_ = monotonicMillis();
      return last_ = kNotReady;
    }
  }

  uint8_t status() override { return open() ? last_ : kNotReady; }

 private:
  bool open() {
    if (fd_ >= 0) return true;
    // After a failure start the command again at most once a second.
    if (failedAt_ != 0 && monotonicMillis() - failedAt_ < 1000) return false;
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
      failedAt_ = monotonicMillis();
      return false;
    }
    fd_ = fds[1];
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    last_ = kReady;
    failedAt_ = 0;
    return true;
  }

  // Closing the pipe ends the command's input; give it a moment to finish its output.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0) return;
    for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(10000);
    pid_ = -1;
  }

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
  uint64_t failedAt_ = 0;
  uint8_t last_ = kReady;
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
