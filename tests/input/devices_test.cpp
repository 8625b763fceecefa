// Keyboard buffer, printer, sound and clock services on the headless host.
#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/printer.h"
#include "console/timing.h"
#include "platform/headless.h"

namespace vpc {
// Defined in the namespace of Note so that argument-dependent lookup finds it when std::vector
// compares its elements.
bool operator==(const Note& a, const Note& b) { return a.hertz == b.hertz && a.ticks == b.ticks; }
}  // namespace vpc

namespace {

using namespace console;

// Each test gets a host started just for it, so tests can count keys, tunes and ticks without
// regard to one another.
class Devices : public ::testing::Test {
 protected:
  void SetUp() override { headless::start(); }
  void TearDown() override { headless::stop(); }
};

// An extended key is reported as its negated scan code, -59 for F1, and 0 means that no key is
// waiting. Peeking twice gives the same key; only getKey or readKey takes it out.
TEST_F(Devices, PeekKeyReportsTheNextKeyAndLeavesIt) {
  EXPECT_EQ(peekKey(), 0);
  headless::key(console::kKeyEnter);
  headless::extended(console::kScanF1);
  headless::deliver();
  EXPECT_EQ(peekKey(), 13);
  EXPECT_EQ(peekKey(), 13);
  EXPECT_EQ(getKey(), 13);
  EXPECT_EQ(peekKey(), -59);
  EXPECT_EQ(readKey(), -59);
  EXPECT_EQ(peekKey(), 0);
  EXPECT_EQ(getKey(), 0);
}

TEST_F(Devices, StuffKeysReplacesTheBufferContents) {
  vpc::pushKey({'q', 0x10, 0});
  vpc::pushKey({'w', 0x11, 0});
  // A NUL and the byte after it form one extended key, so four bytes make three keys and 0x48
  // comes back as -72. The literal is split because "b" would otherwise be read as another hex
  // digit, and the length is passed because of the NUL inside.
  stuffKeys(std::string("a\0\x48" "b", 4));
  EXPECT_EQ(vpc::keysWaiting(), 3);
  EXPECT_EQ(getKey(), 'a');
  EXPECT_EQ(getKey(), -72);
  EXPECT_EQ(getKey(), 'b');
  EXPECT_EQ(getKey(), 0);
}

// Fifteen keys is the most the buffer takes. A NUL at the very end has no scan code to go with it
// and adds no key.
TEST_F(Devices, StuffKeysKeepsAtMostFifteenAndDropsALoneNul) {
  stuffKeys(std::string(20, 'x'));
  EXPECT_EQ(vpc::keysWaiting(), 15);
  stuffKeys(std::string("z\0", 2));
  EXPECT_EQ(vpc::keysWaiting(), 1);
  EXPECT_EQ(getKey(), 'z');
}

// All three keys are queued before the first read, so the answers show that the shift state
// belongs to the key just read and not to those still waiting. Ctrl does not count as shift.
TEST_F(Devices, ShiftDownFollowsTheKeyLastRead) {
  headless::key('A', 0x1E, vpc::kLeftShift);
  headless::key('a', 0x1E, vpc::kCtrl);
  headless::extended(kScanShiftTab, vpc::kRightShift);
  EXPECT_EQ(readKey(), 'A');
  EXPECT_EQ(shiftDown(), -1);
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(shiftDown(), 0);
  EXPECT_EQ(readKey(), -15);
  EXPECT_EQ(shiftDown(), -1);
}

// Each character gets one retry. The result is -1 when the whole text went out, otherwise the
// number of characters printed before the stop. fail receives the number of the attempt, counted
// from 0: for "abc", attempt 1 is "b" and attempt 2 its retry, so refusing both leaves "a" printed
// and returns 1.
TEST_F(Devices, PrinterWriteReportsWhereItStopped) {
  struct Case {
    const char* name;
    std::string text;
    std::function<bool(int)> fail;
    int16_t result;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"ready", "abc", nullptr, -1, "abc"},
      {"empty text", "", [](int) { return true; }, -1, ""},
      {"second refused twice", "abc", [](int a) { return a == 1 || a == 2; }, 1, "a"},
      {"second refused once", "abc", [](int a) { return a == 1; }, -1, "abc"},
      {"first refused twice", "abc", [](int a) { return a < 2; }, 0, ""},
  };
  for (const Case& c : cases) {
    // Attaching again starts the attempt count and the printed text afresh, which keeps the cases
    // apart.
    headless::attachPrinter(1, c.fail);
    // 99 is not an expected result, so a call that fails to set it shows up.
    int16_t result = 99;
    printerWrite(1, c.text, result);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(headless::printed(1), c.printed) << c.name;
  }
}

TEST_F(Devices, PrinterWithoutDeviceOrOnABadPortIsNotReady) {
  int16_t result = 99;
  printerWrite(2, "abc", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(printerReady(2), 0);
  headless::attachPrinter(1);
  EXPECT_EQ(printerReady(0), 0);
  EXPECT_EQ(printerReady(4), 0);
  printerWrite(9, "abc", result);
  EXPECT_EQ(result, 0);
}

// Attempt 0 is the space and attempt 1 the backspace. Unlike printerWrite there is no retry, so a
// single refusal of either one makes the printer not ready.
TEST_F(Devices, PrinterReadySendsSpaceThenBackspace) {
  headless::attachPrinter(1);
  EXPECT_EQ(printerReady(1), -1);
  EXPECT_EQ(headless::printed(1), " \b");
  headless::attachPrinter(1, [](int a) { return a == 1; });
  EXPECT_EQ(printerReady(1), 0);
  headless::attachPrinter(1, [](int a) { return a == 0; });
  EXPECT_EQ(printerReady(1), 0);
  EXPECT_EQ(headless::printed(1), "");  // the backspace is not tried after a refused space
}

std::vector<vpc::Note> oneTick(std::vector<int> hertz) {
  std::vector<vpc::Note> notes;
  for (int hz : hertz) notes.push_back({hz, 1});
  return notes;
}

// Entry i is tune i + 1. The first five are single notes of five ticks, each an octave above the
// one before; the rest are runs of one-tick notes.
TEST_F(Devices, PlayTuneWaitsATickThenPlaysTheTune) {
  const std::vector<std::vector<vpc::Note>> expected = {
      {{100, 5}}, {{200, 5}}, {{400, 5}}, {{800, 5}}, {{1600, 5}},
      oneTick({659, 523, 659, 523}),
      oneTick({300, 350, 400, 450, 500, 550, 600, 650, 700, 750}),
      oneTick({1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700}),
      oneTick({200, 400, 800, 1600, 3200, 6400}),
      oneTick({220, 330, 440, 660, 880, 1319, 1760}),
  };
  for (int16_t n = 1; n <= 10; ++n) playTune(n);
  auto played = headless::tunes();
  ASSERT_EQ(played.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(played[i], expected[i]) << i + 1;
}

// The one-tick wait comes even for a number without a tune, so the clock still moves on by one.
TEST_F(Devices, PlayTuneOutsideTheRangeOnlyWaits) {
  for (int16_t n : {0, 11, -1}) {
    uint32_t before = tickCount();
    playTune(n);
    EXPECT_EQ(tickCount(), before + 1) << n;
  }
  EXPECT_TRUE(headless::tunes().empty());
}

TEST_F(Devices, WaitTicksCountsChangesOfTheCounter) {
  headless::advanceTicks(5);
  uint32_t before = tickCount();
  waitTicks(3);
  EXPECT_EQ(tickCount(), before + 3);
  // Microseconds are compared here because a wait shorter than a tick would not show in the tick
  // counter.
  uint64_t now = headless::nowMicros();
  waitTicks(0);
  waitTicks(-4);
  EXPECT_EQ(headless::nowMicros(), now);
}

// A delay unit is about 1/44 of a tick, and its share of the loop count must fit in 16 unsigned
// bits. The length may be off by 100 microseconds; zero or negative units take no time at all.
TEST_F(Devices, FortyFourDelayUnitsLastAboutOneTick) {
  int32_t loops = loopsPerTick();
  EXPECT_LE(loops / 44, 0xFFFF);
  uint64_t start = headless::nowMicros();
  delayUnits(44, loops);
  double elapsed = double(headless::nowMicros() - start);
  EXPECT_NEAR(elapsed, 1e6 / vpc::kTicksPerSecond, 100);
  start = headless::nowMicros();
  delayUnits(0, loops);
  delayUnits(-3, loops);
  EXPECT_EQ(headless::nowMicros(), start);
}

}  // namespace
