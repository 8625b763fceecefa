// The record form on the headless host: the CPU time from F2 on a filled form to the
// empty form drawn again (goal under 2 ms), the record written and flushed on the way.
// The virtual clock leaves the 9-tick pause before the blank form out; the flush's wait
// for the disk is no CPU time.
#include <benchmark/benchmark.h>

#include <climits>

#include "app/screens.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "platform/headless.h"
#include "cpu_time.h"
#include "temp_folder.h"

namespace {

using benchsupport::cpuSeconds;
using benchsupport::TempFolder;

void BM_StoreToEmptyForm(benchmark::State& state) {
  TempFolder folder;
  headless::start({.idlePollLimit = INT_MAX});
  int16_t mouse = 0;
  console::mouseReset(mouse);
  double cpu = 0;
  for (auto _ : state) {
    double started = 0;
    headless::keys("Ada Lovelace");
    headless::call([&] { started = cpuSeconds(); });
    headless::extended(console::kScanF2);
    headless::call([&] { cpu = cpuSeconds() - started; });
    headless::extended(console::kScanF10);
    corvalin::addUpdateRecords();
    state.SetIterationTime(cpu);
  }
  headless::stop();
  state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_StoreToEmptyForm)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
