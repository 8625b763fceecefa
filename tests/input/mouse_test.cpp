// Mouse services through the driver of the virtual PC.
#include <gtest/gtest.h>

#include "console/mouse.h"
#include "platform/headless.h"

namespace {

using namespace console;

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start();
    int16_t result = 0;
    mouseReset(result);
    // A failed assertion in SetUp keeps the test body from running, so the tests below can count
    // on a driver that is present.
    ASSERT_EQ(result, -1);
    ASSERT_EQ(mousePresent, 0xFF);
  }
  void TearDown() override { headless::stop(); }
};

TEST(MouseAbsent, EveryOperationIsInert) {
  headless::Options options;
  options.mouse = false;
  headless::start(options);
  // Nonzero starting values here and below prove that the calls store zeros themselves. OR-ing the
  // results gives 0 just when each of them is 0.
  int16_t result = 5;
  mouseReset(result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mousePresent, 0);
  headless::mousePress(1, 10, 10);
  mouseShow();
  mouseSetPosition(80, 80);
  int16_t a = 7, b = 7, c = 7, d = 7;
  mouseState(a, b, c);
  EXPECT_EQ(a | b | c, 0);
  mouseStatePixels(a, b, c);
  EXPECT_EQ(a | b | c, 0);
  mousePresses(1, a, b, c, d);
  EXPECT_EQ(a | b | c | d, 0);
  a = 3, b = c = d = 7;
  mouseCall(a, b, c, d);
  EXPECT_EQ(a | b | c | d, 0);
  std::vector<uint8_t> state{1};
  mouseSaveState(state);
  EXPECT_TRUE(state.empty());
  headless::stop();
}

TEST_F(Mouse, StateGivesOneBasedCellsAndPixels) {
  headless::mousePress(2, 10, 5);
  headless::deliver();
  int16_t col, row, buttons;
  mouseState(col, row, buttons);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(buttons, 2);
  int16_t x, y;
  mouseStatePixels(x, y, buttons);
  // Cells are eight pixels wide and high and count from 1: column 10 gives (10 - 1) * 8 = 72, row
  // 5 gives 32.
  EXPECT_EQ(x, 72);
  EXPECT_EQ(y, 32);
}

TEST_F(Mouse, PressesCountSinceTheLastCall) {
  headless::mousePress(1, 20, 7);
  headless::mouseRelease(1, 20, 7);
  headless::mousePress(1, 30, 9);
  headless::deliver();
  int16_t status, count, x, y;
  mousePresses(1, status, count, x, y);
  // Button 1 is still down after its second press. The position is that of the last press, column
  // 30 and row 9, and the release is not counted.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(x, 29 * 8);
  EXPECT_EQ(y, 8 * 8);
  // Reading the count clears it, so the same question now gives 0. Button 2 was not pressed and
  // has its own count.
  mousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 0);
  mousePresses(2, status, count, x, y);
  EXPECT_EQ(count, 0);
}

TEST_F(Mouse, WindowConfinesThePointerToCells) {
  // The order is top, left, bottom, right in cells, whereas mouseSetPosition takes pixels, x
  // first.
  mouseSetWindow(5, 10, 8, 20);
  int16_t col, row, buttons;
  mouseSetPosition(0, 0);
  mouseState(col, row, buttons);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 5);
  mouseSetPosition(2000, 2000);
  mouseState(col, row, buttons);
  EXPECT_EQ(col, 20);
  EXPECT_EQ(row, 8);
}

TEST_F(Mouse, CursorStyleBuildsThePointerMasks) {
  struct Case { int16_t fg, bg; uint8_t andAttr, xorAttr; };
  // The pointer's attribute is the cell's, ANDed and then XORed. Colours 15 on 4 clear it and set
  // 0x4F; -1 keeps that half (F, then 0); -2 flips its three colour bits (F, then 7). Background
  // 12 loses its top bit and becomes 4.
  const Case cases[] = {
      {15, 4, 0x00, 0x4F},
      {-1, -1, 0xFF, 0x00},
      {-2, -2, 0xFF, 0x77},
      {-1, 12, 0x0F, 0x40},  // background takes only its three colour bits
      {2, -1, 0xF0, 0x02},
  };
  for (const Case& c : cases) {
    mouseSetCursorStyle(c.fg, c.bg);
    vpc::PointerView v = vpc::pointerView();
    EXPECT_EQ(v.andChar, 0xFF) << c.fg << "," << c.bg;
    EXPECT_EQ(v.xorChar, 0x00) << c.fg << "," << c.bg;
    EXPECT_EQ(v.andAttr, c.andAttr) << c.fg << "," << c.bg;
    EXPECT_EQ(v.xorAttr, c.xorAttr) << c.fg << "," << c.bg;
  }
}

TEST_F(Mouse, RestoringTheSavedStateLeavesAPressPending) {
  headless::mousePress(1, 3, 4);
  headless::deliver();
  std::vector<uint8_t> saved;
  // The state must be saved before the first mousePresses, because that call clears the count
  // which the restore has to bring back.
  mouseSaveState(saved);
  ASSERT_FALSE(saved.empty());
  int16_t status, count, x, y;
  mousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 1);
  mouseRestoreState(saved);
  mousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 24);
}

TEST_F(Mouse, RawCallPassesRegisters) {
  mouseSetPosition(40, 24);
  // Function 3 of the mouse driver returns the position in CX and DX, in pixels.
  int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  mouseCall(ax, bx, cx, dx);
  EXPECT_EQ(cx, 40);
  EXPECT_EQ(dx, 24);
  mouseShow();
  EXPECT_TRUE(vpc::pointerView().visible);
  mouseHide();
  EXPECT_FALSE(vpc::pointerView().visible);
}

}  // namespace
