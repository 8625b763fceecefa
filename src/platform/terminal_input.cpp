/*
 * Passes decoded keys and mouse reports to the machine in the order they came. add() appends at
 * the back, feed() delivers from the front until mayGo() refuses an event, and dueIn() tells the
 * caller how long to wait before feeding again.
 */
#include "platform/terminal_input.h"

namespace vpc {

void InputQueue::add(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Mouse) {
      const bool change = e.buttons != queuedButtons_;
      queuedButtons_ = e.buttons;
      // A queued button change is not overwritten, so a press keeps the position where it
      // happened.
      if (!change && !events_.empty() && events_.back().event.kind == InputEvent::Kind::Mouse &&
          !events_.back().buttonChange) {
        events_.back().event = e;
        continue;
      }
      // A change goes in even when the queue is full, since a lost release would leave the button
      // held.
      if (events_.size() < kMaxQueuedEvents || change) events_.push_back({e, change});
    } else if (events_.size() < kMaxQueuedEvents) {
      events_.push_back({e, false});
    }
  }
}

bool InputQueue::mayGo(const Queued& q, uint64_t nowMicros, bool programIdle) const {
  if (q.event.kind == InputEvent::Kind::Key) return keysWaiting() < kKeyBufferSize;
  if (!q.buttonChange || !changedBefore_) return true;
  // A press delivered at 100000 holds back its release until 160000, and longer while the program
  // is busy and has not seen the press.
  return nowMicros - lastChangeMicros_ >= kClickHoldMicros && (mouseChangeSeen() || programIdle);
}

bool InputQueue::feed(uint64_t nowMicros, bool programIdle) {
  bool delivered = false;
  while (!events_.empty() && mayGo(events_.front(), nowMicros, programIdle)) {
    const Queued q = events_.front();
    events_.pop_front();
    if (q.event.kind == InputEvent::Kind::Key) {
      pushKey(q.event.key);
    } else {
      mouseReport(q.event.x, q.event.y, q.event.buttons);
      if (q.buttonChange) {
        changedBefore_ = true;
        lastChangeMicros_ = nowMicros;
      }
    }
    delivered = true;
  }
  return delivered;
}

int64_t InputQueue::dueIn(uint64_t nowMicros) const {
  if (events_.empty()) return -1;
  const Queued& q = events_.front();
  if (q.event.kind == InputEvent::Kind::Key) return keysWaiting() < kKeyBufferSize ? 0 : -1;
  if (!q.buttonChange || !changedBefore_) return 0;
  const uint64_t due = lastChangeMicros_ + kClickHoldMicros;
  return due > nowMicros ? static_cast<int64_t>(due - nowMicros) : 0;
}

}  // namespace vpc
