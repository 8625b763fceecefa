// The fixed screens compiled into the program as compressed images (data/screens/).
// Boxes and key bars are drawn in place with showImage; full screens are unpacked into
// a ScreenBuffer's cells (target = &buffer[2]) and hand back their transitionCode.
// screenc writes the index from the sources: one operation per screen, named as its
// source file (titleScreen for titleScreen.txt), and NAMEKeys() for each screen whose
// source names keys, so a new screen is one new file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/mouse.h"

namespace console {

// ---- Key bars ------------------------------------------------------------------------
// A key named on a screen: the cells of its text (row, first and last column) answer a
// left click as the key `code` would. Written once, in the screen's source.
struct KeyPlace {
  int16_t row, firstCol, lastCol, code;
};
using KeyBar = std::span<const KeyPlace>;
// The code of the key whose place the sampled left button is on; 0 when none.
int16_t keyBarHit(KeyBar bar, const MouseSample& mouse);

// ---- The compiled images themselves, for tools and tests -------------------------------
struct BuiltInImage {
  const char* name;
  const uint8_t* bytes;  // header, cell stream and, for unpack screens, transitionCode
  size_t size;           // bytes including the transitionCode byte
  KeyBar keys;           // the key places its source names
  // The screen's own operation: exactly one is set, by its kind.
  void (*show)(int16_t attributeMap);
  void (*unpack)(int16_t& transitionCode, uint16_t* target);
};
// Every built-in screen, by name.
std::span<const BuiltInImage> builtInImages();

}  // namespace console

// The per-screen operations, key bars and kBuiltInScreenCount, generated into the build.
#include "console/builtin_screen_index.h"
