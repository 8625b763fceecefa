// Keyboard services over the BIOS keyboard buffer. Key codes: an ordinary key is its
// character code (1-255); an extended key (BIOS character 0) is minus its scan code;
// 0 means no key.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Scan codes of the extended keys the system handles.
constexpr int16_t kKeyF1 = -59, kKeyF2 = -60, kKeyF3 = -61, kKeyF4 = -62, kKeyF10 = -68;
constexpr int16_t kKeyHome = -71, kKeyUp = -72, kKeyPgUp = -73, kKeyLeft = -75,
                  kKeyRight = -77, kKeyEnd = -79, kKeyDown = -80, kKeyPgDn = -81,
                  kKeyIns = -82, kKeyDel = -83, kKeyAltR = -19, kKeyAltC = -46;

// The code of the next waiting key, left in the buffer; 0 when none waits.
int16_t peekKey();
// Waits for a key and takes it.
int16_t readKey();
// Takes the next key without waiting; 0 when none waits. The system polls with this.
int16_t getKey();
// -1 while either Shift key is held (as of the key last read), else 0.
int16_t shiftDown();
// Replaces the buffer's contents with the keys of `text`: each byte c is the key c,
// a NUL followed by b the extended key with scan code b. Keys past 15 are dropped.
void stuffKeys(const std::string& text);

}  // namespace console
