// A fresh headless machine per test, with the display detected anew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "console/video.h"
#include "platform/headless.h"
#include "platform/vpc.h"

// Gives each test its own machine, started with default options before the body and stopped after
// it. The helpers address text page memory directly, with 1-based rows and columns, so a test can
// set up or inspect cells without going through the console code.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override { headless::stop(); }
  // Stops the running machine first, so a test body can call this again to switch options.
  void start(const headless::Options& options) {
    headless::stop();
    headless::start(options);
  }
  static uint8_t* page(int p) { return vpc::pageMemory(p); }
  // A cell is a character byte, then an attribute byte: row 2, column 3 is at (80 + 2) * 2 = 164,
  // its attribute at 165.
  static uint8_t ch(int p, int row, int col) { return page(p)[((row - 1) * 80 + col - 1) * 2]; }
  static uint8_t at(int p, int row, int col) {
    return page(p)[((row - 1) * 80 + col - 1) * 2 + 1];
  }
  static void setCell(int p, int row, int col, uint8_t c, uint8_t a) {
    page(p)[((row - 1) * 80 + col - 1) * 2] = c;
    page(p)[((row - 1) * 80 + col - 1) * 2 + 1] = a;
  }
  // Every cell of the page to one character and attribute.
  static void fillPage(int p, uint8_t c, uint8_t a) {
    for (int r = 1; r <= vpc::kMaxRows; ++r)
      for (int col = 1; col <= 80; ++col) setCell(p, r, col, c, a);
  }
  static std::string text(int p, int row, int col, int length) {
    std::string s;
    for (int k = 0; k < length; ++k) s += char(ch(p, row, col + k));
    return s;
  }
};
