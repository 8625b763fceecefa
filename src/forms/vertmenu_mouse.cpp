// The pick list's mouse: presses on the items, the arrows and the track, a held button
// that repeats, the thumb dragged, and the double click, all timed in clock ticks.
#include <algorithm>

#include "console/keyboard.h"
#include "console/mouse.h"
#include "forms/vertmenu_internal.h"
#include "platform/vpc.h"

namespace vertmenu::detail {

namespace {

constexpr int16_t kLeft = 1, kRight = 2;
constexpr double kRepeatSeconds = 0.05, kFirstDelaySeconds = 0.2, kDoubleClickSeconds = 0.5;

// The whole ticks that take at least `seconds`.
constexpr uint32_t ticksFor(double seconds) {
  const double t = seconds * vpc::kTicksPerSecond;
  return uint32_t(t) + (double(uint32_t(t)) < t ? 1 : 0);
}

std::string key(int16_t code) { return console::keyText(code); }

void confine(int top, int left, int bottom, int right) {
  console::mouseSetWindow(int16_t(top), int16_t(left), int16_t(bottom), int16_t(right));
}

// What a press at (row, col) lands on.
Hold zoneAt(int row, int col) {
  const List& l = list;
  if (row >= l.top - 1 && row <= l.bottom + 1 && col > l.left && col < l.right) return Hold::Items;
  if (!l.scrolling() || col != l.right || row < l.top || row > l.bottom) return Hold::None;
  if (row == l.top) return Hold::UpArrow;
  if (row == l.bottom) return Hold::DownArrow;
  if (!l.hasThumb()) return Hold::Track;
  return row == l.thumbRow ? Hold::Thumb : row < l.thumbRow ? Hold::TrackAbove : Hold::TrackBelow;
}

// Up or Down from the first or last item on screen, so that the key scrolls the list;
// given at once, again after the first delay, then at the repeat rate.
std::string repeat(bool up) {
  List& l = list;
  if (l.repeating && ticksSince(l.lastKey) < l.interval) return {};
  l.interval = ticksFor(kRepeatSeconds + (l.repeating ? 0 : kFirstDelaySeconds));
  l.repeating = true;
  l.lastKey = vpc::tickCount();
  l.chosen = up ? l.offset + 1 : l.offset + l.visible;
  return key(up ? console::kKeyUp : console::kKeyDown);
}

// The thumb dragged to row p: the item as far down the list as p is down the track.
void drag(int row) {
  List& l = list;
  const int p = std::clamp(row, l.top + 1, l.bottom - 1);
  if (p == l.dragRow) return;
  l.dragRow = p;
  l.chosen = (l.n - 1) * (p - l.top - 1) / (l.visible - 3) + 1;
  l.offset = std::min(l.chosen - 1, l.n - l.visible);
  settle();
}

std::string held(int row, int col) {
  List& l = list;
  switch (l.hold) {
    case Hold::Items:
      if (row >= l.top && row <= l.bottom) {
        l.repeating = false;
        const int k = l.offset + row - l.top + 1;
        if (k != l.chosen && !l.separator(k)) {
          l.chosen = k;
          settle();
        }
        return {};
      }
      return l.scrolling() ? repeat(row < l.top) : std::string();
    case Hold::UpArrow: case Hold::DownArrow: {
      const bool up = l.hold == Hold::UpArrow;
      return col == l.right && row == (up ? l.top : l.bottom) ? repeat(up) : std::string();
    }
    case Hold::Thumb:
      drag(row);
      return {};
    default:
      return {};
  }
}

// A release on the item of the previous release, soon enough, chooses it.
std::string released(int row, int col) {
  List& l = list;
  const Hold hold = l.hold;
  l.hold = Hold::None;
  freePointer();
  if (hold == Hold::TrackAbove) return key(console::kKeyPgUp);
  if (hold == Hold::TrackBelow) return key(console::kKeyPgDn);
  if (hold != Hold::Items || row < l.top || row > l.bottom || col <= l.left || col >= l.right)
    return {};
  const int k = l.offset + row - l.top + 1;
  if (l.separator(k)) return {};
  if (k == l.lastReleaseItem && ticksSince(l.lastRelease) / vpc::kTicksPerSecond < kDoubleClickSeconds) {
    l.lastReleaseItem = 0;
    return key(console::kKeyEnter);
  }
  l.lastReleaseItem = k;
  l.lastRelease = vpc::tickCount();
  return {};
}

std::string pressed(int row, int col, Hold zone) {
  List& l = list;
  l.hold = zone;
  l.repeating = false;
  if (zone == Hold::Items) confine(l.top - 1, l.left + 1, l.bottom + 1, l.right - 1);
  if (zone == Hold::Thumb) {
    confine(l.top + 1, l.right, l.bottom - 1, l.right);
    l.dragRow = row;
  }
  return held(row, col);
}

}  // namespace

std::string pollMouse() {
  if (!console::mousePresent) return {};
  List& l = list;
  std::vector<uint8_t> state;
  console::mouseSaveState(state);
  int16_t status, presses, x, y, col, row, buttons;
  console::mousePresses(kLeft, status, presses, x, y);
  console::mouseState(col, row, buttons);
  if (buttons & kRight) return key(console::kKeyEscape);
  if (presses > 0 && l.hold == Hold::None) {
    const int pressRow = y / console::kMouseCellHeight + 1, pressCol = x / console::kMouseCellWidth + 1;
    const Hold zone = zoneAt(pressRow, pressCol);
    if (zone == Hold::None) {
      // Not the list's: left pending for whoever reads the mouse next.
      console::mouseRestoreState(state);
      return {};
    }
    if (std::string k = pressed(pressRow, pressCol, zone); !k.empty()) return k;
  }
  if (l.hold == Hold::None) return {};
  return buttons & kLeft ? held(row, col) : released(row, col);
}

}  // namespace vertmenu::detail
