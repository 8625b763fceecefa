// The bar menu: a list of equal-width items in one or more columns with a highlight bar
// moved by the cursor keys and the mouse. Polled: each call returns as soon as something
// happens the caller must judge.
#pragma once

#include <cstdint>
#include <string>

#include "console/keys.h"

namespace console {

// items addresses item 1 of `count` consecutive strings; the item width is the length of
// item 1. code receives an ordinary key (1-255), minus the scan code of an extended key
// other than the four cursor keys, or one of the kMenu mouse codes of keys.h. On a mouse
// return (1000-1002) topRow and leftCol receive the mouse row and column (1-based), so
// callers set both before every call.
void barMenu(const std::string* items, int16_t& choice, int16_t& firstShown, int16_t count,
             int16_t& code, int16_t normalAttr, int16_t barAttr, int16_t rows,
             int16_t columns, int16_t gap, int16_t& topRow, int16_t& leftCol);

// Items of `width` bytes each, stored one after another from `first` (item 1): a long
// list held in one buffer rather than one string per item.
struct FixedItems {
  const char* first;
  int16_t width;
};
// The same menu on such items.
void barMenu(FixedItems items, int16_t& choice, int16_t& firstShown, int16_t count,
             int16_t& code, int16_t normalAttr, int16_t barAttr, int16_t rows,
             int16_t columns, int16_t gap, int16_t& topRow, int16_t& leftCol);

// Draws the items as barMenu shows them, without waiting: for a caller that moved the
// choice itself and waits for something else before the next barMenu call.
void showBarMenu(const std::string* items, int16_t choice, int16_t firstShown, int16_t count,
                 int16_t normalAttr, int16_t barAttr, int16_t rows, int16_t columns, int16_t gap,
                 int16_t topRow, int16_t leftCol);
void showBarMenu(FixedItems items, int16_t choice, int16_t firstShown, int16_t count,
                 int16_t normalAttr, int16_t barAttr, int16_t rows, int16_t columns, int16_t gap,
                 int16_t topRow, int16_t leftCol);

}  // namespace console
