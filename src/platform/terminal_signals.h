// The signals whose default action ends the process. Every way out through one of them
// must restore the terminal and remove the serial lock before the default action runs.
#pragma once

#include <signal.h>

#include <array>

namespace vpc {

inline constexpr std::array kEndSignals{
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGILL,  SIGTRAP, SIGSYS,
    SIGBUS,  SIGFPE,  SIGSEGV, SIGABRT,  SIGXCPU, SIGXFSZ, SIGUSR1,
    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO};

}  // namespace vpc
