// The process's CPU time, for benchmarks that time one stretch of a longer iteration.
#pragma once

#include <ctime>

namespace benchsupport {

inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace benchsupport
