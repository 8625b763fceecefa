// Sorting many fixed-width lines byte-wise without moving them: the order of the list
// windows, computed on compact keys so a list of 32,767 contacts sorts in a few
// milliseconds beside a few tens of kilobytes of scratch memory.
#pragma once

#include <cstdint>

namespace corvalin {

// Fills order[0..count) with the indices of `count` lines (at most 65,536) of `width`
// bytes stored one after another at `lines`, smallest line first: bytes compare as
// unsigned over the full width, equal lines keep their stored order.
void sortLineOrder(const char* lines, int32_t count, int32_t width, uint16_t* order);

}  // namespace corvalin
