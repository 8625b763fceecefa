/*
 * Checks where the 80-column screen sits in a terminal of another size, and how mouse reports are
 * moved onto it. The first test compares the margins that centre works out; the second sends a run
 * of reports through toScreen with one shared place, because whether a press counts depends on
 * where it began.
 */
#include "platform/terminal_place.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenPlace, CentredOnALargerTerminal) {
  // Half the spare space, rounded down: 120 x 40 with 25 rows gives (40 - 25) / 2 = 7 and (120 -
  // 80) / 2 = 20. A terminal smaller than the screen gives 0, not a negative margin.
  struct Case { int cols, lines, rows, row0, col0; };
  const Case cases[] = {
      {80, 25, 25, 0, 0}, {120, 40, 25, 7, 20}, {81, 26, 25, 0, 0}, {100, 50, 43, 3, 10}, {60, 20, 25, 0, 0},
  };
  for (const Case& c : cases) {
    vpc::ScreenPlace place;
    vpc::centre(place, c.cols, c.lines, c.rows);
    EXPECT_EQ(place.row0, c.row0) << c.cols << " x " << c.lines;
    EXPECT_EQ(place.col0, c.col0) << c.cols << " x " << c.lines;
  }
}

// Reports in terminal cells (1-based, as the terminal sends them) on a 120 x 40
// terminal, one after another, and where the program gets them in screen cells.
TEST(ScreenPlace, MouseReportsMoveOntoTheScreen) {
  struct Step { int col, row, buttons; int screenCol, screenRow, screenButtons; const char* what; };
  // The order matters: a press begun in the margin stays ignored until its release.
  const Step steps[] = {
      {31, 13, 1, 11, 6, 1, "a press inside"},
      {31, 13, 0, 11, 6, 0, "its release"},
      {5, 2, 0, 1, 1, 0, "motion in the top-left margin: at the corner"},
      {5, 20, 1, 1, 13, 0, "a press in the left margin does not press"},
      {40, 20, 1, 20, 13, 0, "dragged onto the screen it is still not pressed"},
      {40, 20, 0, 20, 13, 0, "released"},
      {100, 32, 2, 80, 25, 2, "a press on the bottom-right cell"},
      {110, 38, 2, 80, 25, 2, "dragged off the screen it stays held, at the edge"},
      {110, 38, 0, 80, 25, 0, "released outside"},
  };
  vpc::ScreenPlace place;
  vpc::centre(place, 120, 40, 25);
  for (const Step& s : steps) {
    vpc::InputEvent e;
    e.kind = vpc::InputEvent::Kind::Mouse;
    // Events carry pixels, 8 to a cell: column 31 is 240, less the margin of 160 leaves 80, which
    // is column 11.
    e.x = (s.col - 1) * 8;
    e.y = (s.row - 1) * 8;
    e.buttons = s.buttons;
    vpc::toScreen(place, e);
    EXPECT_EQ(e.x / 8 + 1, s.screenCol) << s.what;
    EXPECT_EQ(e.y / 8 + 1, s.screenRow) << s.what;
    EXPECT_EQ(e.buttons, s.screenButtons) << s.what;
  }
}

}  // namespace
