// The host connects the virtual PC to the world: it presents video memory, turns input
// into keys and mouse reports, keeps the clock and sounds the speaker. Exactly one host
// is installed at a time; the system's own code never knows which.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vpc.h"

namespace vpc {

class Host {
 public:
  virtual ~Host() = default;
  // Called at every input poll. `mayBlock` is true when the program did nothing but poll
  // since its previous poll (the host then blocks until input, or until the next clock
  // tick when the clock was read or a button is held). The host presents the screen,
  // then moves pending input into the key buffer and the mouse driver.
  virtual void poll(bool mayBlock) = 0;
  // Blocks until a key is in the buffer (presenting first).
  virtual void waitForKey() = 0;
  // Monotonic microseconds since the host started.
  virtual uint64_t nowMicros() = 0;
  virtual void sleepMicros(uint64_t micros) = 0;
  virtual void sound(const std::vector<Note>& notes) = 0;
  // Presents video memory now (before exit, or when the program waits).
  virtual void present() = 0;
  // Ends the run in order after an error the program cannot go on from: the terminal
  // host restores the terminal, prints the one-line message and exits with `code`; the
  // headless host throws headless::FatalExit. Never returns.
  virtual void fatal(const std::string& message, int code) = 0;
};

// The program's orderly end on an unrecoverable error (through the installed host).
[[noreturn]] void fatalExit(const std::string& message, int code = 1);

// Installs the host (not owned); nullptr uninstalls.
void installHost(Host* host);
Host* host();

}  // namespace vpc
