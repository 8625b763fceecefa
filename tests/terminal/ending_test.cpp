// Every way the program can be ended from outside gives the terminal back as it was, and
// a terminal that has stopped reading cannot keep the program from ending.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fatal_signals.h"
#include "platform/terminal_serial.h"
#include "pty_child.h"

namespace {

using pty_test::PtyChild;

// Each signal whose default action ends a process, the real-time ones too.
const std::vector<int> kEndingSignals = {
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGSYS,    SIGBUS,
    SIGFPE,  SIGSEGV, SIGABRT, SIGXCPU,   SIGXFSZ, SIGUSR1, SIGUSR2,   SIGALRM,
    SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};

constexpr const char* kAltScreenOn = "\x1b[?1049h";
constexpr const char* kAltScreenOff = "\x1b[?1049l";
constexpr const char* kMouseOff = "\x1b[?1000l";
constexpr const char* kPasteOff = "\x1b[?2004l";

std::string modesDiffer(const termios& a, const termios& b) {
  std::string out;
  if (a.c_iflag != b.c_iflag) out += " iflag";
  if (a.c_oflag != b.c_oflag) out += " oflag";
  if (a.c_cflag != b.c_cflag) out += " cflag";
  if (a.c_lflag != b.c_lflag) out += " lflag";
  if (std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0) out += " c_cc";
  return out;
}

// After the last switch to the alternate screen, the program switched back and turned
// the mouse reports and bracketed paste off.
void expectScreenGivenBack(const std::string& output) {
  const size_t on = output.rfind(kAltScreenOn);
  ASSERT_NE(on, std::string::npos);
  EXPECT_NE(output.find(kAltScreenOff, on), std::string::npos) << "alternate screen left on";
  EXPECT_NE(output.find(kMouseOff, on), std::string::npos) << "mouse reports left on";
  EXPECT_NE(output.find(kPasteOff, on), std::string::npos) << "bracketed paste left on";
}

TEST(Ending, EachEndingSignalRestoresTheTerminalThenEndsWithThatSignal) {
  for (int sig : kEndingSignals) {
    SCOPED_TRACE(strsignal(sig));
    PtyChild child;
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.waitOutput("Corvalin terminal test pattern")) << child.output;
    ::kill(child.pid, sig);
    ASSERT_TRUE(child.waitEnd());
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.status;
    EXPECT_EQ(WTERMSIG(child.status), sig);
    termios after{};
    ASSERT_EQ(::tcgetattr(child.slave, &after), 0);
    EXPECT_EQ(modesDiffer(child.before, after), "");
    expectScreenGivenBack(child.output);
  }
}

// Output stopped as a frozen connection stops it: the program blocks drawing, and the
// restore on SIGTERM must give up on the screen bytes rather than wait for ever.
TEST(Ending, AStalledTerminalStillEndsPromptlyOnSigterm) {
  PtyChild child;
  ASSERT_TRUE(child.start());
  ASSERT_TRUE(child.waitOutput("Corvalin terminal test pattern"));
  ASSERT_EQ(::tcflow(child.slave, TCOOFF), 0);
  for (int i = 0; i < 50; ++i) child.send("x");  // each key redraws a line it cannot send
  ::usleep(200000);
  ::kill(child.pid, SIGTERM);
  ASSERT_TRUE(child.waitEnd(3000)) << "hangs after SIGTERM";
  ASSERT_TRUE(WIFSIGNALED(child.status));
  EXPECT_EQ(WTERMSIG(child.status), SIGTERM);
  termios after{};
  ASSERT_EQ(::tcgetattr(child.slave, &after), 0);
  EXPECT_EQ(modesDiffer(child.before, after), "");
}

// The serial lock goes too, whichever of those signals ends a process holding the port.
TEST(Ending, EachEndingSignalRemovesTheSerialLock) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string device = ::ttyname(slave);
  char tmpl[] = "/tmp/corvalin-lock-XXXXXX";
  const std::string lockDir = ::mkdtemp(tmpl);
  ::setenv("CORVALIN_COM1", device.c_str(), 1);
  ::setenv("CORVALIN_LOCK_DIR", lockDir.c_str(), 1);
  const std::string lock = lockDir + "/LCK.." + device.substr(device.rfind('/') + 1);
  for (int sig : kEndingSignals) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::signal(sig, SIG_DFL);  // not a sanitizer's report: the default action comes after
      vpc::SerialPort port;
      std::string why;
      if (!vpc::openSerialPort(1, port, why)) ::_exit(99);
      ::raise(sig);
      ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(std::filesystem::exists(lock));
  }
  ::unsetenv("CORVALIN_COM1");
  ::unsetenv("CORVALIN_LOCK_DIR");
  std::filesystem::remove_all(lockDir);
  ::close(master);
  ::close(slave);
}

// One owner of the end signals: every registered cleanup runs, and the signal still ends
// the process.
TEST(Ending, EveryCleanupRunsThenTheSignalEndsTheProcess) {
  int ran[2] = {-1, -1};
  ASSERT_EQ(::pipe(ran), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    static int out = -1;
    out = ran[1];
    ::signal(SIGTERM, SIG_DFL);  // not a sanitizer's handler: the default action comes after
    vpc::addFatalCleanup([] { [[maybe_unused]] ssize_t n = ::write(out, "a", 1); });
    vpc::addFatalCleanup([] { [[maybe_unused]] ssize_t n = ::write(out, "b", 1); });
    ::raise(SIGTERM);
    ::_exit(98);
  }
  ::close(ran[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  char got[8] = {};
  EXPECT_EQ(::read(ran[0], got, sizeof got), 2);
  EXPECT_STREQ(got, "ab");
  ::close(ran[0]);
}

// With its last cleanup gone, the owner gives each signal back to the handler it found.
TEST(Ending, TheHandlerFoundBeforeIsBackOnceTheLastCleanupGoes) {
  struct sigaction mine{}, now{};
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  struct sigaction before{};
  ASSERT_EQ(::sigaction(SIGUSR2, &mine, &before), 0);
  const vpc::FatalCleanup cleanup = [] {};
  ASSERT_TRUE(vpc::addFatalCleanup(cleanup));
  ::sigaction(SIGUSR2, nullptr, &now);
  EXPECT_NE(now.sa_handler, mine.sa_handler);
  vpc::removeFatalCleanup(cleanup);
  ::sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, mine.sa_handler);
  ::sigaction(SIGUSR2, &before, nullptr);
}

}  // namespace
