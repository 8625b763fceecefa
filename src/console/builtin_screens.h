// The fixed screens compiled into the program as compressed images (data/screens/).
// Boxes and key bars are drawn in place with showImage; full screens are unpacked into
// a ScreenBuffer's cells (target = &buffer[2]) and hand back their transitionCode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/mouse.h"

namespace console {

// ---- Drawn in place -----------------------------------------------------------------
void memoExitBox(int16_t attributeMap);
void savePathBox(int16_t attributeMap);
void badFileNameBox(int16_t attributeMap);
void callKeyBar(int16_t attributeMap);
void marginKeysBar(int16_t attributeMap);
void marginPromptBar(int16_t attributeMap);
void editorFrame(int16_t attributeMap);
void blankScreen(int16_t attributeMap);
void printerNotReadyScreen(int16_t attributeMap);
void memoReplaceBox(int16_t attributeMap);
void memoUnsavedBox(int16_t attributeMap);

// ---- Unpacked into a cell area -------------------------------------------------------
void recordViewScreen(int16_t& transitionCode, uint16_t* target);
void mainMenuScreen(int16_t& transitionCode, uint16_t* target);
void noDirectoryScreen(int16_t& transitionCode, uint16_t* target);
void preparingPrintScreen(int16_t& transitionCode, uint16_t* target);
void printingLogScreen(int16_t& transitionCode, uint16_t* target);
void selectionScreen(int16_t& transitionCode, uint16_t* target);
void titleScreen(int16_t& transitionCode, uint16_t* target);
void deletionScreen(int16_t& transitionCode, uint16_t* target);
void printingScreen(int16_t& transitionCode, uint16_t* target);

// ---- Key bars ------------------------------------------------------------------------
// A key named on a screen: the cells of its text (row, first and last column) answer a
// left click as the key `code` would. Written once, in the screen's source.
struct KeyPlace {
  int16_t row, firstCol, lastCol, code;
};
using KeyBar = std::span<const KeyPlace>;
KeyBar callKeyBarKeys();
KeyBar recordViewKeys();
KeyBar selectionKeys();
KeyBar deletionKeys();
// The code of the key whose place the sampled left button is on; 0 when none.
int16_t keyBarHit(KeyBar bar, const MouseSample& mouse);

// The compiled images themselves, for tools and tests.
struct BuiltInImage {
  const char* name;
  const uint8_t* bytes;  // header, cell stream and, for unpack screens, transitionCode
  size_t size;           // bytes including the transitionCode byte
  bool unpack;
  KeyBar keys;           // the key places its source names
};
constexpr int kBuiltInScreenCount = 20;
// In a fixed order: nine drawn in place, the nine unpacked, then the two memo questions
// (drawn in place).
const BuiltInImage& builtInImage(int index);  // 0 .. kBuiltInScreenCount-1

}  // namespace console
