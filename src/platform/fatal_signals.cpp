#include "platform/fatal_signals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/vpc_disk.h"

namespace vpc {
namespace {

constexpr std::array kNamedEndSignals{
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGILL,  SIGTRAP, SIGSYS,
    SIGBUS,  SIGFPE,  SIGSEGV, SIGABRT,  SIGXCPU, SIGXFSZ, SIGUSR1,
    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO};
// Room for the named ones and every real-time signal.
constexpr size_t kMaxEndSignals = kNamedEndSignals.size() + 64;

// Fixed storage: the handler reads the list, so nothing it touches may allocate or lock.
constexpr size_t kMaxCleanups = 8;
std::atomic<FatalCleanup> cleanups[kMaxCleanups];
struct sigaction previousActions[kMaxEndSignals];
bool handlersInstalled = false;
volatile sig_atomic_t byDefaultAction = 0;

// Hands the signal to the handler found at install time, as if ours had not been there.
void handOn(int sig, size_t index, siginfo_t* info, void* context) {
  const struct sigaction& old = previousActions[index];
  ::sigaction(sig, &old, nullptr);
  if (old.sa_flags & SA_SIGINFO) {
    if (old.sa_sigaction) old.sa_sigaction(sig, info, context);
  } else if (old.sa_handler == SIG_DFL) {
    ::raise(sig);  // delivered with the default action once the handler returns
  } else if (old.sa_handler != SIG_IGN) {
    old.sa_handler(sig);
  }
}

void onEndSignal(int sig, siginfo_t* info, void* context) {
  if (isFileSizeLimitSignal(sig, info)) return;  // the write fails, and says so
  for (auto& slot : cleanups)
    if (FatalCleanup cleanup = slot.load()) cleanup();
  if (byDefaultAction) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered with the default action once the handler returns
    return;
  }
  const std::span<const int> signals = endSignals();
  for (size_t i = 0; i < signals.size(); ++i)
    if (signals[i] == sig) handOn(sig, i, info, context);
}

void installHandlers() {
  struct sigaction action{};
  action.sa_sigaction = onEndSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  const std::span<const int> signals = endSignals();
  for (size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], &action, &previousActions[i]);
  handlersInstalled = true;
}

void restoreHandlers() {
  const std::span<const int> signals = endSignals();
  for (size_t i = 0; i < signals.size(); ++i) {
    struct sigaction current{};
    ::sigaction(signals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onEndSignal)
      ::sigaction(signals[i], &previousActions[i], nullptr);
  }
  handlersInstalled = false;
}

}  // namespace

// The named signals, then the real-time ones. Built on first use, which comes before any
// handler is installed.
std::span<const int> endSignals() {
  struct List {
    std::array<int, kMaxEndSignals> signals{};
    size_t count = 0;
  };
  static const List list = [] {
    List l;
    for (int sig : kNamedEndSignals) l.signals[l.count++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && l.count < kMaxEndSignals; ++sig) l.signals[l.count++] = sig;
    return l;
  }();
  return {list.signals.data(), list.count};
}

bool addFatalCleanup(FatalCleanup cleanup) {
  for (auto& slot : cleanups)
    if (slot.load() == cleanup) return true;
  for (auto& slot : cleanups) {
    if (slot.load() != nullptr) continue;
    slot.store(cleanup);
    if (!handlersInstalled) installHandlers();
    return true;
  }
  return false;
}

void removeFatalCleanup(FatalCleanup cleanup) {
  bool anyLeft = false;
  for (auto& slot : cleanups) {
    if (slot.load() == cleanup) slot.store(nullptr);
    anyLeft = anyLeft || slot.load() != nullptr;
  }
  if (!anyLeft && handlersInstalled) restoreHandlers();
}

void endByDefaultAction() { byDefaultAction = 1; }

}  // namespace vpc
