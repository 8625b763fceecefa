// The host connects the virtual PC to the world: it presents video memory, turns input
// into keys and mouse reports, keeps the clock and sounds the speaker. Exactly one host
// is installed at a time; the system's own code never knows which.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vpc.h"

namespace vpc {

// The idle rule, the same for every host. A poll is busy when the screen changed since the
// previous poll, input arrived since then, the program did other work (the machine's
// device and file entry points note it) or a key waits in the buffer. After
// kQuietPollsBeforeIdle quiet polls in a row the program is idle: it has drawn all it
// will draw until the next input. The terminal host then blocks on the terminal; the
// headless host applies its next script step. One quiet poll proves nothing: a program
// may take a key, change only its own memory and poll again before it draws.
constexpr int kQuietPollsBeforeIdle = 3;

class IdleRule {
 public:
  // Counts one poll; true when the program is idle.
  bool idleAfter(bool busy) {
    quietPolls_ = busy ? 0 : quietPolls_ + 1;
    return quietPolls_ >= kQuietPollsBeforeIdle;
  }

 private:
  int quietPolls_ = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // What the program did since its previous poll, for the idle policy.
  enum class Since {
    Work,       // other work (files, printing, devices): present and do not block
    ClockRead,  // read the clock (or a mouse button is held): block at most to the next tick
    OnlyPolled  // nothing but polling: block until input (unless the screen changed)
  };
  // Called at every input poll (key status, mouse state). The host presents the screen,
  // then moves pending input into the key buffer and the mouse driver, blocking as the
  // hint allows when nothing is pending.
  virtual void poll(Since since) = 0;
  // Blocks until a key is in the buffer (presenting first).
  virtual void waitForKey() = 0;
  // Monotonic microseconds since the host started.
  virtual uint64_t nowMicros() = 0;
  virtual void sleepMicros(uint64_t micros) = 0;
  // The wall-clock date and time, local time.
  virtual DateTime dateTime() = 0;
  virtual void sound(const std::vector<Note>& notes) = 0;
  // Presents video memory now (before exit, or when the program waits).
  virtual void present() = 0;
  // Ends the run in order after an error the program cannot go on from: the terminal
  // host restores the terminal, prints the one-line message and exits with `code`; the
  // headless host throws headless::FatalExit. Never returns.
  virtual void fatal(const std::string& message, int code) = 0;
};

// Installs the host (not owned); nullptr uninstalls.
void installHost(Host* host);
Host* host();

}  // namespace vpc
