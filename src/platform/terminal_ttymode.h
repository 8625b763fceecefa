// The terminal's modes and the ways out: raw mode with the alternate screen, and its
// restoration from normal code and from signal handlers (async-signal-safe only).
#pragma once

#include <string>

namespace vpc::tty {

// Remembers the terminal's modes and the byte strings that enter and leave the full-screen
// state; false when the modes cannot be read.
bool setup(int inFd, int outFd, const std::string& enterBytes, const std::string& leaveBytes);
// Raw input, alternate screen, mouse reports on. Safe in a signal handler.
void enter();
// Mouse reports off, pending input drained, screen and modes as they were. Idempotent;
// safe in a signal handler.
void leave();
bool active();

// Handlers for window changes, suspend and resume; every signal that ends the process
// restores the terminal through the fatal-signal cleanups (fatal_signals.h).
void installSignalHandlers();
// Read end of the pipe the handlers write to, so a blocked poll wakes up.
int wakeFd();
// Flags the handlers set; reading clears them.
bool takeResize();
bool takeRepaint();

}  // namespace vpc::tty
