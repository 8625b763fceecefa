#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"

namespace {

using vpc::InputEvent;

InputEvent key(char c) {
  InputEvent e;
  e.key.ascii = static_cast<uint8_t>(c);
  return e;
}

InputEvent mouse(int col, int buttons) {
  InputEvent e;
  e.kind = InputEvent::Kind::Mouse;
  e.x = (col - 1) * 8;
  e.buttons = buttons;
  return e;
}

// The buttons and the column as the program reads them (driver function 3).
std::string readMouse() {
  int ax = 3, bx = 0, cx = 0, dx = 0;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  return "b" + std::to_string(bx) + "@" + std::to_string(cx / 8 + 1);
}

std::string takeKeys() {
  std::string s;
  while (vpc::keysWaiting() > 0) s += static_cast<char>(vpc::readKey().ascii);
  return s;
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    vpc::installHost(nullptr);
    vpc::setMouseInstalled(true);
    vpc::reset();
  }
  vpc::InputQueue queue;
  static constexpr uint64_t kHold = vpc::kClickHoldMicros;
};

TEST_F(Queue, KeysBeyondTheBufferWaitAndFollowInOrder) {
  const std::string typed = "abcdefghijklmnopqrst";  // twenty keys in one read
  std::vector<InputEvent> events;
  for (char c : typed) events.push_back(key(c));
  queue.add(events);
  EXPECT_TRUE(queue.feed(0, false));
  EXPECT_EQ(vpc::keysWaiting(), vpc::kKeyBufferSize);
  EXPECT_EQ(queue.dueIn(0), -1) << "nothing to do until the program takes keys";
  std::string got = takeKeys();
  queue.feed(0, false);
  got += takeKeys();
  EXPECT_EQ(got, typed);
  EXPECT_TRUE(queue.empty());
}

// A press and its release in one read: the press is shown until the program has read it
// and it has stood for a click's length; without a read, only a program at rest lets go.
TEST_F(Queue, ATapStandsUntilReadAndHeldForAClick) {
  queue.add({mouse(10, 1), mouse(10, 0)});
  queue.feed(1000, false);
  EXPECT_EQ(readMouse(), "b1@10");
  queue.feed(2000, false);
  EXPECT_EQ(readMouse(), "b1@10") << "too soon";
  EXPECT_EQ(queue.dueIn(2000), int64_t(kHold - 1000));
  queue.feed(1000 + kHold, false);
  EXPECT_EQ(readMouse(), "b0@10");

  queue.add({mouse(20, 1), mouse(20, 0)});
  queue.feed(10 * kHold, false);
  queue.feed(12 * kHold, false);
  EXPECT_EQ(readMouse(), "b1@20") << "not read yet, so still down";
  queue.add({mouse(30, 1), mouse(30, 0)});
  queue.feed(14 * kHold, false);  // the release, read before; the next press waits
  queue.feed(16 * kHold, false);
  EXPECT_EQ(int(vpc::mouseButtonHeld()), 0) << "the release was not read yet";
  queue.feed(16 * kHold, true);  // at rest without reading: the press goes
  EXPECT_EQ(readMouse(), "b1@30");
}

TEST_F(Queue, ADoubleTapInOneReadGivesTwoPressesOneAtATime) {
  queue.add({mouse(5, 1), mouse(5, 0), mouse(5, 1), mouse(5, 0), key('x')});
  std::string seen;
  for (uint64_t t = 0; t < 6 * kHold; t += kHold / 2) {
    queue.feed(t, false);
    seen += readMouse().substr(0, 2) + " ";
  }
  EXPECT_EQ(seen, "b1 b1 b0 b0 b1 b1 b0 b0 b0 b0 b0 b0 ");
  int ax = 5, bx = 0, cx = 0, dx = 0;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  EXPECT_EQ(bx, 2) << "left presses";
  EXPECT_EQ(takeKeys(), "x") << "the key after the taps, once they have gone";
}

TEST_F(Queue, MotionIsMergedButAPressKeepsItsPlace) {
  queue.add({mouse(1, 0), mouse(2, 0), mouse(3, 0)});
  queue.add({mouse(4, 1), mouse(6, 1), mouse(9, 1), mouse(9, 0)});
  queue.feed(0, false);
  EXPECT_EQ(readMouse(), "b1@9") << "the press and the drag after it";
  int ax = 5, bx = 0, cx = 0, dx = 0;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  EXPECT_EQ(cx / 8 + 1, 4) << "where the press was";
  queue.feed(kHold, false);
  EXPECT_EQ(readMouse(), "b0@9");
  EXPECT_TRUE(queue.empty());
}

}  // namespace
