// The editor on a 64 KB memo (about 1,000 lines in paragraphs of 10-40 lines, margin 60)
// in the 80 x 25 memo window: time per key for ordinary typing and for the worst split
// cascade, a full re-flow, a line scroll; and for each key the bytes the terminal host
// would send, beside the floor of one byte per changed cell.
#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <vector>

#include "memo_window.h"
#include "console/mouse.h"
#include "editor/textedit.h"
#include "platform/headless.h"
#include "platform/terminal_present.h"
#include "platform/vpc.h"

namespace {

using textedit::TextEditState;
using textedit::TextLines;

constexpr int kLines = 1100;

// Paragraphs of 10, 20, 30, 40 lines of words, an empty line between.
TextLines sampleText() {
  TextLines text(kLines + 1);
  static const char* const kWords[] = {"the", "engine", "computes", "tables", "of", "numbers",
                                       "with", "great", "care.", "She", "wrote", "notes"};
  int n = 1, size = 10, word = 0;
  size_t bytes = 0;
  while (n + size < kLines && bytes < 64 * 1024) {
    for (int k = 0; k < size; ++k, ++n) {
      std::string line;
      while (line.size() < 52) line += std::string(line.empty() ? "" : " ") + kWords[word++ % 12];
      bytes += line.size() + 2;
      text[size_t(n)] = line;
    }
    ++n;  // the empty line between paragraphs
    size = size == 40 ? 10 : size + 10;
  }
  return text;
}

// What the renderer is told of an xterm: ANSI addressing, a scroll region, back colour erase.
vpc::TermCaps xterm() {
  vpc::TermCaps caps;
  caps.scrollRegion = true;
  caps.backColourErase = true;
  return caps;
}

struct Session {
  TextLines text = sampleText();
  TextEditState st = benchsupport::memoWindow();
  std::string pending;
  int16_t phase = 1;
  vpc::Shown shown;
  std::vector<uint16_t> before;

  Session() {
    headless::Options options;
    options.idlePollLimit = INT_MAX;
    headless::start(options);
    vpc::setCursor(0, 3, 0);
    textedit::editText(text, pending, phase, st);
    bytesToTerminal();
  }
  ~Session() { headless::stop(); }

  void key(const std::string& k) {
    pending = k;
    textedit::editText(text, pending, phase, st);
  }
  void goTo(int16_t line, int16_t column) {
    st.cursorLine = line;
    st.cursorColumn = column;
    st.viewLine = int16_t(std::max(1, line - 8));
    st.viewColumn = 1;
    key("");
    bytesToTerminal();
  }
  std::vector<uint16_t> cells() const {
    const uint8_t* mem = vpc::pageMemory(0);
    std::vector<uint16_t> c(25 * 80);
    for (size_t i = 0; i < c.size(); ++i) c[i] = uint16_t(mem[2 * i] | mem[2 * i + 1] << 8);
    return c;
  }
  // What the terminal host would send now, and how many cells changed since last time.
  size_t bytesToTerminal(size_t* changed = nullptr) {
    vpc::Frame frame;
    frame.cells = cells();
    frame.cursorVisible = true;
    vpc::getCursor(0, frame.cursorRow0, frame.cursorCol0);
    if (changed) {
      *changed = 0;
      for (size_t i = 0; i < frame.cells.size(); ++i) *changed += frame.cells[i] != before[i];
    }
    before = frame.cells;
    std::string out;
    vpc::renderFrame(xterm(), frame, shown, out);
    return out.size();
  }
};

// Typing a word and deleting it again in the middle of a 30-line paragraph.
void typing(benchmark::State& state, int16_t line, int16_t column) {
  Session s;
  s.goTo(line, column);
  const std::string keys[] = {"a", "b", "c", " ", "\b", "\b", "\b", "\b"};
  size_t bytes = 0, cells = 0, count = 0;
  for (auto _ : state) {
    for (const std::string& k : keys) {
      s.key(k);
      size_t changed = 0;
      state.PauseTiming();
      bytes += s.bytesToTerminal(&changed);
      cells += changed;
      state.ResumeTiming();
      ++count;
    }
  }
  state.counters["keys/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
  state.counters["bytes/key"] = double(bytes) / double(count);
  state.counters["cells/key"] = double(cells) / double(count);
}

void BM_TypingInAParagraph(benchmark::State& state) { typing(state, 100, 20); }
// At the top of a 40-line paragraph every key carries a word down through all its lines.
void BM_TypingAtTheTopOfA40LineParagraph(benchmark::State& state) { typing(state, 64, 1); }

void BM_FullReflow(benchmark::State& state) {
  Session s;
  int16_t margin = 60;
  for (auto _ : state) {
    margin = margin == 60 ? 59 : 60;
    s.st.rightMargin = margin;
    s.phase = 2;
    s.key("");
  }
}

void BM_LineScroll(benchmark::State& state) {
  Session s;
  s.goTo(200, 1);
  s.st.cursorLine = int16_t(s.st.viewLine + 16);
  s.key("");
  s.bytesToTerminal();
  size_t bytes = 0, count = 0;
  const std::string down{'\0', '\x50'}, up{'\0', '\x48'};
  for (auto _ : state) {
    s.key(down);
    state.PauseTiming();
    bytes += s.bytesToTerminal();
    ++count;
    s.st.cursorLine = s.st.viewLine;  // back to the top row, so the next Up scrolls
    s.key(up);
    bytes += s.bytesToTerminal();
    ++count;
    s.st.cursorLine = int16_t(s.st.viewLine + 16);
    s.key("");
    s.bytesToTerminal();
    state.ResumeTiming();
  }
  state.counters["bytes/scroll"] = double(bytes) / double(count);
}

// Dragging the margin icon one column at a time between 60 and 40 on the 64 KB memo: each
// step re-flows the whole text and repaints the window.
void BM_MarginDrag(benchmark::State& state) {
  Session s;
  int16_t answer = 0;
  console::mouseReset(answer);
  headless::mousePress(1, 61, 4);  // the ◄ at column 60
  headless::deliver();
  s.key("");
  int16_t column = 61, step = 1;
  for (auto _ : state) {
    if (column == 41 || column == 61) step = int16_t(-step);
    column = int16_t(column + step);
    headless::mouseMove(column, 4);
    headless::deliver();
    s.key("");  // the drag: margin, re-flow
    s.key("");  // the repaint
  }
  state.counters["margin"] = s.st.rightMargin;
}

// Shift-Down and Shift-Up in turn from an anchor in column 1: the highlight of a whole
// line comes and goes; the floor is the cells whose attribute (or frame number) changed.
void BM_ShiftDownHighlight(benchmark::State& state) {
  Session s;
  s.goTo(100, 1);
  size_t bytes = 0, cells = 0, count = 0;
  bool down = true;
  for (auto _ : state) {
    headless::extended(down ? 0x50 : 0x48, vpc::kLeftShift);
    headless::deliver();
    s.key("");
    s.key(s.pending);
    down = !down;
    state.PauseTiming();
    size_t changed = 0;
    bytes += s.bytesToTerminal(&changed);
    cells += changed;
    ++count;
    state.ResumeTiming();
  }
  state.counters["bytes/key"] = double(bytes) / double(count);
  state.counters["cells/key"] = double(cells) / double(count);
}

BENCHMARK(BM_TypingInAParagraph);
BENCHMARK(BM_TypingAtTheTopOfA40LineParagraph);
BENCHMARK(BM_FullReflow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineScroll);
BENCHMARK(BM_MarginDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftDownHighlight);

}  // namespace

BENCHMARK_MAIN();
