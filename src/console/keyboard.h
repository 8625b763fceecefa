// Keyboard services over the BIOS keyboard buffer. Key codes (keys.h): an ordinary key
// is its character code (1-255); an extended key is minus its scan code; 0 means no key.
#pragma once

#include <cstdint>
#include <string>

#include "console/keys.h"

namespace console {

// The code of the next waiting key, left in the buffer; 0 when none waits.
int16_t peekKey();
// Waits for a key and takes it.
int16_t readKey();
// Takes the next key without waiting; 0 when none waits. The system polls with this.
int16_t getKey();
// Keys as texts, as the text editor takes them: empty for no key, the character of an
// ordinary key, or NUL followed by the scan code of an extended key.
std::string keyText(int16_t code);
// The key code of a key text (0 for an empty or longer text): keyText's inverse.
int16_t keyCodeOf(const std::string& text);
std::string getKeyText();   // without waiting, like getKey
std::string readKeyText();  // waits, like readKey
// -1 while either Shift key is held (as of the key last read), else 0.
int16_t shiftDown();
// Replaces the buffer's contents with the keys of `text`: each byte c is the key c,
// a NUL followed by b the extended key with scan code b. Keys past 15 are dropped.
void stuffKeys(const std::string& text);

}  // namespace console
