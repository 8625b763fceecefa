// Sorting many fixed-width lines byte-wise without moving them: the order of the list
// windows, computed on compact keys so a list of 32,767 contacts sorts in a few
// milliseconds.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalin {

// The order of `count` lines (at most 65,536) of `width` bytes stored one after another
// at `lines`: entry k is the index of the k-th smallest line, comparing bytes as unsigned
// over the full width, equal lines in their stored order.
std::vector<uint16_t> sortedLineOrder(const char* lines, int32_t count, int32_t width);

}  // namespace corvalin
