// Cell access shared by the video sources: one cell of a video page, addressed by its
// 0-based index in the page (row-major, vpc::kCols to a row).
#pragma once

#include <cstdint>

#include "platform/vpc.h"

namespace console::cells {

constexpr int kPageCells = vpc::kMaxRows * vpc::kCols;
constexpr uint8_t kKeepAttr = 0xFF;

// Video memory of a page, detecting the display first if that has not happened yet.
// page < 0 means the active page.
uint8_t* page(int page);

inline int index(int row, int col) { return (row - 1) * vpc::kCols + (col - 1); }

// Writes outside the page are dropped: a caller's stray rectangle must not reach
// memory beyond video memory. Attribute FFh writes the character only.
inline void put(uint8_t* mem, int i, uint8_t ch, uint8_t attr) {
  if (i < 0 || i >= kPageCells) return;
  mem[2 * i] = ch;
  if (attr != kKeepAttr) mem[2 * i + 1] = attr;
}
inline uint16_t get(const uint8_t* mem, int i) {
  if (i < 0 || i >= kPageCells) return 0;
  return uint16_t(mem[2 * i] | (mem[2 * i + 1] << 8));
}
// Stores a cell word as is (block restores carry real attributes).
inline void putWord(uint8_t* mem, int i, uint16_t cell) {
  if (i < 0 || i >= kPageCells) return;
  mem[2 * i] = uint8_t(cell & 0xFF);
  mem[2 * i + 1] = uint8_t(cell >> 8);
}

}  // namespace console::cells
