// A built program on a pseudo-terminal of the test's own: the exact bytes the terminal
// sends in one write, everything the program writes, the terminal's modes and how the
// program ended. For what tmux hides: termios, stalled output, signals and exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace pty_test {

inline const std::string kPattern = std::string(CORVALIN_BINARY_DIR) + "/corvalin_pattern";

class PtyChild {
 public:
  int master = -1, slave = -1;
  pid_t pid = -1;
  std::string output;  // all the program wrote so far
  termios before{};    // the terminal's modes before the program started

  // Starts `binary` with TERM=xterm-256color (plus `env`) on a 100 x 30 terminal.
  bool start(const std::string& binary = kPattern, const std::vector<std::string>& env = {}) {
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    if (::tcgetattr(slave, &before) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // the signals that dump core leave nothing here
      std::vector<std::string> vars = {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
      vars.insert(vars.end(), env.begin(), env.end());
      std::vector<char*> envp;
      for (std::string& v : vars) envp.push_back(v.data());
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
      ::execve(binary.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    return pid > 0;
  }

  // The terminal sends `bytes` in one write.
  void send(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = ::write(master, bytes.data(), bytes.size());
  }

  // Reads what the program writes until `text` has appeared after `from`.
  bool waitOutput(const std::string& text, size_t from = 0, int millis = 8000) {
    return until([&] { return output.find(text, from) != std::string::npos; }, millis);
  }

  // Reads on until the program has ended; false when it is still running after `millis`.
  bool waitEnd(int millis = 8000) {
    return until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, millis);
  }
  int status = 0;

  ~PtyChild() {
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }

 private:
  template <class Done>
  bool until(Done done, int millis) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    for (;;) {
      drain();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      pollfd p{master, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  }

  void drain() {
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) output.append(buf, size_t(n));
  }
};

}  // namespace pty_test
