// The effects behind showScreen: each one moves the screen from its current picture to
// the prepared final one, step by step.
#pragma once

#include <cstdint>
#include <vector>

namespace scrndisp::effects {

// B rows of 80 cells (character low byte, attribute high byte), row 1 first.
using Picture = std::vector<uint16_t>;

struct Rect {
  int top, left, bottom, right;
};

struct Pictures {
  int bottom;         // B: the effects work on screen rows 1 ... B
  Rect image;         // the image's rectangle
  Picture final;      // the screen as it must end
  Picture old;        // the screen as it was (split and wipe only)
};

void split(const Pictures& p);        // 2
void dissolve(const Pictures& p);     // 3
void explodingBox(const Pictures& p); // 4
void fromTop(const Pictures& p);      // 5
void fromLeft(const Pictures& p);     // 6
void fromRight(const Pictures& p);    // 7
void fromBottom(const Pictures& p);   // 8
void wipe(const Pictures& p);         // 9
void blinds(const Pictures& p);       // 10
void overLeft(const Pictures& p);     // 11

// The exploding box's step delay in delay units for a rectangle.
int16_t explodingBoxDelay(const Rect& image);

}  // namespace scrndisp::effects
