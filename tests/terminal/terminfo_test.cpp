// Capabilities as the renderer writes them.
#include <gtest/gtest.h>

#include "platform/terminal_terminfo.h"

namespace {

// vt100's description pads its cursor and clearing capabilities with "$<n>" delays.
TEST(Terminfo, PaddingIsDroppedFromCapabilities) {
  ASSERT_TRUE(vpc::terminfo::load("vt100", -1));
  for (const char* name : {"cup", "clear", "el", "sgr0", "bold"}) {
    const std::string cap = vpc::terminfo::text(name);
    EXPECT_EQ(cap.find("$<"), std::string::npos) << name << ": " << cap;
  }
  EXPECT_EQ(vpc::terminfo::format(vpc::terminfo::text("cup"), 4, 9), "\x1b[5;10H");
}

}  // namespace
