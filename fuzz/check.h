// A rule a fuzz target checks: when it breaks, the target says which one before aborting.
#pragma once

#include <cstdio>
#include <cstdlib>

#define check(ok)                                                     \
  do {                                                                \
    if (!(ok)) {                                                      \
      std::fprintf(stderr, "broken: %s (line %d)\n", #ok, __LINE__); \
      std::abort();                                                   \
    }                                                                 \
  } while (0)
