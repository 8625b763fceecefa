// The help and message box: its lines, its place below (or above) the cursor centred on
// column 40, its colours and shadow, and the screen given back when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/colours.h"
#include "console/video.h"
#include "forms/messagebox.h"
#include "platform/headless.h"
#include "platform/vpc.h"
#include "../support/headless_mouse.h"

namespace {

using formedit::messageLines;
using formedit::showMessageBox;

TEST(MessageLines, BreaksAtReturnsBlanksAndLongWords) {
  const std::string digits79(79, '7');
  const std::string range = "Value out of range!  \xC4\xC4\xC4\x10( " + digits79 + ")\r-5 .. 5";
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short", {"short"}},
      {"one\rtwo", {"one", "two"}},
      {std::string(64, 'a') + " b", {std::string(64, 'a'), "b"}},
      {std::string(70, 'w'), {std::string(64, 'w'), std::string(6, 'w')}},
      {range, {"Value out of range!  \xC4\xC4\xC4\x10(", digits79.substr(0, 64), digits79.substr(64) + ")",
               "-5 .. 5"}},
      // Past four lines the last one shown is the text after the last line break.
      {"a\rb\rc\rd\re\rlimits", {"a", "b", "c", "limits"}},
  };
  for (const Case& c : cases) EXPECT_EQ(messageLines(c.text), c.lines) << c.text;
}

class MessageBox : public test_support::HeadlessWithMouse {
 protected:
  void cursorAt(int row, int col) { vpc::setCursor(0, row - 1, col - 1); }
  std::string screen() {
    std::string all;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) all += char(headless::charAt(r, c)), all += char(headless::attrAt(r, c));
    return all;
  }
};

TEST_F(MessageBox, BelowTheCursorCentredWithAShadow) {
  console::paintAttribute(1, 1, 25, 80, 0x1F);
  const std::string before = screen();
  cursorAt(5, 3);
  EXPECT_EQ(showMessageBox("Hello there"), 11);
  // Interior exactly as wide as the text: columns 35-45, the frame on 34 and 46.
  EXPECT_EQ(headless::textAt(6, 34, 13), "\xDA" + std::string(11, '\xC4') + "\xBF");
  EXPECT_EQ(headless::textAt(7, 34, 13), "\xB3Hello there\xB3");
  EXPECT_EQ(headless::attrAt(6, 34), 0x31);
  EXPECT_EQ(headless::attrAt(7, 35), 0x30);
  EXPECT_EQ(headless::attrAt(7, 47), 8);
  EXPECT_EQ(headless::attrAt(8, 48), 8);
  EXPECT_EQ(headless::attrAt(9, 36), 8);
  EXPECT_EQ(headless::attrAt(9, 35), 0x1F);
  EXPECT_EQ(headless::attrAt(6, 47), 0x1F);
  showMessageBox("");
  EXPECT_EQ(screen(), before);
  showMessageBox("");  // nothing shown: nothing happens
  EXPECT_EQ(screen(), before);
}

TEST_F(MessageBox, AboveTheCursorOnTheLastRows) {
  cursorAt(23, 40);
  showMessageBox("one\rtwo");
  // Two lines: rows 18-21 with the frame, the shadow on row 22, the cursor row free.
  EXPECT_EQ(headless::textAt(19, 38, 5), "\xB3one\xB3");
  EXPECT_EQ(headless::textAt(21, 38, 5), "\xC0\xC4\xC4\xC4\xD9");
  EXPECT_EQ(headless::attrAt(22, 41), 8);
}

TEST_F(MessageBox, ANewBoxTakesTheShownOneDownFirst) {
  const std::string before = screen();
  cursorAt(5, 1);
  showMessageBox(std::string(60, 'x'));
  cursorAt(10, 1);
  showMessageBox("second");
  EXPECT_EQ(headless::rowBytes(7).find('x'), std::string::npos);
  showMessageBox("");
  EXPECT_EQ(screen(), before);
}

// Where the text cursor is hidden, the terminal's cursor rests on the focus: the
// message's first letter while the box shows, then again where it was before the box.
TEST_F(MessageBox, TheFocusIsOnTheMessageWhileItShows) {
  console::setFocus({3, 7});
  cursorAt(5, 3);
  showMessageBox("Hello there");
  EXPECT_EQ(console::focus(), (console::Focus{7, 35}));
  EXPECT_EQ(headless::charAt(7, 35), 'H');
  cursorAt(10, 1);
  showMessageBox("second");
  EXPECT_EQ(console::focus(), (console::Focus{12, 37}));
  EXPECT_EQ(headless::charAt(12, 37), 's');
  showMessageBox("");
  EXPECT_EQ(console::focus(), (console::Focus{3, 7})) << "the focus from before the first box";
}

TEST_F(MessageBox, MonochromeColours) {
  console::monochromeRequested = true;
  cursorAt(5, 1);
  showMessageBox("mono");
  EXPECT_EQ(headless::attrAt(6, 38), 0x70);
  EXPECT_EQ(headless::attrAt(7, 39), 0x70);
  showMessageBox("");
  console::monochromeRequested = false;
  headless::stop();
  headless::Options options;
  options.adapter = vpc::Adapter::Monochrome;
  headless::start(options);
  cursorAt(5, 1);
  showMessageBox("mono");
  EXPECT_EQ(headless::attrAt(7, 39), 0x70);
}

}  // namespace
