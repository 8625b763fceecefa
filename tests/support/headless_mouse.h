// A fresh headless machine for every test, its mouse driver reset so the mouse answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "console/mouse.h"
#include "platform/headless.h"

namespace test_support {

class HeadlessWithMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start();
    int16_t result;
    console::mouseReset(result);
  }
  void TearDown() override { headless::stop(); }
};

}  // namespace test_support
