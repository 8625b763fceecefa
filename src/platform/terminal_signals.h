// The signals whose default action ends the process. Every way out through one of them
// must restore the terminal and remove the serial lock before the default action runs.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <span>

namespace vpc {

inline constexpr std::array kNamedEndSignals{
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGILL,  SIGTRAP, SIGSYS,
    SIGBUS,  SIGFPE,  SIGSEGV, SIGABRT,  SIGXCPU, SIGXFSZ, SIGUSR1,
    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO};
// Room for the named ones and every real-time signal.
inline constexpr size_t kMaxEndSignals = kNamedEndSignals.size() + 64;

// The named signals, then the real-time ones (whose default action ends a process too).
// Built on first use, which comes before any handler is installed.
inline std::span<const int> endSignals() {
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

}  // namespace vpc
