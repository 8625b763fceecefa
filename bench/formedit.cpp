// The form editor on a form of the configuration screen's shape (nine fields, the widest
// 15): time per typed character, from the key in the buffer to the field redrawn, and the
// bytes the terminal host would send for it, in overwrite and in insert mode (where the
// rest of the field shifts right).
#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "forms/formedit.h"
#include "platform/headless.h"
#include "platform/terminal_present.h"
#include "platform/vpc.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;

FieldDef textField(int row, int width) {
  FieldDef f{};
  f.row = int16_t(row);
  f.leftCol = 38;
  f.rightCol = int16_t(38 + width - 1);
  f.storedLength = int16_t(width);
  f.type = int16_t(FieldType::Text);
  f.decimals = -1;
  return f;
}

struct Session {
  formedit::FieldTable table;
  formedit::FormStrings strings;
  formedit::FormEditState st;
  console::ScreenColours colours;
  int16_t phase = 1;
  vpc::Shown shown;

  explicit Session(bool insert) {
    headless::Options options;
    options.idlePollLimit = INT_MAX;
    headless::start(options);
    const int widths[] = {2, 2, 1, 1, 3, 15, 15, 15, 1};
    table.assign(10, FieldDef{});
    strings.assign(10, {});
    int16_t pos = 1;
    for (int k = 1; k <= 9; ++k) {
      table[size_t(k)] = textField(7 + k, widths[k - 1]);
      table[size_t(k)].bufferPos = pos;
      pos = int16_t(pos + widths[k - 1]);
    }
    formedit::FormHeader header{};
    header.fieldCount = 9;
    header.recordLength = int16_t(pos - 1);
    table[0] = formedit::asSlot(header);
    strings[6][0] = "ATZ and more  x";
    st.currentField = 6;
    st.insertMode = insert ? -1 : 0;
    formedit::editForm(strings, table, st, colours, phase);
    bytesToTerminal();
  }
  ~Session() { headless::stop(); }

  void key(int16_t code) {
    console::stuffKeys(console::keyBytes(code));
    formedit::editForm(strings, table, st, colours, phase);
  }
  size_t bytesToTerminal() {
    vpc::Frame frame;
    const uint8_t* mem = vpc::pageMemory(0);
    frame.cells.resize(25 * 80);
    for (size_t i = 0; i < frame.cells.size(); ++i)
      frame.cells[i] = uint16_t(mem[2 * i] | mem[2 * i + 1] << 8);
    uint8_t start = 0, end = 0;
    vpc::getCursorShape(start, end);
    frame.cursorVisible = (start & 0x20) == 0;
    vpc::getCursor(0, frame.cursorRow0, frame.cursorCol0);
    std::string out;
    vpc::renderFrame(vpc::TermCaps{}, frame, shown, out);
    return out.size();
  }
};

// Typing a word into the middle of the 15-wide field, then Home to type it again.
void typing(benchmark::State& state, bool insert) {
  Session s(insert);
  const std::string word = "abcdefghij";
  size_t bytes = 0, count = 0;
  for (auto _ : state) {
    for (char c : word) {
      s.key(int16_t(c));
      state.PauseTiming();
      bytes += s.bytesToTerminal();
      ++count;
      state.ResumeTiming();
    }
    state.PauseTiming();
    s.key(console::kKeyHome);
    s.bytesToTerminal();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(count));
  state.counters["bytes/key"] = double(bytes) / double(count);
}

void BM_TypeOverwrite(benchmark::State& state) { typing(state, false); }
void BM_TypeInsert(benchmark::State& state) { typing(state, true); }

}  // namespace

BENCHMARK(BM_TypeOverwrite);
BENCHMARK(BM_TypeInsert);
BENCHMARK_MAIN();
