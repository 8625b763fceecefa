// What the terminal sent and the program has not taken yet. The PC's 15-key buffer stays
// as it is for the program; this queue keeps the rest and feeds the buffer as it drains,
// in the order the terminal sent it, so fast typing and a paste lose nothing. A change of
// the mouse buttons reaches the program only once it has read the previous one and that
// one has stood for a click's length, so a tap (a press and release in one read) acts
// like a slower click on every screen, also where a loop samples the mouse only once a
// round.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/terminal_keydecode.h"

namespace vpc {

// How long a button state stands at least before the next change is shown.
constexpr uint64_t kClickHoldMicros = 60000;
// Events kept beyond that are dropped (a paste of this many characters still fits).
constexpr size_t kMaxQueuedEvents = 65536;

class InputQueue {
 public:
  // Appends decoded events. Motion that changes no button replaces motion queued
  // before it, so a busy program does not build up a backlog of pointer positions.
  void add(const std::vector<InputEvent>& events);
  // Moves what may go now into the key buffer and the mouse driver; `programIdle` when
  // the program waits for input without reading the mouse (a held change may then go
  // without having been read). True when anything was delivered.
  bool feed(uint64_t nowMicros, bool programIdle);
  // Microseconds until a held button change may go (0: now), or -1 when nothing waits
  // for time (empty, or waiting for keys to be taken or for the program to read).
  int64_t dueIn(uint64_t nowMicros) const;
  bool empty() const { return events_.empty(); }

 private:
  struct Queued {
    InputEvent event;
    bool buttonChange;  // its buttons differ from those of the mouse event before it
  };
  bool mayGo(const Queued& q, uint64_t nowMicros, bool programIdle) const;

  std::deque<Queued> events_;
  int queuedButtons_ = 0;          // the buttons once everything queued has gone
  bool changedBefore_ = false;     // a button change has been delivered at all
  uint64_t lastChangeMicros_ = 0;  // when the latest button change was delivered
};

}  // namespace vpc
