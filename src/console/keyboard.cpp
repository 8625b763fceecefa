/*
 * Folds each BIOS key into one signed number and converts between that number, its text form and
 * the key buffer, keeping no state of its own.
 */
#include "console/keyboard.h"

#include <vector>

#include "platform/vpc.h"

namespace console {

namespace {

// The character wins over the scan code: Enter gives 13, while F1, with character 0 and scan code
// 0x3B, gives -59.
int16_t keyCode(const vpc::BiosKey& key) {
  return key.ascii != 0 ? int16_t(key.ascii) : int16_t(-int16_t(key.scan));
}

}  // namespace

int16_t peekKey() {
  vpc::BiosKey next;
  return vpc::keyStatus(&next) ? keyCode(next) : 0;
}

int16_t readKey() { return keyCode(vpc::readKey()); }

// The status check comes first because readKey would wait on an empty buffer.
int16_t getKey() { return vpc::keyStatus() ? readKey() : 0; }

std::string keyText(int16_t code) { return code == 0 ? std::string() : keyBytes(code); }

int16_t keyCodeOf(const std::string& text) {
  if (text.size() == 1) return int16_t(uint8_t(text[0]));
  if (text.size() == 2 && text[0] == '\0') return extendedKey(uint8_t(text[1]));
  return 0;
}

std::string getKeyText() { return keyText(getKey()); }

std::string readKeyText() { return keyText(readKey()); }

int16_t shiftDown() {
  return (vpc::shiftFlags() & (vpc::kLeftShift | vpc::kRightShift)) ? -1 : 0;
}

void stuffKeys(const std::string& text) {
  std::vector<vpc::BiosKey> keys;
  for (size_t i = 0; i < text.size() && keys.size() < size_t(vpc::kKeyBufferSize); ++i) {
    vpc::BiosKey key;
    if (text[i] != '\0') {
      key.ascii = uint8_t(text[i]);
    } else if (i + 1 < text.size()) {
      // Steps over the scan code too, so the loop's limit counts keys, not bytes.
      key.scan = uint8_t(text[++i]);
    } else {
      break;  // a NUL with no scan code after it names no key
    }
    keys.push_back(key);
  }
  vpc::rewriteKeyBuffer(keys.data(), int(keys.size()));
}

}  // namespace console
