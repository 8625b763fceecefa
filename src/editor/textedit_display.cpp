// The editor's window: the ruler, the frame with its numbers and thumbs, the text rows,
// keeping the view on the cursor, and the scroll steps that move the screen's contents.
#include <algorithm>
#include <string>

#include "console/video.h"
#include "editor/textedit_internal.h"
#include "platform/vpc.h"

namespace textedit {

namespace {

// Given in place of an attribute when a scroll has exposed rows or columns to fill.
constexpr int16_t kCharsOnly = 255;
constexpr int16_t kTrackAttr = 112, kNumberAttr = 63, kColonAttr = 48;
constexpr char kTrack = char(176), kThumb = char(8);

// A number rather than a flag, so that outerRect can add it to the edges.
int16_t frameWidth() { return ed.st->framed ? 1 : 0; }

// The characters of window row k (0-based) as shown: its line from column `from`.
std::string rowText(int k, int from, int count) {
  // May lie beyond the last line when the view is near the end of the text; such rows are shown
  // blank, which erases what stood there.
  const int n = ed.st->viewLine + k;
  if (n > lineCount()) return std::string(size_t(std::max(count, 0)), ' ');  // past line N
  return slice(line(int16_t(n)), from, count);
}

// Rows are counted from the top of the window, and the caller keeps first + count within s.rows.
void drawRows(int first, int count, int16_t attr) {
  const TextEditState& s = *ed.st;
  for (int k = first; k < first + count; ++k)
    console::printAt(rowText(k, s.viewColumn, s.columns), int16_t(s.screenTop + k),
                     s.screenLeft, attr);
}

// Fills a vertical strip of the window after a sideways scroll; the text column is the view's
// column plus the strip's offset.
void drawColumns(int first, int count) {
  const TextEditState& s = *ed.st;
  for (int k = 0; k < s.rows; ++k)
    console::printAt(rowText(k, s.viewColumn + first, count), int16_t(s.screenTop + k),
                     int16_t(s.screenLeft + first), kCharsOnly);
}

// The number in decimal, cut to its first `width` digits, blank-padded.
std::string numberField(int value, int width) {
  std::string digits = std::to_string(value);
  // One resize does both jobs: 12 in width 4 becomes "12" and two blanks, 12345 becomes "1234".
  digits.resize(size_t(width), ' ');
  return digits;
}

// With screenTop 5 and 10 rows, the rectangle covers rows 4..15 with a frame and 5..14 without.
Rect outerRect() {
  const TextEditState& s = *ed.st;
  const int16_t f = frameWidth();
  return {int16_t(s.screenTop - f), int16_t(s.screenLeft - f),
          int16_t(s.screenTop + s.rows + f - 1), int16_t(s.screenLeft + s.columns + f - 1)};
}

// Puts back from the saved screen the part of rectangle `r` outside `keep`.
void uncover(const Rect& r, const Rect& keep) {
  auto restore = [](int16_t top, int16_t left, int16_t bottom, int16_t right) {
    // An empty strip is skipped, and so is one that reaches below the rows that were saved, as the
    // buffer holds nothing for them.
    if (top > bottom || left > right || bottom > ed.savedRows) return;
    // The saved screen is stored row by row from cell (1, 1), so row 3, column 5 is at index 2 *
    // kCols + 4. The stride is a full screen row, however narrow the strip.
    console::restoreBlockStrided(top, left, bottom, right, vpc::kCols,
                                 &ed.savedScreen[size_t((top - 1) * vpc::kCols + left - 1)]);
  };
  // Four strips: below, right of, above and left of the kept part. They may overlap at the
  // corners, which does no harm since they copy the same saved cells. If r runs over rows 2..10
  // and keep ends at 7, the first one restores 8..10.
  restore(std::max<int16_t>(r.top, int16_t(keep.bottom + 1)), r.left, r.bottom, r.right);
  restore(r.top, std::max<int16_t>(r.left, int16_t(keep.right + 1)), r.bottom, r.right);
  restore(r.top, r.left, std::min<int16_t>(r.bottom, int16_t(keep.top - 1)), r.right);
  restore(r.top, r.left, r.bottom, std::min<int16_t>(r.right, int16_t(keep.left - 1)));
}

void drawFrame() {
  const TextEditState& s = *ed.st;
  // B and E are the row and column just past the text, where the frame's bottom and right edges
  // lie.
  const int16_t R = s.screenTop, L = s.screenLeft, B = int16_t(R + s.rows),
                E = int16_t(L + s.columns);
  const int16_t fa = ed.frameAttr;
  console::printAt("\x04", int16_t(R - 1), int16_t(L - 1), fa);
  drawRuler();
  console::printAt("\x12", int16_t(R - 1), E, fa);
  for (int16_t r = R; r < B; ++r) {
    console::printAt("\xb3", r, int16_t(L - 1), fa);
    console::printAt(std::string(1, kTrack), r, E, kTrackAttr);
  }
  // The arrows replace the first and last track cells, so they follow the loop that draws the
  // track.
  console::printAt("\x18", R, E, kTrackAttr);
  console::printAt("\x19", int16_t(B - 1), E, kTrackAttr);
  console::printAt("\xc0", B, int16_t(L - 1), fa);
  console::printAt(std::string(4, ' '), B, L, kNumberAttr);
  console::printAt(":", B, int16_t(L + 4), kColonAttr);
  console::printAt(std::string(3, ' '), B, int16_t(L + 5), kNumberAttr);
  // The number fields and the colon take 8 cells and the two arrows 2, which leaves columns - 10
  // for the track. The smallest window, 11 columns wide, still has one track cell.
  console::printAt("\x1b" + std::string(size_t(s.columns - 10), kTrack) + "\x1a", B,
                   int16_t(L + 8), kTrackAttr);
  console::printAt("\x04", B, E, fa);
  // No cursor line or column is 0, so the next drawNumbers writes both numbers and thumbs into the
  // new frame.
  ed.shownLine = ed.shownColumn = 0;
}

// Compares the cursor with what was last shown and redraws what changed, so it can run after every
// key at little cost.
void drawNumbers() {
  const TextEditState& s = *ed.st;
  const int16_t R = s.screenTop, L = s.screenLeft, B = int16_t(R + s.rows),
                E = int16_t(L + s.columns);
  if (s.cursorLine != ed.shownLine) {
    console::printAt(numberField(s.cursorLine, 4), B, L, kNumberAttr);
    const int p = s.lastLine < s.rows
                      ? 0
                      : std::min<int>(int(int32_t(s.rows - 3) * s.cursorLine / s.lastLine),
                                      s.rows - 3);
    // The old thumb is erased before the new one is drawn; the other way round, a thumb that had
    // not moved would vanish.
    console::printAt(std::string(1, kTrack), int16_t(R + ed.vThumb + 1), E, kTrackAttr);
    console::printAt(std::string(1, kThumb), int16_t(R + p + 1), E, kTrackAttr);
    ed.vThumb = int16_t(p);
    ed.shownLine = s.cursorLine;
  }
  if (s.cursorColumn != ed.shownColumn) {
    console::printAt(numberField(s.cursorColumn, 3), B, int16_t(L + 5), kNumberAttr);
    const int limit = marginSet() ? s.rightMargin + 1 : kMaxColumn;
    // With 80 columns and no margin, cursor column 128 gives 70 * 128 / 256 = 35. The clamp keeps
    // the thumb off the right arrow, at 69 at most.
    const int p = std::clamp((s.columns - 10) * s.cursorColumn / limit, 0, s.columns - 11);
    console::printAt(std::string(1, kTrack), B, int16_t(L + ed.hThumb + 9), kTrackAttr);
    console::printAt(std::string(1, kThumb), B, int16_t(L + p + 9), kTrackAttr);
    ed.hThumb = int16_t(p);
    ed.shownColumn = s.cursorColumn;
  }
  if (s.viewColumn != ed.shownViewColumn) drawRuler();
}

}  // namespace

void drawRuler() {
  const TextEditState& s = *ed.st;
  // Position 0 of the ruler stands for column 0, so text column c is character c + 1 when counted
  // from 1, as slice does.
  console::printAt(slice(ed.shownRuler, s.viewColumn + 1, s.columns),
                   int16_t(s.screenTop - 1), s.screenLeft, kTrackAttr);
  ed.shownViewColumn = s.viewColumn;
}

void buildRuler() {
  ed.ruler.assign(kRulerLength, char(194));
  for (int i = 0; i < kRulerLength; i += 10) {
    // The tens digit stands at its own column: column 10 shows 1, column 120 shows 2. The last
    // pass has i = 250, so i + 5 stays inside the 260 characters.
    ed.ruler[size_t(i)] = char('0' + (i / 10) % 10);
    ed.ruler[size_t(i + 5)] = char(197);
  }
}

void buildShownRuler() {
  // Starts from the plain ruler, so the marks of an earlier margin disappear.
  ed.shownRuler = ed.ruler;
  if (!marginSet()) return;
  ed.shownRuler[1] = char(16);
  ed.shownRuler[size_t(ed.st->rightMargin)] = char(17);
}

void layoutWindow() {
  const Rect now = outerRect();
  // The old frame's remains are cleared before the new frame is drawn, and just outside it, so the
  // part shared by both does not flicker.
  if (ed.outer.top != 0) uncover(ed.outer, now);
  ed.outer = now;
  if (ed.st->framed) drawFrame();
  ed.fullRepaint = true;
  TextEditState& s = *ed.st;
  s.cursorLine = std::min<int16_t>(s.cursorLine, int16_t(s.viewLine + s.rows - 1));
  s.cursorColumn = std::min<int16_t>(s.cursorColumn, int16_t(s.viewColumn + s.columns - 1));
  // The new track is bare, so the thumb positions start again from the first cell.
  ed.vThumb = ed.hThumb = 0;
}

void refresh() {
  TextEditState& s = *ed.st;
  // Trailing blanks stay while the cursor is on the line being typed, since they may come before
  // the next word; they go once it has left.
  if (s.cursorLine != ed.keyLine && ed.trimPending) {
    setLine(ed.keyLine, withoutTrailingBlanks(line(ed.keyLine)));
    ed.trimPending = false;
  }
  // A full repaint is done even during marking and wipes the highlight, which paintBlock can put
  // back from video memory. A repaint request waits until marking is over.
  if (ed.fullRepaint || (s.repaintRequest && !ed.mark.on)) {
    drawRows(0, s.rows, s.textAttr);
    ed.fullRepaint = false;
    if (!ed.mark.on) s.repaintRequest = 0;
  }
  if (s.framed) drawNumbers();
}

void adjustView() {
  TextEditState& s = *ed.st;
  if (s.viewColumn + s.columns <= s.cursorColumn) {
    // Moves just far enough to put the cursor in the last column: 80 columns from 1 with the
    // cursor at 81 give a view from 2.
    s.viewColumn = int16_t(s.cursorColumn - s.columns + 1);
    ed.fullRepaint = true;
  } else if (s.cursorColumn < s.viewColumn) {
    // Going left, the cursor also lands at the right edge where possible, so the text before it is
    // visible: cursor 100 in 80 columns gives 21, cursor 30 gives 1.
    s.viewColumn = std::max<int16_t>(1, int16_t(s.cursorColumn - s.columns + 1));
    ed.fullRepaint = true;
  }
  if (s.viewLine + s.rows <= s.cursorLine) {
    s.viewLine = int16_t(s.cursorLine - s.rows + 1);
    ed.fullRepaint = true;
  } else if (s.cursorLine < s.viewLine) {
    // Upwards the cursor's line becomes the top row, with no lines of context above it.
    s.viewLine = s.cursorLine;
    ed.fullRepaint = true;
  }
}

// The cursor on a line 1..N and a column 1..256, and the window on the cursor, whatever
// a key, a join or the caller did to them.
void clampCursor() {
  TextEditState& s = *ed.st;
  // An empty table still counts as one line here, because std::clamp needs a lower bound no
  // greater than the upper one.
  const int16_t N = std::max<int16_t>(lineCount(), 1);
  s.cursorLine = std::clamp<int16_t>(s.cursorLine, 1, N);
  s.cursorColumn = std::clamp<int16_t>(s.cursorColumn, 1, kMaxColumn);
  const int16_t viewLine = std::clamp<int16_t>(s.viewLine, 1, N);
  const int16_t viewColumn = std::clamp<int16_t>(s.viewColumn, 1, kMaxColumn);
  if (viewLine != s.viewLine || viewColumn != s.viewColumn) ed.fullRepaint = true;
  s.viewLine = viewLine;
  s.viewColumn = viewColumn;
  // Follows the clamping, since it works out the view from the cursor and must see valid values.
  adjustView();
}

namespace {

using ScrollFn = void (*)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t);

// Moves the text area's contents by n (rows or columns, the area being `extent` of them)
// and draws what came into view; a jump past the whole area, or one made while a repaint
// is pending anyway, repaints instead.
template <typename Draw>
void scrollArea(int n, int extent, ScrollFn move, Draw drawExposed) {
  // The callers have already moved the view, so a full repaint shows the right place. With a
  // repaint pending, the cells on screen may be out of date and are not worth moving.
  if (n >= extent || ed.fullRepaint) {
    ed.fullRepaint = true;
    return;
  }
  const TextEditState& s = *ed.st;
  move(s.screenTop, s.screenLeft, int16_t(s.screenTop + s.rows - 1),
       int16_t(s.screenLeft + s.columns - 1), int16_t(n), 0);
  drawExposed();
}

}  // namespace

void scrollDown() {
  TextEditState& s = *ed.st;
  s.cursorLine = std::min<int16_t>(s.cursorLine, std::max<int16_t>(lineCount(), 1));
  // The number of lines the cursor lies below the window: view 1, 20 rows and cursor 21 give 1.
  // Zero or less means it is not below, and nothing scrolls.
  const int n = s.cursorLine - s.viewLine - s.rows + 1;
  if (n < 1) return;
  // The view moves before scrollArea is called, because drawRows works out the exposed lines from
  // it.
  s.viewLine = int16_t(s.viewLine + n);
  scrollArea(n, s.rows, console::scrollWindowUp, [&] { drawRows(s.rows - n, n, kCharsOnly); });
}

void scrollUp() {
  TextEditState& s = *ed.st;
  s.cursorLine = std::max<int16_t>(s.cursorLine, 1);
  // The distance of the cursor above the window; the rows exposed are then the top n.
  const int n = s.viewLine - s.cursorLine;
  if (n < 1) return;
  s.viewLine = int16_t(s.viewLine - n);
  scrollArea(n, s.rows, console::scrollWindowDown, [&] { drawRows(0, n, kCharsOnly); });
}

void scrollRight() {
  TextEditState& s = *ed.st;
  s.cursorColumn = std::min<int16_t>(s.cursorColumn, kMaxColumn - 1);
  // The same reckoning as in scrollDown, by columns; the strip exposed is at the right edge.
  const int n = s.cursorColumn - s.viewColumn - s.columns + 1;
  if (n < 1) return;
  s.viewColumn = int16_t(s.viewColumn + n);
  scrollArea(n, s.columns, console::scrollWindowLeft, [&] { drawColumns(s.columns - n, n); });
}

void scrollLeft() {
  TextEditState& s = *ed.st;
  s.cursorColumn = std::max<int16_t>(s.cursorColumn, 1);
  // The distance of the cursor left of the window, so the strip exposed starts at its first
  // column.
  const int n = s.viewColumn - s.cursorColumn;
  if (n < 1) return;
  s.viewColumn = int16_t(s.viewColumn - n);
  scrollArea(n, s.columns, console::scrollWindowRight, [&] { drawColumns(0, n); });
}

bool cursorInWindow() {
  const TextEditState& s = *ed.st;
  return s.cursorLine >= s.viewLine && s.cursorLine < s.viewLine + s.rows &&
         s.cursorColumn >= s.viewColumn && s.cursorColumn < s.viewColumn + s.columns;
}

void writeCursorRow() {
  const TextEditState& s = *ed.st;
  // With the row out of view or a repaint due, writing it alone would be wrong or wasted, so the
  // work is left to refresh.
  if (ed.fullRepaint || !cursorInWindow()) {
    ed.fullRepaint = true;
    return;
  }
  drawRows(s.cursorLine - s.viewLine, 1, s.textAttr);
}

void writeCursorRowFrom(int16_t column, int16_t attr) {
  const TextEditState& s = *ed.st;
  if (ed.fullRepaint || !cursorInWindow()) {
    ed.fullRepaint = true;
    return;
  }
  // Text scrolled off to the left is skipped: column 5 in a view from 20 starts at 20, at the
  // window's left edge.
  const int from = std::max<int>(column, s.viewColumn);
  console::printAt(slice(line(s.cursorLine), from, s.viewColumn + s.columns - from),
                   int16_t(s.screenTop + s.cursorLine - s.viewLine),
                   int16_t(s.screenLeft + from - s.viewColumn), attr);
}

void placeCursor() {
  const TextEditState& s = *ed.st;
  if (!cursorInWindow()) return;
  // The text and screen positions count from 1 and setCursor from 0, hence the - 1. Outside the
  // window the cursor stays where it was.
  vpc::setCursor(0, s.screenTop + s.cursorLine - s.viewLine - 1,
                 s.screenLeft + s.cursorColumn - s.viewColumn - 1);
}

void setCursorShape() {
  const uint8_t bottom = ed.scanBottom;
  // Insert mode shows a tall cursor and overwrite mode a flat one: with bottom 12 the scan lines
  // are 6..12 and 11..12.
  vpc::setCursorShape(ed.insertMode < 0 ? uint8_t(bottom / 2) : uint8_t(bottom - 1), bottom);
}

}  // namespace textedit
