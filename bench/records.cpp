// Building, sorting and showing the selection window for 32,767 contacts on the headless
// host, whose virtual clock leaves the transition's own pacing out of the measurement.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/recordlist.h"
#include "app/calllog.h"
#include "app/recordfile.h"
#include "console/keys.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/builtin_screens.h"
#include "console/mouse.h"
#include "platform/headless.h"
#include "temp_folder.h"

namespace {

// Random names from a small pool, so that many lines are equal and the sort works hard.
void writeDirectory(int count) {
  static const char* const first[] = {"Ann", "Bob", "carl", "Dana", "Eve", "Fred", "gus", "Hal"};
  static const char* const last[] = {"Smith", "Jones", "Brown", "Lee", "Nguyen", "Garcia"};
  std::mt19937 rng(42);
  corvalin::RecordFile f = corvalin::openRecordFile(corvalin::kDirectoryFile,
                                                    corvalin::kContactRecordLength);
  for (int n = 1; n <= count; ++n) {
    corvalin::ContactRecord r = corvalin::blankContact();
    corvalin::setField(r.name, std::string(first[rng() % 8]) + " " + last[rng() % 6]);
    corvalin::setField(r.company, "Company " + std::to_string(rng() % 100));
    corvalin::setField(r.phone, std::to_string(5550000000ull + rng() % 10000));
    corvalin::writeContact(f, n, r);
  }
  corvalin::closeRecordFile(f);
}

using benchsupport::TempFolder;

void BM_BuildAndSort(benchmark::State& state) {
  TempFolder folder;
  writeDirectory(int(state.range(0)));
  corvalin::RecordFile f = corvalin::openRecordFile(corvalin::kDirectoryFile,
                                                    corvalin::kContactRecordLength);
  for (auto _ : state) {
    corvalin::RecordList list;
    corvalin::buildRecordList(f, list);
    corvalin::sortRecordList(list);
    benchmark::DoNotOptimize(list.numbers.data());
  }
  corvalin::closeRecordFile(f);
}
BENCHMARK(BM_BuildAndSort)->Arg(32767)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The whole way into the window: open, build, sort, the selection screen through its
// transition and the first drawing of the list by barMenu (which returns on F10).
void BM_SelectionWindow(benchmark::State& state) {
  TempFolder folder;
  writeDirectory(32767);
  headless::start({.idlePollLimit = 1000000});
  int16_t mouse = 0;
  console::mouseReset(mouse);
  for (auto _ : state) {
    headless::extended(console::kScanF10);
    corvalin::viewRecords();
  }
  headless::stop();
}
BENCHMARK(BM_SelectionWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
