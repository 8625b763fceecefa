/*
 * Plays a screen change as a series of partial copies from the prepared final picture, with two
 * effects also moving pieces of the old one. The copies go through showAt, which can place picture
 * cells at a shifted screen position. Steps are paced by delay units, by clock ticks or by a zero
 * sleep. The effects that scroll the live screen keep the mouse hidden for their whole run.
 */
#include "screens/transition_effects.h"

#include <algorithm>

#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace scrndisp::effects {

namespace {

constexpr int kWidth = 80;
constexpr int16_t kActivePage = 255;

// Measured once, the first time the split or the wipe runs, and kept for the run.
int32_t keptLoops = 0;
// Zero marks the loop count as not measured, so after the hook has run the next use calibrates
// again.
const vpc::ResetHook resetLoops([] { keptLoops = 0; });

int32_t calibratedLoops() {
  if (keptLoops == 0) keptLoops = console::loopsPerTick();
  return keptLoops;
}

// Copies picture rows/columns starting at (srcRow, srcCol) to the screen rectangle.
void showAt(const Picture& pic, int srcRow, int srcCol, int top, int left, int bottom,
            int right) {
  console::restoreBlockStrided(int16_t(top), int16_t(left), int16_t(bottom), int16_t(right),
                               kWidth, &pic[size_t(srcRow - 1) * kWidth + (srcCol - 1)]);
}

void showInPlace(const Picture& pic, int top, int left, int bottom, int right) {
  showAt(pic, top, left, top, left, bottom, right);
}

void showAll(const Pictures& p) { showInPlace(p.final, 1, 1, p.bottom, kWidth); }

// The steps without a wait still have to reach the terminal one by one; a zero-length
// sleep is a wait, and a wait presents the screen.
void presentStep() { vpc::sleepMicros(0); }

}  // namespace

// The old halves move apart while the final picture opens between them. At d = 40 old columns 2 to
// 40 land on 1 to 39, old 41 to 79 on 42 to 80, and final columns 40 to 41 fill the gap. The last
// step, d = 2, leaves columns 1 and 80 old, which showAll replaces.
void split(const Pictures& p) {
  const int32_t loops = calibratedLoops();
  const int b = p.bottom;
  for (int d = 40; d >= 2; --d) {
    console::delayUnits(int16_t(d), loops);
    showAt(p.old, 1, 42 - d, 1, 1, b, d - 1);
    showAt(p.old, 1, 41, 1, 82 - d, b, kWidth);
    showInPlace(p.final, 1, d, b, 81 - d);
  }
  showAll(p);
}

void dissolve(const Pictures& p) {
  for (int phase = 3; phase >= 0; --phase)
    for (int r0 = 1; r0 <= p.bottom; r0 += 4)
      for (int k = 3; k >= 0; --k) {
        const int r = r0 + k;
        if (r > p.bottom) continue;
        for (int c = 1; c <= 77; c += 4) {
          int col = c + phase + k;
          // Wrapping by 80, a multiple of 4, keeps the column's place in its group of four, so the
          // four phases together cover the whole row. In phase 3 with k = 3, c = 77 gives 83 and
          // so column 3.
          if (col > kWidth) col -= kWidth;
          showInPlace(p.final, r, col, r, col);
        }
        presentStep();
      }
}

// For rows 1 to 25 and columns 1 to 80 the centre is row 13, column 40, and the delay is min(150 /
// 13, 480 / 40) = 11. The rectangle must start at 1 or higher, or a centre could be 0 and divide
// by zero.
int16_t explodingBoxDelay(const Rect& image) {
  const int cr = image.top + (image.bottom - image.top) / 2;
  const int cc = image.left + (image.right - image.left) / 2;
  return int16_t(std::min(150 / cr, 480 / cc));
}

void explodingBox(const Pictures& p) {
  const int32_t loops = console::loopsPerTick();
  const Rect& box = p.image;
  const int cr = box.top + (box.bottom - box.top) / 2;
  const int cc = box.left + (box.right - box.left) / 2;
  const int16_t delay = explodingBoxDelay(box);
  for (int c = cc; c >= box.left; c -= 2) {
    // The row follows the column in proportion: with centre row 13, column 40, c = 20 gives row 6
    // and a box of rows 6 to 20, columns 20 to 60.
    const int r = std::max(c * cr / cc, box.top);
    showInPlace(p.final, r, c, 2 * cr - r, 2 * cc - c);
    console::delayUnits(delay, loops);
  }
  // Steps of two columns and rounded halves can miss the edges: from centre 40 the last box spans
  // columns 2 to 78 of 1 to 80.
  showInPlace(p.final, box.top, box.left, box.bottom, box.right);
}

void fromTop(const Pictures& p) {
  const int b = p.bottom;
  console::mouseHide();
  for (int c = 1; c <= b - 1; ++c) {
    console::scrollWindowDown(int16_t(c), 1, int16_t(b), kWidth, 1, kActivePage);
    // The picture slides in with its lowest row leading: at c = 1 row b stands on row 1. The loop
    // stops one row short, and showAll completes it.
    showAt(p.final, b - c + 1, 1, 1, 1, c, kWidth);
    console::waitTicks(1);
  }
  showAll(p);
  console::mouseShow();
}

void fromLeft(const Pictures& p) {
  const int b = p.bottom;
  console::mouseHide();
  for (int c = 1; c <= 79; c += 2) {
    console::scrollWindowRight(1, int16_t(c), int16_t(b), kWidth, 1, kActivePage);
    showAt(p.final, 1, 81 - c, 1, 1, b, c);
    presentStep();
  }
  // The last step showed columns 2 to 80 at 1 to 79, one place too far left.
  showAll(p);
  console::mouseShow();
}

void fromRight(const Pictures& p) {
  const int b = p.bottom;
  console::mouseHide();
  // Ends at c = 1, where the copy is the full picture in place, so no closing showAll is needed.
  for (int c = 77; c >= 1; c -= 2) {
    console::scrollWindowLeft(1, 1, int16_t(b), int16_t(c + 2), 1, kActivePage);
    showAt(p.final, 1, 1, 1, c, b, kWidth);
    presentStep();
  }
  console::mouseShow();
}

void fromBottom(const Pictures& p) {
  const int b = p.bottom;
  console::mouseHide();
  for (int r = b; r >= 2; --r) {
    console::scrollWindowUp(1, 1, int16_t(r), kWidth, 1, kActivePage);
    showAt(p.final, 1, 1, r, 1, b, kWidth);
    console::waitTicks(1);
  }
  showAll(p);
  console::mouseShow();
}

void wipe(const Pictures& p) {
  const int32_t loops = calibratedLoops();
  const int b = p.bottom;
  console::mouseHide();
  for (int c = 79; c >= 1; --c) {
    showAt(p.old, 1, c + 1, 1, c, b, c);
    console::delayUnits(9, loops);
    if (c > 2) {
      // The scrolled strip widens from 2 columns left of c at c = 79 to 10 from c = 71 on.
      const int n = std::min(std::max(81 - c, 1), 10);
      console::scrollWindowLeft(1, int16_t(std::max(1, c - n)), int16_t(b), int16_t(c), 2,
                                kActivePage);
    }
    showInPlace(p.final, 1, c, b, c + 1);
  }
  console::mouseShow();
}

void blinds(const Pictures& p) {
  for (int band = 0; band <= 9; ++band) {
    for (int c = 1; c <= 71; c += 10) showInPlace(p.final, 1, c, p.bottom, c + band);
    console::waitTicks(1);
  }
}

// Covers the old screen without scrolling it; at b = 80 the source column is 1, so the picture
// ends in place.
void overLeft(const Pictures& p) {
  for (int b = 2; b <= kWidth; b += 2) {
    showAt(p.final, 1, 81 - b, 1, 1, p.bottom, b);
    presentStep();
  }
}

}  // namespace scrndisp::effects
