#include "platform/terminal_ttymode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/terminal_signals.h"
#include "platform/vpc_disk.h"

namespace vpc::tty {
namespace {

constexpr size_t kMaxBytes = 512;

// Fixed storage: the signal handlers read these, so nothing here may allocate.
int inFd = -1, outFd = -1;
termios saved{}, raw{};
char enterBuf[kMaxBytes], leaveBuf[kMaxBytes];
size_t enterLen = 0, leaveLen = 0;
volatile sig_atomic_t isActive = 0, resized = 0, repaint = 0;
int wakePipe[2] = {-1, -1};

// A terminal that has stopped reading (a frozen connection) must not hold the way out
// for ever: the bytes go out without blocking, and what has not gone by the deadline is
// given up. The descriptor's flags are the shell's too, so they are put back.
constexpr int kWriteDeadlineMillis = 300;

int millisSince(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

void writeAll(const char* p, size_t n) {
  const int flags = ::fcntl(outFd, F_GETFL);
  if (flags >= 0) ::fcntl(outFd, F_SETFL, flags | O_NONBLOCK);
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  while (n > 0) {
    const ssize_t w = ::write(outFd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN && millisSince(start) < kWriteDeadlineMillis) {
      pollfd out{outFd, POLLOUT, 0};
      ::poll(&out, 1, kWriteDeadlineMillis - millisSince(start));
    } else {
      break;
    }
  }
  if (flags >= 0) ::fcntl(outFd, F_SETFL, flags);
}

void wake() {
  if (wakePipe[1] >= 0) {
    const int saveErrno = errno;
    [[maybe_unused]] ssize_t r = ::write(wakePipe[1], "x", 1);
    errno = saveErrno;
  }
}

// Mouse reports already on their way arrive a little after tracking is switched off;
// read them until the line has been quiet briefly (bounded), so none reach the shell.
void drainInput() {
  char sink[256];
  for (int round = 0; round < 5; ++round) {
    pollfd p{inFd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) break;
    if (::read(inFd, sink, sizeof sink) <= 0) break;
  }
  ::tcflush(inFd, TCIFLUSH);
}

void onEndSignal(int sig, siginfo_t* info, void*) {
  if (isFileSizeLimitSignal(sig, info)) return;  // the write fails, and says so
  leave();
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered with the default action once the handler returns
}

void onSuspend(int) {
  const int saveErrno = errno;
  const bool wasActive = isActive;
  leave();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until continued
  ::signal(SIGTSTP, onSuspend);
  if (wasActive) enter();
  repaint = 1;
  wake();
  errno = saveErrno;
}

void onContinue(int) {
  const int saveErrno = errno;
  // Stopped without our leave() (SIGSTOP): the shell may have changed the modes.
  if (isActive) {
    ::tcsetattr(inFd, TCSANOW, &raw);
    writeAll(enterBuf, enterLen);
  }
  repaint = 1;
  wake();
  errno = saveErrno;
}

void onResize(int) {
  resized = 1;
  wake();
}

void handle(int sig, void (*fn)(int), int flags = SA_RESTART) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

void handle(int sig, void (*fn)(int, siginfo_t*, void*)) {
  struct sigaction sa {};
  sa.sa_sigaction = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;
  ::sigaction(sig, &sa, nullptr);
}

size_t copyBytes(char* dst, const std::string& src) {
  const size_t n = src.size() < kMaxBytes ? src.size() : kMaxBytes;
  std::memcpy(dst, src.data(), n);
  return n;
}

}  // namespace

bool setup(int in, int out, const std::string& enterBytes, const std::string& leaveBytes) {
  inFd = in;
  outFd = out;
  if (::tcgetattr(inFd, &saved) != 0) return false;
  raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  enterLen = copyBytes(enterBuf, enterBytes);
  leaveLen = copyBytes(leaveBuf, leaveBytes);
  if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  return true;
}

void enter() {
  if (inFd < 0 || isActive) return;
  ::tcsetattr(inFd, TCSAFLUSH, &raw);
  writeAll(enterBuf, enterLen);
  isActive = 1;
}

void leave() {
  if (!isActive) return;
  isActive = 0;
  const int saveErrno = errno;
  writeAll(leaveBuf, leaveLen);
  drainInput();
  ::tcsetattr(inFd, TCSANOW, &saved);
  errno = saveErrno;
}

bool active() { return isActive; }

void installSignalHandlers() {
  handle(SIGWINCH, onResize);
  handle(SIGTSTP, onSuspend);
  handle(SIGCONT, onContinue);
  ::signal(SIGPIPE, SIG_IGN);  // a closed terminal or printer pipe shows as a write error
  for (int sig : endSignals()) handle(sig, onEndSignal);
}

int wakeFd() { return wakePipe[0]; }

bool takeResize() {
  const bool r = resized;
  resized = 0;
  return r;
}

bool takeRepaint() {
  const bool r = repaint;
  repaint = 0;
  return r;
}

}  // namespace vpc::tty
