// The one owner of the signals whose default action ends the process. Whatever must be
// undone on every way out (the terminal's modes, a serial port's lock file) registers a
// cleanup here; the handler runs every cleanup, then hands the signal on: to the handler
// found when ours were installed (a test's, a sanitizer's), or to the default action.
#pragma once

#include <span>

namespace vpc {

// The signals whose default action ends the process, the real-time ones included.
std::span<const int> endSignals();

// Runs inside a signal handler: async-signal-safe calls only, no allocation, and safe to
// run twice (a second signal may arrive while the first is handled).
using FatalCleanup = void (*)();

// Adds the cleanup once; the first one installs the handlers. False when the list is full.
bool addFatalCleanup(FatalCleanup cleanup);
// Takes the cleanup off; with none left, the handlers found at install time are put back
// (unless someone replaced ours since).
void removeFatalCleanup(FatalCleanup cleanup);

// From now on every end signal, after the cleanups, ends the process by its default action
// whatever handled it before: the terminal host's program always ends by the signal.
void endByDefaultAction();

}  // namespace vpc
