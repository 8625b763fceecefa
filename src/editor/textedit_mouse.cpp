// The mouse in the editor's window: placing the cursor and marking by dragging, edge
// scrolling, the scroll-bar thumbs, arrows and tracks with their repeat timing, moving,
// resizing and maximising the window, and dragging the right margin.
#include <algorithm>
#include <string>

#include "console/keys.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "editor/textedit_internal.h"
#include "platform/vpc.h"

namespace textedit {

namespace {

// Rows kept free above and below the window when it is moved or resized.
constexpr int16_t kReservedTop = 1, kReservedBottom = 1;
// Both are in seconds. An arrow steps at once, waits 0.3 s, then steps every 0.05 s. A track has
// no such pause and repeats at 0.05 s from the start.
constexpr double kArrowDelay = 0.3, kRepeatDelay = 0.05;

// The two resize modes are named after the corner that stays put, not the one being pulled. kTrack
// is also the resting mode after a release, and kArrow turns into kTrack after its first step.
enum DragMode : int16_t {
  kTrack = 0, kText = 1, kVerticalThumb = 2, kHorizontalThumb = 3, kResizeFromTopLeft = 4,
  kResizeFromBottomRight = 5, kMargin = 6, kArrow = 7, kMove = 8, kMaximise = 9
};

TextEditState& st() { return *ed.st; }
MouseDrag& drag() { return ed.mouse; }

// Seconds since midnight from the tick clock (double: single precision would lose the
// 0.05 s steps late in the day).
double secondsNow() { return double(console::tickCount()) / vpc::kTicksPerSecond; }

bool repeatDue(double delay) {
  // The tick clock restarts at midnight. With last at 86399.9 and now at 0.1 the first test would
  // stay false for almost a day, so a clock that ran backwards counts as due.
  const double now = secondsNow();
  return now > drag().last + delay || now < drag().last;
}

// The mouse acted and nothing is left to do. A key read in the same poll is kept: it is
// acted on as usual, after what the mouse did.
void noAction(std::string& key) {
  if (!key.empty()) return;
  key = keyNoAction;
  ed.mouseActed = true;
}

// A key that was already read wins, and the mouse's code is then dropped rather than queued.
void generate(std::string& key, const std::string& code) {
  if (key.empty()) key = code;
}

// Cells count from 1. Bounds that lie off the screen are pulled to its edge, so callers may pass a
// frame cell just outside it.
void confine(int top, int left, int bottom, int right) {
  const int rows = ed.screenRowCount;
  console::mouseSetWindow(int16_t(std::clamp(top, 1, rows)), int16_t(std::clamp(left, 1, 80)),
                          int16_t(std::clamp(bottom, 1, rows)), int16_t(std::clamp(right, 1, 80)));
}

// A press at (r, c) on the frame moves the window: the pointer is kept where the whole
// window, frame included, stays on the screen and off the reserved rows.
void confineMove(int r, int c) {
  // The pointer keeps its offset from the window's first text cell. With 25 screen rows and 10
  // text rows, screenTop can run from 3 to 14, so a press on the top frame row (dr = -1) confines
  // the pointer to rows 2 to 13.
  const TextEditState& s = st();
  const int dr = r - s.screenTop, dc = c - s.screenLeft;
  confine(dr + kReservedTop + 2, dc + 2, dr + ed.screenRowCount - s.rows - kReservedBottom,
          dc + 80 - s.columns);
}

// The icon can only be hit while the margin column is scrolled into view. With viewColumn 21 and
// screenLeft 2, a margin of 59 is at screen column 40.
bool onMarginIcon(int c) {
  const TextEditState& s = st();
  return marginSet() && s.viewColumn <= s.rightMargin &&
         s.rightMargin < s.viewColumn + s.columns &&
         c + s.viewColumn - s.screenLeft == s.rightMargin;
}

// Picks the drag mode from the cell that was pressed. B and E are the frame's bottom row and right
// column, one past the text. took() clears mousePresses, so a press that hits no handle leaves the
// count as pollMouse stored it.
void press(std::string& key) {
  TextEditState& s = st();
  MouseDrag& m = drag();
  m.dragging = true;
  m.delay = 0;
  m.last = -1;  // the first repeat is due at once
  const int r = s.mouseRow, c = s.mouseColumn;
  const int R = s.screenTop, L = s.screenLeft, B = R + s.rows, E = L + s.columns;
  const int f = s.framed ? 1 : 0;
  const auto took = [&](int16_t mode) {
    s.mousePresses = 0;
    m.dragMode = mode;
  };
  if (r >= R && r < B && c >= L && c < E) {
    took(kText);
    // With a frame the pointer may go one cell beyond the text, because markAndScroll reads a
    // pointer on the frame as a request to scroll. Without a frame it is confined to the text.
    confine(R - f, L - f, B - 1 + f, E - 1 + f);
    s.cursorLine = int16_t(r + s.viewLine - R);
    s.cursorColumn = int16_t(c + s.viewColumn - L);
    clampCursor();  // a press on the blank rows past line N
    if (ed.mark.on) {
      generate(key, keyMarkClick);
    } else {
      setAnchor();
      noAction(key);
    }
    return;
  }
  if (!s.framed) return;
  // The frame's sides are taken on the text rows only: the corners belong to the top
  // and bottom rows, which have handles of their own.
  if (c == E && r >= R && r < B) {
    took(kTrack);
    if (r == R || r == B - 1) {
      took(kArrow);
      // The pointer is pinned to the arrow's cell, so a slight movement of the hand does not break
      // off the repeat.
      confine(r, c, r, c);
    } else if (r == R + ed.vThumb + 1 && s.rows < s.lastLine) {
      took(kVerticalThumb);
      confine(R + 1, E, B - 2, E);
    }
  } else if (c == L - 1 && r >= R && r < B) {
    took(kMove);
    confineMove(r, c);
  } else if (r == B && c >= L - 1 && c <= E) {
    took(kTrack);
    // The horizontal bar starts at L + 8. With L = 2 and 78 columns the arrows are at columns 10
    // and 79, and the thumb has the 68 cells from 11 to 78.
    if (c == L + 8 || c == E - 1) {
      took(kArrow);
      confine(r, c, r, c);
    } else if (c == L + ed.hThumb + 9) {
      took(kHorizontalThumb);
      confine(B, L + 9, B, E - 2);
    } else if (c == E) {
      took(kResizeFromTopLeft);
      confine(kReservedTop + 1, 1, ed.screenRowCount - kReservedBottom, 80);
    }
  } else if (r == R - 1 && c >= L - 1 && c <= E) {
    if (c == L - 1) {
      took(kResizeFromBottomRight);
      // The margin icon shares this row with the move handle, so it has to be tested first.
      confine(kReservedTop + 1, 1, ed.screenRowCount - kReservedBottom, 80);
    } else if (onMarginIcon(c)) {
      took(kMargin);
      confine(R - 1, L, R - 1, E - 1);
    } else if (c < E) {
      took(kMove);
      confineMove(r, c);
    } else {
      took(kMaximise);
    }
  }
}

// ---- Held button ---------------------------------------------------------------------

void markAndScroll(std::string& key, bool moved) {
  TextEditState& s = st();
  const int r = s.mouseRow, c = s.mouseColumn;
  const int R = s.screenTop, L = s.screenLeft, B = R + s.rows, E = L + s.columns;
  // Marking starts only once the pointer has moved, so a plain click just places the cursor. The
  // position is clamped to the view, since the pointer may be on the frame.
  if (moved) {
    beginMarking();
    s.cursorLine = int16_t(std::clamp(s.viewLine + r - R, int(s.viewLine), s.viewLine + s.rows - 1));
    s.cursorColumn = int16_t(std::clamp(s.viewColumn + c - L, int(s.viewColumn),
                                        s.viewColumn + s.columns - 1));
    noAction(key);
  }
  // This runs whether or not the pointer moved, so resting on the frame keeps scrolling. Rows are
  // tested before columns, so a corner scrolls vertically.
  if (!repeatDue(kRepeatDelay)) return;
  if (r == R - 1) {
    s.cursorLine = int16_t(s.viewLine - 1);
    scrollUp();
  } else if (r == B) {
    s.cursorLine = int16_t(s.viewLine + s.rows);
    scrollDown();
  } else if (c == E) {
    s.cursorColumn = int16_t(s.viewColumn + s.columns);
    scrollRight();
  } else if (c == L - 1) {
    s.cursorColumn = int16_t(s.viewColumn - 1);
    scrollLeft();
  } else {
    return;
  }
  noAction(key);
  drag().last = secondsNow();
}

void dragVerticalThumb(std::string& key) {
  TextEditState& s = st();
  const int track = std::max(s.rows - 3, 0);
  const int position = std::clamp(s.mouseRow - s.screenTop - 1, 0, track);
  // Maps the thumb's cell to a line. With 20 rows and 200 lines the track is 17, so position 8
  // gives 200 * 8 / 17 + 1 = 95, and position 17 gives 201, which is cut to 200.
  s.cursorLine = int16_t(std::min<int32_t>(int32_t(s.lastLine) * position / std::max(track, 1) + 1,
                                           s.lastLine));
  if (s.mouseRow > drag().lastRow)
    s.viewLine = int16_t(std::max(std::min<int>(std::max(s.viewLine, s.cursorLine),
                                                s.lastLine - s.rows + 2), 1));
  else
    s.viewLine = int16_t(std::max(std::min<int>(s.viewLine, s.cursorLine - s.rows + 1), 1));
  noAction(key);
  ed.fullRepaint = true;
}

void dragHorizontalThumb(std::string& key) {
  TextEditState& s = st();
  const int limit = marginSet() ? s.rightMargin + 1 : kMaxColumn;
  // The track has columns - 10 cells, so the window must be wider than 10 columns, or the clamp
  // bounds cross and the next line may divide by zero.
  const int position = std::clamp(s.mouseColumn - s.screenLeft - 9, 0, s.columns - 11);
  s.cursorColumn = int16_t(position * limit / (s.columns - 10) + 1);
  if (s.mouseColumn > drag().lastColumn)
    s.viewColumn = int16_t(std::max(std::min<int>(std::max(s.viewColumn, s.cursorColumn),
                                                  limit - s.columns), 1));
  else
    s.viewColumn = int16_t(std::max(std::min<int>(s.viewColumn, s.cursorColumn - s.columns + 1), 1));
  noAction(key);
  ed.fullRepaint = true;
}

void relayout(std::string& key) {
  // The geometry must be corrected before layoutWindow works from it.
  keepWindowOnScreen();
  layoutWindow();
  noAction(key);
}

void resize(std::string& key, int16_t mode) {
  TextEditState& s = st();
  const int r = s.mouseRow, c = s.mouseColumn;
  if (mode == kResizeFromTopLeft) {
    s.columns = int16_t(std::max(c - s.screenLeft, int(kMinColumns)));
    // When the width was raised to the minimum, the left edge gives way so that the right frame
    // stays under the pointer, but not beyond column 2. The rows below work alike.
    s.screenLeft = int16_t(std::max(c - s.columns, 2));
    s.rows = int16_t(std::max(r - s.screenTop, int(kMinRows)));
    s.screenTop = int16_t(std::max(r - s.rows, kReservedTop + 2));
  } else {
    // The far edges are taken before screenLeft and screenTop change. With left 10 and 40 columns,
    // right is 50; a pointer at 19 gives left 20 and 30 columns.
    const int right = s.screenLeft + s.columns, bottom = s.screenTop + s.rows;
    s.screenLeft = int16_t(std::min(c + 1, 80 - kMinColumns));
    s.columns = int16_t(std::max(right - s.screenLeft, int(kMinColumns)));
    s.screenTop = int16_t(std::min(r + 1, ed.screenRowCount - kReservedBottom - kMinRows));
    s.rows = int16_t(std::max(bottom - s.screenTop, int(kMinRows)));
  }
  relayout(key);
}

void maximise(std::string& key) {
  TextEditState& s = st();
  const int16_t top = kReservedTop + 2, rows = int16_t(ed.screenRowCount - top - kReservedBottom);
  // held() calls this on every poll while the button is down, so a window already at full size
  // must not be laid out again.
  if (s.screenLeft == 2 && s.columns == 78 && s.screenTop == top && s.rows == rows) return;
  s.screenLeft = 2;
  s.columns = 78;
  s.screenTop = top;
  s.rows = rows;
  relayout(key);
}

void dragMargin(std::string& key) {
  TextEditState& s = st();
  // Turns the pointer's cell into a text column. The lower bound of 10 also keeps a drag from
  // reaching 0, which means no margin.
  s.rightMargin = int16_t(std::clamp(s.mouseColumn + s.viewColumn - s.screenLeft, 10, 255));
  buildShownRuler();
  drawRuler();
  // The hook is handed the text itself, so the lines are scanned again before the reflow relies on
  // them.
  if (ed.marginHook) {
    ed.marginHook(*ed.text, s.rightMargin);
    rescanText();
  }
  reflowFrom(1);
  s.cursorColumn = std::min(s.cursorColumn, s.rightMargin);
  noAction(key);
  ed.fullRepaint = true;
  if (s.lastLine != 0) s.textChanged = -1;
}

// The arrows and tracks of the scroll bars, at the rate of the repeat timing.
void trackAndArrows(std::string& key) {
  TextEditState& s = st();
  MouseDrag& m = drag();
  if (!s.framed || !repeatDue(m.delay)) return;
  // The first arrow step sets the long pause and switches to kTrack, so later passes take the
  // short one.
  if (m.dragMode == kArrow) {
    m.delay = kArrowDelay;
    m.dragMode = kTrack;
  } else {
    m.delay = kRepeatDelay;
  }
  m.last = secondsNow();
  const int r = s.mouseRow, c = s.mouseColumn;
  const int R = s.screenTop, L = s.screenLeft, B = R + s.rows, E = L + s.columns;
  const auto scrolled = [&] {
    noAction(key);
    ed.fullRepaint = true;
  };
  if (c == E && r >= R && r < B) {
    const int thumb = R + ed.vThumb + 1;
    if (r == R) {
      if (s.viewLine >= 2) {
        --s.viewLine;
        // The cursor is pulled along only when the scroll would leave it outside the view. The
        // other arrows do the same.
        s.cursorLine = std::min<int16_t>(s.cursorLine, int16_t(s.viewLine + s.rows - 1));
        scrolled();
      }
    } else if (r == B - 1) {
      if (s.viewLine < lineCount() - s.rows + 1) {
        ++s.viewLine;
        s.cursorLine = std::max(s.cursorLine, s.viewLine);
        scrolled();
      }
    } else if (r < thumb) {
      // Vertical paging is passed on as a key, while the horizontal track below changes the view
      // itself.
      generate(key, console::keyBytes(console::kKeyPgUp));
    } else if (r > thumb) {
      generate(key, console::keyBytes(console::kKeyPgDn));
    }
  } else if (r == B && c >= L && c < E) {
    const int thumb = L + ed.hThumb + 9;
    if (c == L + 8) {
      if (s.viewColumn >= 2) {
        --s.viewColumn;
        s.cursorColumn = std::min<int16_t>(s.cursorColumn, int16_t(s.viewColumn + s.columns - 1));
        scrolled();
      }
    } else if (c == E - 1) {
      if (s.viewColumn < kMaxColumn - s.columns) {
        ++s.viewColumn;
        s.cursorColumn = std::max(s.cursorColumn, s.viewColumn);
        scrolled();
      }
    } else if (c > L + 8 && c < thumb) {
      s.viewColumn = std::max<int16_t>(int16_t(s.viewColumn - s.columns), 1);
      s.cursorColumn = std::max<int16_t>(int16_t(s.cursorColumn - s.columns), 1);
      scrolled();
    } else if (c > thumb && c < E - 1) {
      // With a margin of 135 and 78 columns the limit is 57, so paging right from column 1 goes to
      // 57 and not to 79. A margin narrower than the window gives 1.
      const int limit = marginSet() ? std::max(1, s.rightMargin - s.columns) : kMaxColumn - s.columns;
      s.viewColumn = int16_t(std::min(s.viewColumn + s.columns, limit));
      s.cursorColumn = int16_t(std::min(s.cursorColumn + s.columns, limit));
      scrolled();
    }
  }
}

void held(std::string& key) {
  const TextEditState& s = st();
  const MouseDrag& m = drag();
  const bool rowMoved = s.mouseRow != m.lastRow, columnMoved = s.mouseColumn != m.lastColumn;
  const bool moved = rowMoved || columnMoved;
  // Thumbs and the margin react only to movement along their own axis. Text, arrows and tracks run
  // on every poll because they depend on time as well.
  switch (m.dragMode) {
    case kText: markAndScroll(key, moved); break;
    case kVerticalThumb: if (rowMoved) dragVerticalThumb(key); break;
    case kHorizontalThumb: if (columnMoved) dragHorizontalThumb(key); break;
    case kResizeFromTopLeft: case kResizeFromBottomRight: if (moved) resize(key, m.dragMode); break;
    case kMove:
      if (moved) {
        // The window shifts by the pointer's movement since the last poll. This stays in step
        // because confineMove stops the pointer where keepWindowOnScreen would stop the window.
        st().screenLeft = int16_t(s.screenLeft + s.mouseColumn - m.lastColumn);
        st().screenTop = int16_t(s.screenTop + s.mouseRow - m.lastRow);
        relayout(key);
      }
      break;
    case kMaximise: maximise(key); break;
    case kMargin: if (columnMoved && marginSet()) dragMargin(key); break;
    default: trackAndArrows(key); break;
  }
}

}  // namespace

// Replaces any earlier hook. An empty one is skipped by dragMargin.
void setMarginHook(MarginHook hook) { ed.marginHook = std::move(hook); }

// The window whole on the screen, off the reserved rows, and its view inside the text,
// whatever a drag asked for.
void keepWindowOnScreen() {
  TextEditState& s = st();
  const int screen = ed.screenRowCount;
  // Size comes before position, whose upper bounds depend on it. On 25 screen rows at most 21 text
  // rows fit, and screenTop can then only be 3.
  s.rows = int16_t(std::clamp<int>(s.rows, kMinRows, screen - kReservedTop - kReservedBottom - 2));
  s.columns = int16_t(std::clamp<int>(s.columns, kMinColumns, 78));
  s.screenTop = int16_t(std::clamp<int>(s.screenTop, kReservedTop + 2, screen - kReservedBottom - s.rows));
  s.screenLeft = int16_t(std::clamp<int>(s.screenLeft, 2, 80 - s.columns));
  s.viewLine = int16_t(std::max(1, std::min<int>(s.viewLine, lineCount() - s.rows + 1)));
}

// Call it with the key read in the same poll, or an empty string; on return key may hold a code
// from the mouse.
void pollMouse(std::string& key) {
  if (lineCount() < 1) return;
  TextEditState& s = st();
  MouseDrag& m = drag();
  int16_t status = 0, count = 0, x = 0, y = 0;
  console::mousePresses(1, status, count, x, y);
  s.mousePresses = count;
  const bool down = (status & 1) != 0;
  if (count == 0 && !down) {
    // The first poll that finds the button up ends the drag and gives the pointer the whole screen
    // again.
    if (m.dragging) {
      m.dragMode = kTrack;
      confine(1, 1, ed.screenRowCount, 80);
      m.dragging = false;
    }
    return;
  }
  // A new press keeps the position reported with it, so the handle is chosen where the button went
  // down. A held button needs the current position instead.
  if (count == 0) {
    int16_t buttons = 0;
    console::mouseStatePixels(x, y, buttons);
  }
  s.mouseRow = int16_t(y / console::kMouseCellHeight + 1);
  s.mouseColumn = int16_t(x / console::kMouseCellWidth + 1);
  if (count >= 1) {
    press(key);
    // The press itself becomes the last position, so held() sees no movement in this poll.
    m.lastRow = s.mouseRow;
    m.lastColumn = s.mouseColumn;
  }
  // A click released before this poll still gets its first action.
  if (m.dragging) held(key);
  m.lastRow = s.mouseRow;
  m.lastColumn = s.mouseColumn;
  // Scrolling and dragging may have put the cursor outside the text, so it is brought back once
  // here for all modes.
  clampCursor();
}

}  // namespace textedit
