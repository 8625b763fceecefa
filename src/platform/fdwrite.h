// Writing everything to a descriptor, or giving up by a deadline: the terminal, the
// printers and the serial ports must not hang the program on a device that stops taking
// data. Async-signal-safe (write, poll and the monotonic clock only), so the terminal's
// restore from a signal handler uses it too.
#pragma once

#include <cstddef>

namespace vpc {

enum class WriteEnd {
  Done,      // every byte went
  TimedOut,  // the descriptor took no more by the deadline
  HungUp,    // the other end is gone (poll reports an error or hang-up)
  Failed     // write(2) failed; `error` says why
};

struct WriteResult {
  WriteEnd end = WriteEnd::Done;
  size_t written = 0;  // bytes that went, also when it gave up
  int error = 0;       // errno of the failing call, 0 for TimedOut
};

// Writes the `size` bytes at `data` to `fd`, waiting for room while it is full, until
// `limitMillis` have passed since the call began. Interrupted calls go on.
WriteResult writeAllBy(int fd, const char* data, size_t size, int limitMillis);

}  // namespace vpc
