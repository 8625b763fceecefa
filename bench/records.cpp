// Building, sorting and showing the selection window for 32,767 contacts on the headless
// host, whose virtual clock leaves the transition's own pacing out of the measurement.
// Each is also given as a ratio to a floor measured in the same run (goal: within 1.2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "contacts/calllog.h"
#include "contacts/directory.h"
#include "app/recordlist.h"
#include "contacts/recordtext.h"
#include "console/keys.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/builtin_screens.h"
#include "console/mouse.h"
#include "platform/headless.h"
#include "contact_book.h"
#include "cpu_time.h"
#include "temp_folder.h"

namespace {

// A book of `count` contacts with the spread of a real one (contact_book.h).
void writeDirectory(int count) {
  const std::vector<corvalin::ContactRecord> records = benchsupport::ContactBook().records(count);
  corvalin::Directory f = corvalin::Directory::open();
  std::string why;
  if (!f.appendAll(records, why)) std::abort();
  f.close();
}

using benchsupport::TempFolder;

// The least Enter on View Records can cost: the directory copied out of the page cache
// in the list's blocks, the lines built by plain copies into one buffer, and std::sort of
// the lines in the list's order: byte-wise (unsigned, so capitals before small letters)
// over the whole line, equal lines in file order.
void BM_Floor(benchmark::State& state) {
  TempFolder folder;
  writeDirectory(int(state.range(0)));
  corvalin::Directory f = corvalin::Directory::open(corvalin::Directory::Access::Read);
  constexpr size_t kWidth = corvalin::kListLineWidth;
  for (auto _ : state) {
    const int32_t count = f.count();
    std::string lines(size_t(count) * kWidth, ' ');
    corvalin::ContactRecord block[64];
    for (int32_t first = 0; first < count; first += 64) {
      const int32_t got = f.readBlock(first + 1, std::span(block, size_t(std::min(64, count - first))));
      for (int32_t k = 0; k < got; ++k)
        corvalin::copyListLine(block[k], lines.data() + size_t(first + k) * kWidth);
    }
    std::vector<const char*> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) order[size_t(i)] = lines.data() + size_t(i) * kWidth;
    std::sort(order.begin(), order.end(), [](const char* a, const char* b) {
      const int c = std::memcmp(a, b, kWidth);  // memcmp compares as unsigned char
      return c != 0 ? c < 0 : a < b;
    });
    benchmark::DoNotOptimize(order.data());
  }
  f.close();
}
BENCHMARK(BM_Floor)->Arg(32767)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);

void BM_BuildAndSort(benchmark::State& state) {
  TempFolder folder;
  writeDirectory(int(state.range(0)));
  corvalin::Directory f = corvalin::Directory::open(corvalin::Directory::Access::Read);
  for (auto _ : state) {
    corvalin::RecordList list;
    corvalin::buildRecordList(f, list);
    corvalin::sortRecordList(list);
    benchmark::DoNotOptimize(list.numbers.data());
  }
  f.close();
}
BENCHMARK(BM_BuildAndSort)->Arg(32767)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);

// 32,767 contacts in a fresh folder and a headless machine with a mouse.
struct ListMachine {
  TempFolder folder;
  ListMachine() {
    writeDirectory(32767);
    headless::start({.idlePollLimit = 1000000});
    int16_t mouse = 0;
    console::mouseReset(mouse);
  }
  ~ListMachine() { headless::stop(); }
};

// The whole way into the window: open, build, sort, the selection screen through its
// transition and the first drawing of the list by barMenu (which returns on F10).
void BM_SelectionWindow(benchmark::State& state) {
  ListMachine machine;
  for (auto _ : state) {
    headless::extended(console::kScanF10);
    corvalin::viewRecords();
  }
}
BENCHMARK(BM_SelectionWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);

// F3 on the record form to the picking window drawn: the same list, the CPU time of that
// stretch alone (the form's opening and closing are left out).
void BM_PickingWindow(benchmark::State& state) {
  ListMachine machine;
  for (auto _ : state) {
    double started = 0, cpu = 0;
    headless::call([&] { started = benchsupport::cpuSeconds(); });
    headless::extended(console::kScanF3);
    headless::call([&] { cpu = benchsupport::cpuSeconds() - started; });
    headless::extended(console::kScanF10);
    corvalin::addUpdateRecords();
    state.SetIterationTime(cpu);
  }
}
BENCHMARK(BM_PickingWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

// The console table, then each benchmark's CPU time (the median of its repetitions; the
// manual time where a benchmark times its CPU itself) as a ratio to the floor's: the
// machine's load moves both alike.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        cpu_[run.run_name.str()] = run.run_name.time_type == "manual_time"
                                       ? run.GetAdjustedRealTime()
                                       : run.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = std::find_if(cpu_.begin(), cpu_.end(),
                                    [](const auto& e) { return e.first.starts_with("BM_Floor"); });
    if (floor == cpu_.end()) return;
    std::printf("Ratios to the floor of this run (%.2f ms of CPU), goal within 1.2:\n",
                floor->second);
    for (const auto& [name, cpu] : cpu_)
      if (name != floor->first) std::printf("  %-40s %.2f\n", name.c_str(), cpu / floor->second);
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions interleaved by default, so a change in the machine's load meets the floor
  // and the list alike; a flag given later still decides.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  argc = int(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                               : RatioReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
