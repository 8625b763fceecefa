// Runs every screen transition on the terminal host and writes, one line per transition,
// its code and its monotonic start and end in microseconds to the results file named on
// the command line. bench/transitions.sh starts it on a pseudo-terminal and counts the
// bytes the terminal received in between.
#include <time.h>

#include <cstdio>
#include <vector>

#include "console/video.h"
#include "platform/terminal.h"
#include "platform/vpc.h"
#include "screens/transitions.h"

namespace {

// The first split measures the delay count; it is listed apart from the later one.
constexpr int kCodes[] = {2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint32_t kPauseMicros = 150000;

long long monotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

console::ScreenBuffer emptyBuffer() {
  console::ScreenBuffer b{};
  b[0] = console::kScreenBufferWord0;
  b[1] = console::kScreenBufferWord1;
  return b;
}

// The backdrop of the built-in screens.
console::ScreenBuffer backdrop() {
  console::ScreenBuffer b = emptyBuffer();
  for (int i = 0; i < 2000; ++i) b[size_t(2 + i)] = console::makeCell(0xB1, 0x19);
  return b;
}

// A picture that differs from the backdrop in every cell, with a panel of another colour.
console::ScreenBuffer panels() {
  console::ScreenBuffer b = emptyBuffer();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const bool panel = r >= 5 && r < 18 && c >= 10 && c < 70;
      b[size_t(2 + r * 80 + c)] = console::makeCell(uint8_t('A' + (r + c) % 26), panel ? 0x70 : 0x1F);
    }
  return b;
}

int program(int, char** argv) {
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  const console::ScreenBuffer before = backdrop(), after = panels();
  for (int code : kCodes) {
    scrndisp::showScreen(before, 0, 0, 0);
    vpc::sleepMicros(kPauseMicros);
    const long long start = monotonicMicros();
    scrndisp::showScreen(after, 0, 0, int16_t(code));
    vpc::sleepMicros(0);  // the last step reaches the terminal
    std::fprintf(out, "%d %lld %lld\n", code, start, monotonicMicros());
    vpc::sleepMicros(kPauseMicros);
  }
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::puts("bench_transitions: run by bench/transitions.sh on a pseudo-terminal");
    return 0;
  }
  return vpc::runOnTerminal(argc, argv, program);
}
