#include "console/timing.h"

#include <algorithm>
#include <vector>

#include "platform/vpc.h"

namespace console {

namespace {

// Busy loops would burn a CPU and run at whatever speed the host has, so the delay is a
// sleep and the calibration count is a fixed nominal one: loopsPerTick rounds make one
// tick by definition, and delayUnits turns rounds back into time. One unit, loops / 44
// rounds, is then 1/44 of a tick on any machine.
constexpr int32_t kNominalLoops = 44 * 1000;
constexpr double kTickMicros = 1e6 / vpc::kTicksPerSecond;

std::vector<vpc::Note> tune(int16_t n) {
  std::vector<vpc::Note> notes;
  auto steps = [&](int from, int to, int step) {
    for (int hz = from; hz <= to; hz += step) notes.push_back({hz, 1});
  };
  switch (n) {
    case 1: case 2: case 3: case 4: case 5:
      notes.push_back({100 << (n - 1), 5});
      break;
    case 6:
      for (int hz : {659, 523, 659, 523}) notes.push_back({hz, 1});
      break;
    case 7: steps(300, 750, 50); break;
    case 8: steps(1000, 1700, 100); break;
    case 9:
      for (int hz = 200; hz <= 6400; hz *= 2) notes.push_back({hz, 1});
      break;
    case 10:
      for (int hz : {220, 330, 440, 660, 880, 1319, 1760}) notes.push_back({hz, 1});
      break;
    default: break;
  }
  return notes;
}

}  // namespace

void playTune(int16_t n) {
  vpc::waitTickChange();
  std::vector<vpc::Note> notes = tune(n);
  if (!notes.empty()) vpc::playNotes(notes);
}

void waitTicks(int16_t n) {
  for (int16_t i = 0; i < n; ++i) vpc::waitTickChange();
}

int32_t loopsPerTick() {
  // Measuring meant waiting for one change and counting to the next; the two waits
  // stay so callers keep their pacing.
  vpc::waitTickChange();
  vpc::waitTickChange();
  return kNominalLoops;
}

void delayUnits(int16_t n, int32_t loops) {
  if (n <= 0 || loops <= 0) return;
  double rounds = double(n) * double(loops / 44);
  double micros = std::min(rounds * kTickMicros / kNominalLoops, double(UINT32_MAX));
  vpc::sleepMicros(uint32_t(micros));
}

uint32_t tickCount() { return vpc::tickCount(); }

}  // namespace console
