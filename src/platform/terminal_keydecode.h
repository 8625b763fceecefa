// Terminal input to PC keys and mouse reports. A pure decoder: the host feeds it the bytes
// it reads with the time it read them and passes the results to the key buffer and the
// mouse driver. xterm and Linux console sequences; SGR (1006) and X10 mouse reports;
// bracketed paste (2004), whose text arrives as typed characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vpc.h"

namespace vpc {

struct InputEvent {
  enum class Kind : uint8_t { Key, Mouse };
  Kind kind = Kind::Key;
  BiosKey key;                   // Kind::Key
  int x = 0, y = 0, buttons = 0; // Kind::Mouse: pixels (8 x 8 a cell), mask 1 left 2 right 4 middle
};

// A lone Escape is only known to be one when nothing follows it for this long.
constexpr uint64_t kEscapeTimeoutMicros = 30000;

struct KeyDecoder {
  std::string pending;       // bytes of a sequence not yet complete
  uint64_t lastByteMicros = 0;
  int mouseButtons = 0;      // buttons held according to the reports so far
  bool pasting = false;      // inside a bracketed paste: text only, never keys
  bool pastedCr = false;     // the pasted character before was CR (CR LF is one Enter)
};

// Decodes `n` bytes read at `nowMicros`, appending what they complete to `out`.
void decodeBytes(KeyDecoder& d, const char* data, size_t n, uint64_t nowMicros,
                 std::vector<InputEvent>& out);
// Resolves a pending sequence once its timeout has passed (a lone Escape becomes the
// Escape key, Escape + '[' becomes Alt-[; broken sequences are dropped).
void decodeTimeout(KeyDecoder& d, uint64_t nowMicros, std::vector<InputEvent>& out);
// Microseconds from `nowMicros` until decodeTimeout has work, or -1 when nothing is pending.
int64_t decodeDeadline(const KeyDecoder& d, uint64_t nowMicros);

}  // namespace vpc
