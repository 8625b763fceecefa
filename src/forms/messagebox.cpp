/*
 * Shows one message at a time in a shadowed box near the cursor. The text is broken into lines
 * first, since their count and longest width fix the box's size and place. The screen block and
 * the focus from before the box are kept between calls, and the next call puts both back before it
 * does anything else, so an empty text simply takes the box down.
 */
#include "forms/messagebox.h"

#include <algorithm>
#include <optional>

#include "console/colours.h"
#include "console/mouse.h"
#include "console/saveunder.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace formedit {

namespace {

constexpr size_t kLineLimit = 64;
constexpr size_t kMostLines = 4;
constexpr int16_t kShadowAttr = 8;

std::optional<console::SavedBlock> shownBox;
console::Focus focusBefore;  // given back with the screen under the box
const vpc::ResetHook forgetBox([] {
  shownBox.reset();
  focusBefore = {};
});

// Every line of the text, unbounded in number.
std::vector<std::string> breakLines(const std::string& text) {
  std::vector<std::string> lines;
  const size_t limit = std::min(kLineLimit, text.size());
  size_t s = 0;
  while (s < text.size()) {
    const size_t window = std::min(text.size(), s + limit);
    const size_t cr = text.find('\r', s);
    // A carriage return ends the line early and is dropped; two in a row give an empty line.
    if (cr != std::string::npos && cr < window) {
      lines.push_back(text.substr(s, cr - s));
      s = cr + 1;
      continue;
    }
    // What is left fits on one line, so it must be taken whole before the blank search could split
    // it.
    if (s + limit >= text.size()) {
      lines.push_back(text.substr(s));
      break;
    }
    // The blank at or before the limit's end; a word longer than a line is cut there.
    const size_t blank = text.rfind(' ', s + limit);
    if (blank != std::string::npos && blank >= s) {
      lines.push_back(text.substr(s, blank - s));
      s = blank + 1;
    } else {
      lines.push_back(text.substr(s, limit));
      s += limit;
    }
  }
  return lines;
}

}  // namespace

// Past four lines, the fourth gives way to the first line after the last carriage return: six
// short lines show as 1, 2, 3 and 6. Without such a tail the first four stand.
std::vector<std::string> messageLines(const std::string& text) {
  std::vector<std::string> lines = breakLines(text);
  if (lines.size() <= kMostLines) return lines;
  const size_t cr = text.rfind('\r');
  const std::vector<std::string> tail =
      cr == std::string::npos ? std::vector<std::string>{} : breakLines(text.substr(cr + 1));
  lines.resize(kMostLines);
  if (!tail.empty()) lines.back() = tail.front();
  return lines;
}

int16_t showMessageBox(const std::string& text) {
  if (shownBox) {
    shownBox->restore();
    shownBox.reset();
    console::setFocus(focusBefore);
  }
  if (text.empty()) return 0;
  const int16_t frame = console::monochromeColours() ? 0x70 : 0x31;
  const int16_t inside = console::monochromeColours() ? 0x70 : 0x30;
  const std::vector<std::string> lines = messageLines(text);
  const auto n = int16_t(lines.size());
  int16_t w = 1;  // the frame needs an interior
  for (const std::string& line : lines) w = std::max<int16_t>(w, int16_t(line.size()));
  int row0 = 0, col0 = 0;
  vpc::getCursor(vpc::activePage(), row0, col0);
  int16_t top = int16_t(row0 + 2);
  const int16_t rows = int16_t(vpc::textRows());
  // The shadow needs a row below the frame. With 25 rows, row0 22 and one line, top 24 becomes 19,
  // and the shadow ends on row 22, just above the cursor's.
  if (top + n + 1 >= rows) top = int16_t(std::max(1, top - n - 4));
  const int16_t left = int16_t(40 - (w + 2) / 2);
  // Saved before drawing, and larger than the frame by the shadow's one row and two columns.
  shownBox.emplace(top, left, int16_t(top + n + 2), int16_t(left + w + 3));
  focusBefore = console::focus();
  console::mouseHide();
  console::drawBox(top, left, int16_t(top + n + 1), int16_t(left + w + 1), 1, frame);
  vpc::setCursor(0, top, left);
  console::showTextRows(lines.data(), n, 1, w, inside);
  console::setFocus({int16_t(top + 1), int16_t(left + 1)});  // the message's first line
  console::mouseShow();
  console::paintAttribute(int16_t(top + 1), int16_t(left + w + 2), int16_t(top + n + 1),
                          int16_t(left + w + 3), kShadowAttr);
  console::paintAttribute(int16_t(top + n + 2), int16_t(left + 2), int16_t(top + n + 2),
                          int16_t(left + w + 3), kShadowAttr);
  return int16_t(std::min<size_t>(text.size(), 32767));
}

}  // namespace formedit
