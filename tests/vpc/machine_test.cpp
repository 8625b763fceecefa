// The virtual PC's own state: key ring, shift flags, mouse driver, tick clock, printers.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/vpc.h"

namespace {

// Drives the vpc calls directly while headless supplies scripted input, clock ticks and printers.
// The fixture starts a machine before each test and stops it afterwards, so the key ring, mouse
// counters and clock begin fresh; tests declared with plain TEST start and stop their own. Within
// a test the order of calls matters, since many checks depend on state left by the call before.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override { headless::start(); }
  void TearDown() override { headless::stop(); }
};

// Takes ax by value so that a test can pass a literal function number, and returns what the driver
// left there. The other three carry arguments in and results out.
int mouse(int ax, int& bx, int& cx, int& dx) {
  vpc::mouseInterrupt(ax, bx, cx, dx);
  return ax;
}

TEST_F(Machine, KeyRingHoldsFifteenKeysInOrder) {
  for (int i = 0; i < 16; ++i) {
    bool stored = vpc::pushKey({static_cast<uint8_t>('a' + i), 0, 0});
    EXPECT_EQ(stored, i < 15) << i;
  }
  EXPECT_EQ(vpc::keysWaiting(), 15);
  vpc::BiosKey next;
  // keyStatus only peeks, so 'a' is still there for the first readKey below.
  ASSERT_TRUE(vpc::keyStatus(&next));
  EXPECT_EQ(next.ascii, 'a');
  for (int i = 0; i < 15; ++i) EXPECT_EQ(vpc::readKey().ascii, 'a' + i);
  EXPECT_FALSE(vpc::keyStatus());
}

TEST_F(Machine, RewriteReplacesContentsAndShiftFollowsKeyRead) {
  vpc::pushKey({'x', 0, 0});
  const vpc::BiosKey keys[] = {{0, 59, vpc::kLeftShift}, {'y', 21, 0}};
  vpc::rewriteKeyBuffer(keys, 2);
  EXPECT_EQ(vpc::keysWaiting(), 2);
  // A key's shift flags take effect when it is read, not when it enters the buffer; reading 'y',
  // which carries 0, clears them again.
  EXPECT_EQ(vpc::shiftFlags(), 0);
  EXPECT_EQ(vpc::readKey().scan, 59);
  EXPECT_EQ(vpc::shiftFlags(), vpc::kLeftShift);
  EXPECT_EQ(vpc::readKey().ascii, 'y');
  EXPECT_EQ(vpc::shiftFlags(), 0);
}

TEST_F(Machine, ReadKeyTakesScriptedKeysAndFailsClearlyWhenExhausted) {
  headless::ticks(3);
  headless::keys("q");
  EXPECT_EQ(vpc::readKey().ascii, 'q');
  // readKey had to play the three scripted ticks before it reached the key.
  EXPECT_EQ(vpc::tickCount(), 3u);
  EXPECT_THROW(vpc::readKey(), headless::ScriptExhausted);
}

TEST_F(Machine, MousePressCountersAndLastPressPlace) {
  int bx = 0, cx = 0, dx = 0;
  EXPECT_EQ(mouse(0, bx, cx, dx), -1);
  headless::mousePress(1, 10, 5);
  headless::mouseRelease(1, 10, 5);
  headless::mousePress(1, 20, 7);
  headless::deliver();
  // bx selects the button on entry (0 is left) and returns the count, so it is set again before
  // each query.
  bx = 0;
  EXPECT_EQ(mouse(5, bx, cx, dx), 1);  // left held
  EXPECT_EQ(bx, 2);
  // Positions come back in pixels, 8 to a cell: column 20 gives 152 and row 7 gives 48, the place
  // of the second press.
  EXPECT_EQ(cx, 19 * 8);
  EXPECT_EQ(dx, 6 * 8);
  bx = 0;
  mouse(5, bx, cx, dx);
  EXPECT_EQ(bx, 0) << "the count resets when read";
  bx = 0;
  // Function 6 counts releases separately, so reading the presses has not cleared this one.
  mouse(6, bx, cx, dx);
  EXPECT_EQ(bx, 1);
}

TEST_F(Machine, ConfinementClampsReportsAndPosition) {
  // Function 7 limits x to 80..160 and function 8 limits y to 16..40, so the corner reports below
  // land on those edges.
  int bx = 0, cx = 8 * 10, dx = 8 * 20;
  mouse(7, bx, cx, dx);
  cx = 8 * 5;
  dx = 8 * 2;  // reversed limits are swapped
  mouse(8, bx, cx, dx);
  vpc::mouseReport(0, 0, 0);
  mouse(3, bx, cx, dx);
  EXPECT_EQ(cx, 80);
  EXPECT_EQ(dx, 16);
  vpc::mouseReport(639, 199, 0);
  mouse(3, bx, cx, dx);
  EXPECT_EQ(cx, 160);
  EXPECT_EQ(dx, 40);
}

TEST_F(Machine, ShowCounterAndSavedStateRestore) {
  int bx = 0, cx = 0, dx = 0;
  mouse(0, bx, cx, dx);
  EXPECT_FALSE(vpc::pointerView().visible);
  mouse(1, bx, cx, dx);
  EXPECT_TRUE(vpc::pointerView().visible);
  mouse(2, bx, cx, dx);
  mouse(2, bx, cx, dx);
  mouse(1, bx, cx, dx);
  EXPECT_FALSE(vpc::pointerView().visible) << "two hides need two shows";
  int ax = 0x15;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  // Function 15h returns in bx the buffer size that 16h and 17h need, so it must come first.
  std::vector<uint8_t> saved(bx);
  ax = 0x16;
  vpc::mouseInterrupt(ax, bx, cx, dx, saved.data());
  // This show balances the second hide; restoring the saved state must undo it, which proves the
  // hide count is saved too.
  mouse(1, bx, cx, dx);
  EXPECT_TRUE(vpc::pointerView().visible);
  ax = 0x17;
  vpc::mouseInterrupt(ax, bx, cx, dx, saved.data());
  EXPECT_FALSE(vpc::pointerView().visible);
}

TEST(MachineWithoutMouse, DriverCallsAreInert) {
  headless::Options o;
  o.mouse = false;
  headless::start(o);
  int ax = 0, bx = 7, cx = 7, dx = 7;
  vpc::mouseInterrupt(ax, bx, cx, dx);
  // An installed driver answers this reset with -1.
  EXPECT_EQ(ax, 0);
  EXPECT_FALSE(vpc::mouseVectorInstalled());
  headless::stop();
}

TEST_F(Machine, TickWaitsAdvanceTheVirtualClockExactly) {
  EXPECT_EQ(vpc::tickCount(), 0u);
  for (int i = 1; i <= 40; ++i) {
    vpc::waitTickChange();
    EXPECT_EQ(vpc::tickCount(), static_cast<uint32_t>(i));
  }
  headless::advanceTicks(18);
  EXPECT_EQ(vpc::tickCount(), 58u);
}

TEST_F(Machine, PrinterWithoutDeviceIsNotReady) {
  const uint8_t s = vpc::printerPrint(0, 'A');
  EXPECT_FALSE(s & vpc::kPrnSelected);
  // attachPrinter counts from 1 and printerPrint from 0, so both mean the same printer. The 'A'
  // sent before attaching is not kept.
  headless::attachPrinter(1);
  EXPECT_EQ(vpc::printerPrint(0, 'A') & vpc::kPrnSelected, vpc::kPrnSelected);
  EXPECT_EQ(headless::printed(1), "A");
}

TEST_F(Machine, AdapterAnswersDifferForMonochrome) {
  EXPECT_EQ(vpc::biosByte(0x63), 0xD4);
  EXPECT_EQ(vpc::readDisplayCombination().al, 0x1A);
  vpc::setAdapter(vpc::Adapter::Monochrome);
  EXPECT_EQ(vpc::biosByte(0x63), 0xB4);
  EXPECT_EQ(vpc::videoMode(), 7);
  EXPECT_NE(vpc::readDisplayCombination().al, 0x1A);
  EXPECT_EQ(vpc::readEgaInformation().bl, 0x10);
}

TEST_F(Machine, RowsSetPageSizeAndRowsByte) {
  EXPECT_EQ(vpc::pageSizeBytes(), 4096);
  vpc::setTextRows(50);
  // The byte holds the last row's index, one less than the row count.
  EXPECT_EQ(vpc::biosByte(0x84), 49);
  EXPECT_GE(vpc::pageSizeBytes(), 80 * 50 * 2);
}

}  // namespace

namespace {

TEST(HeadlessScreen, RowTextShowsCodePage437Glyphs) {
  headless::start();
  uint8_t* cells = vpc::pageMemory(0);
  cells[0] = 0xC9;  // double-line corner
  cells[2] = 0x04;  // diamond
  cells[4] = 'A';
  // rowText is UTF-8: the two glyphs take three bytes each and 'A' one, hence 7, while rowBytes
  // has one byte per cell.
  EXPECT_EQ(headless::rowText(1).substr(0, 7), "\u2554\u2666A");
  EXPECT_EQ(headless::rowBytes(1).substr(0, 3), "\xC9\x04" "A");
  headless::stop();
}

}  // namespace
