// Random key and mouse scripts for the text editor, on small tables and on a full
// 200-line memo: whatever the keys, presses, drags, margins and phases, the editor stays
// inside its lines and columns, keeps the table's size and its window on the screen, and
// lines past lastLine stay empty.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "editor/textedit.h"
#include "platform/headless.h"
#include "platform/vpc.h"

namespace {

using textedit::TextEditState;
using textedit::TextLines;

std::string ext(uint8_t scan) { return std::string{'\0', char(scan)}; }

// Keys worth trying: editing and control characters, every extended key the editor
// knows, one it does not, and Ctrl-@ (NUL with scan 3, the same bytes as keyNoAction).
const std::string kKeys[] = {
    "a", "b", "z", ".", "?", " ", " ", " ", "\b", "\t", "\r", "\x0e", "\x10", "\x19", "\x1b",
    "\x01", std::string(1, textedit::lineBreakMark), ext(72), ext(80), ext(75), ext(77),
    ext(71), ext(79), ext(73), ext(81), ext(82), ext(83), ext(15), ext(115), ext(116),
    ext(117), ext(118), ext(119), ext(132), ext(59), ext(3), ext(68), "xy"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Keys typed with Shift through the key buffer, where the editor's block handling reads
// them: marking keys, paste, cut, and keys that capture.
const std::string kShiftedKeys[16] = {ext(77), ext(75), ext(80), ext(72), ext(81), ext(71),
                                      ext(79), ext(116), ext(82), ext(83), "x", "\x19",
                                      "\x1b", "6", ".", "0"};

void checkState(const TextLines& text, size_t size, const TextEditState& st) {
  const int n = int(size) - 1;
  check(text.size() == size);
  check(st.cursorLine >= 1 && st.cursorLine <= std::max(n, 1));
  check(st.cursorColumn >= 1 && st.cursorColumn <= 256);
  check(st.viewLine >= 1 && st.viewColumn >= 1 && st.viewColumn <= 256);
  check(st.cursorLine >= st.viewLine && st.cursorLine < st.viewLine + st.rows);
  check(st.cursorColumn >= st.viewColumn && st.cursorColumn < st.viewColumn + st.columns);
  check(st.lastLine >= 0 && st.lastLine <= n);
  for (int k = st.lastLine + 1; k <= n; ++k) check(text[size_t(k)].empty());
  const int f = st.framed ? 1 : 0;
  check(st.screenTop - f >= 1 && st.screenTop + st.rows + f - 1 <= 25);
  check(st.screenLeft - f >= 1 && st.screenLeft + st.columns + f - 1 <= 80);
  check(st.rows >= 3 && st.columns >= 11);
}

// A mouse event from one byte of kind and one of place: a press, a move with the button
// as it is, a release, or time passing for the repeats.
void mouseEvent(uint8_t kind, uint8_t place) {
  const int row = place % 25 + 1, col = (place * 7) % 80 + 1;
  switch (kind & 3) {
    case 0: headless::mousePress(1, col, row); break;
    case 1: headless::mouseMove(col, row); break;
    case 2: headless::mouseRelease(1, col, row); break;
    default: headless::advanceTicks(place % 8); return;
  }
  headless::deliver();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  headless::Options options;
  options.idlePollLimit = INT_MAX;
  headless::start(options);
  int16_t mouse = 0;
  console::mouseReset(mouse);

  const bool full = data[0] & 1;
  const size_t lines = full ? 200 : size_t(data[0] >> 1) % 8;  // 0 lines included
  TextLines text(lines + 1);
  for (size_t k = 1; k <= lines; ++k)
    if (full || (data[1] >> (k % 8)) & 1)
      text[k] = (k % 5 == 0 ? " " : "") + std::string("word ") + std::to_string(k) + " and more.";
  TextEditState st;
  st.rightMargin = int16_t(data[1] % 3 == 0 ? 0 : data[1] % 70);
  st.rows = int16_t(data[2] % 24);
  st.columns = int16_t(data[2] % 81);
  st.tabWidth = int16_t(data[2] % 9);
  st.framed = int16_t(data[3] & 1 ? -1 : 0);
  st.insertMode = int16_t(data[3] & 2 ? -1 : 0);
  st.textAttr = 0x17;
  vpc::setCursor(0, (data[3] >> 2) % 25, (data[3] >> 4) * 5);
  std::string pending;
  int16_t phase = 1;
  textedit::editText(text, pending, phase, st);
  if (lines >= 1) checkState(text, lines + 1, st);

  for (size_t i = 4; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0xF8) {  // the caller's own moves: a new margin, a re-format, a close
      st.rightMargin = int16_t(b == 0xF8 ? 0 : (b - 0xF8) * 37);
      phase = int16_t(b % 3 == 0 ? 2 : b % 3 == 1 ? 4 : 5);
      textedit::editText(text, pending, phase, st);
      if (phase == 1) textedit::editText(text, pending, phase, st);
    } else if (b >= 0xD0 && b < 0xE0) {
      const std::string& key = kShiftedKeys[b & 15];
      if (key.size() == 2)
        headless::extended(uint8_t(key[1]), vpc::kLeftShift);
      else
        headless::key(uint8_t(key[0]), 0, vpc::kLeftShift);
      headless::deliver();
      phase = 3;
      textedit::editText(text, pending, phase, st);
    } else if (b >= 0xE0 && i + 1 < size) {
      mouseEvent(b, data[++i]);
      phase = 3;
      textedit::editText(text, pending, phase, st);
    } else {
      pending = kKeys[b % kKeyCount];
      if (pending == ext(59)) {  // the help pages while a held button on the key bar pages them
        headless::mouseRelease(1, 1, 1);
        headless::deliver();
      }
      if (pending == ext(59) || pending == ext(72)) console::stuffKeys(pending == ext(59) ? "x" : pending);
      phase = 3;
      textedit::editText(text, pending, phase, st);
    }
    if (lines >= 1) checkState(text, lines + 1, st);
  }
  headless::stop();
  return 0;
}
