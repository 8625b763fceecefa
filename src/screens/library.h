// Module SCRNDISP: screen libraries, files of named screen images (corv.KSL,
// configur.KSL). A library lives in its caller's array of 16-bit words, file bytes 7
// onwards: word 0 the screen count N, word 1 the signature 26, words 7i..7i+6 the
// directory entry of screen i (start, length, transition and rows bytes, 8-byte name).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace scrndisp {

// The most words a library can hold: the file layer loads at most 65535 bytes of it.
constexpr int32_t kLargestLibraryWords = 65535 / 2;

// Words the file holds, (size - 8) / 2, or 0 when it is missing or holds none. A name
// without "." gets ".KSL" appended in the caller's variable.
int32_t librarySize(std::string& fileName);

// Reads the file into the array (its highest index at least the word count) and checks
// it whole; status 0 when loaded, -1 otherwise (the array's contents then mean nothing).
void loadLibrary(std::string& fileName, std::span<uint16_t> library, int16_t& status);

// The number (1..N) of the first entry whose name matches the first eight characters of
// screenName (an entry's NUL facing a blank ends the name), or 0.
int16_t findLibraryScreen(const std::string& screenName, std::span<const uint16_t> library);

// Shows the named screen (screenName trimmed and upper-cased in place) at the rows it
// needs, with its transition and a shadow. Modes: 0 switch rows only when needed, shadow;
// -1 always set the rows, shadow; -2 as 0 without shadow; -3 as -1 without shadow.
// Status 0 shown (mode then holds the entry's transition byte + 256 x its rows byte),
// 1 no such screen, 2 the display cannot give the rows, 3 the image cannot be drawn.
void showLibraryScreen(std::string& screenName, std::span<const uint16_t> library,
                       int16_t attributeMap, int16_t& mode, int16_t& status);

// Switches the text mode to `rows` lines of 80 columns, the mouse confined to them.
void setScreenRows(int16_t rows);

}  // namespace scrndisp
