// Helpers the end-to-end tests share: running a program without a shell between (so no
// quoting) and waiting for a condition with a bound.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

// The program's standard output; "\x7f" when it could not be started at all.
inline std::string runArgs(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? std::string("\x7f") : out;
}

// What a program run to its end gave.
struct Outcome {
  std::string out, err;
  int code = -1;  // the exit status; 128 + the signal when one ended it; -1 past the bound
};

// The text of a scratch file of runToEnd's, which goes with the reading.
inline std::string takeScratch(int fd, const char* name) {
  std::string text;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    text.append(buf, size_t(n));
    at += n;
  }
  ::close(fd);
  ::unlink(name);
  return text;
}

// Runs `args` with `env` added and standard input from `input` (/dev/null when empty).
// Its output streams go to files, so a chatty program cannot stall on a full pipe; it is
// killed after `seconds`.
inline Outcome runToEnd(const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& env = {},
                        const std::string& input = "", int seconds = 60) {
  char outName[] = "/tmp/corvalin-run-out-XXXXXX", errName[] = "/tmp/corvalin-run-err-XXXXXX";
  const int out = ::mkstemp(outName), err = ::mkstemp(errName);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY), 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome o;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool ended = true;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ended = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  o.out = takeScratch(out, outName);
  o.err = takeScratch(err, errName);
  if (!ended) {
    o.err = "(ran past " + std::to_string(seconds) + " s)";
    return o;
  }
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

inline bool waitFor(const std::function<bool()>& ok, int millis = 8000) {
  for (int waited = 0; waited < millis; waited += 20) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ok();
}

}  // namespace test_support
