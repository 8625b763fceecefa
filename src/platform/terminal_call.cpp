#include "platform/terminal_call.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fatal_signals.h"

extern char** environ;

namespace vpc {
namespace {

// The running command's session, ended when the program exits from elsewhere (a terminal
// that went away, a fatal signal) while the call screen still holds it.
volatile pid_t runningSession = -1;

// Only kill: safe inside a signal handler too.
void endRunningSession() {
  if (runningSession > 0) ::kill(-runningSession, SIGTERM);
}

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return -WTERMSIG(waitStatus);
  return 255;
}

class TerminalCall : public CallProcess {
 public:
  TerminalCall(pid_t pid, int fd) : pid_(pid), fd_(fd) {
    static const bool registered =
        std::atexit(endRunningSession) == 0 && addFatalCleanup(endRunningSession);
    (void)registered;
    runningSession = pid;
  }
  ~TerminalCall() override {
    stop();
    closePipe();
  }

  void read(std::string& output) override {
    char buffer[512];
    while (fd_ >= 0) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, size_t(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n == 0 || errno != EAGAIN) closePipe();  // every writer has gone
        return;
      }
    }
  }

  bool ended(int& status) override {
    if (!ended_) reap(0);
    status = status_;
    return ended_;
  }

  // The whole session gets the signals: a script's own children (a softphone it started)
  // end with it.
  void stop() override {
    if (ended_) return;
    ::kill(-pid_, SIGTERM);
    reap(kCallGraceMillis);
    if (ended_) return;
    ::kill(-pid_, SIGKILL);
    int waitStatus = 0;
    while (::waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    status_ = statusOf(waitStatus);
    if (runningSession == pid_) runningSession = -1;
  }

 private:
  void reap(int millis) {
    for (int waited = 0;; waited += 10) {
      int waitStatus = 0;
      const pid_t got = ::waitpid(pid_, &waitStatus, WNOHANG);
      if (got == pid_ || (got < 0 && errno == ECHILD)) {
        ended_ = true;
        if (runningSession == pid_) runningSession = -1;
        status_ = got == pid_ ? statusOf(waitStatus) : 255;
        return;
      }
      if (waited >= millis) return;
      ::usleep(10000);
    }
  }

  void closePipe() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  pid_t pid_;
  int fd_;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace

std::unique_ptr<CallProcess> startTerminalCall(const std::vector<std::string>& args,
                                               std::string& message) {
  if (args.empty() || args[0].empty()) {
    message = "The dial command is empty";
    return nullptr;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    message = "The dial command cannot start: " + std::string(std::strerror(errno));
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Whatever this program ignores or blocks, the command gets the defaults.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                  SIGWINCH, SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // A session of its own: no controlling terminal to read keys from or to stop on.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    // The name without its folder, so the reason fits on row 25.
    const std::string name = args[0].substr(args[0].find_last_of('/') + 1);
    message = "The dial command " + name + " cannot run: " + std::strerror(rc);
    return nullptr;
  }
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  return std::make_unique<TerminalCall>(pid, fds[0]);
}

}  // namespace vpc
