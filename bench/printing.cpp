// Printing the call log to a printer command that has stopped reading: the time from the
// start of printing until F10 has brought the program back, once the pipe is full. The
// goal is half a second; the command's own end is left out of the measurement.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "contacts/records.h"
#include "app/screens.h"
#include "console/keys.h"
#include "platform/headless.h"
#include "platform/terminal_printers.h"

namespace {

// More entries than a pipe holds, so the printing meets the stuck command.
void writeLog(int entries) {
  std::ofstream out(corvalin::kCallLogFile, std::ios::binary);
  for (int i = 0; i < entries; ++i)
    out << " 12-24-2026  09:00\r\n Ann Smith   Acme   555-1234\r\n" << std::string(80, '-') << "\r\n";
}

void BM_F10WhilePrintingToAStuckCommand(benchmark::State& state) {
  char tmpl[] = "/tmp/corvalin-bench-XXXXXX";
  const std::filesystem::path old = std::filesystem::current_path(), dir = mkdtemp(tmpl);
  std::filesystem::current_path(dir);
  writeLog(2000);
  headless::start({.idlePollLimit = 1000000});
  for (auto _ : state) {
    vpc::setPrinter(0, vpc::makePrinter("|sleep 1"));
    headless::extended(console::kScanF10);
    const auto start = std::chrono::steady_clock::now();
    corvalin::printCallLog();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    vpc::setPrinter(0, nullptr);  // waits for the command to end
  }
  headless::stop();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_F10WhilePrintingToAStuckCommand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
