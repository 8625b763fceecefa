// The one vocabulary of keys: PC scan codes of the extended keys and the key codes the
// keyboard services hand out. An ordinary key is its character code (1-255); an
// extended key (BIOS character 0) is minus its scan code; 0 means no key. Screens and
// tests name keys only through this table.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// ---- Scan codes (what a script or the key buffer holds) ------------------------------

// F1-F10 are consecutive in each set; F11 and F12 come later in the PC's table.
constexpr uint8_t kScanF1 = 0x3B, kScanF10 = 0x44, kScanF11 = 0x85, kScanF12 = 0x86;
constexpr uint8_t kScanShiftF1 = 0x54, kScanShiftF11 = 0x87;
constexpr uint8_t kScanCtrlF1 = 0x5E, kScanCtrlF11 = 0x89;
constexpr uint8_t kScanAltF1 = 0x68, kScanAltF11 = 0x8B;

// The scan code of function key n (1-12) in the set whose F1 and F11 codes are given.
constexpr uint8_t functionScan(int n, uint8_t f1 = kScanF1, uint8_t f11 = kScanF11) {
  return uint8_t(n <= 10 ? f1 + n - 1 : f11 + n - 11);
}
constexpr uint8_t kScanF2 = functionScan(2), kScanF3 = functionScan(3),
                  kScanF4 = functionScan(4), kScanF5 = functionScan(5),
                  kScanF6 = functionScan(6), kScanF7 = functionScan(7),
                  kScanF8 = functionScan(8), kScanF9 = functionScan(9);
constexpr uint8_t shiftFunctionScan(int n) { return functionScan(n, kScanShiftF1, kScanShiftF11); }
constexpr uint8_t ctrlFunctionScan(int n) { return functionScan(n, kScanCtrlF1, kScanCtrlF11); }
constexpr uint8_t altFunctionScan(int n) { return functionScan(n, kScanAltF1, kScanAltF11); }

constexpr uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanLeft = 0x4B,
                  kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanPgDn = 0x51,
                  kScanIns = 0x52, kScanDel = 0x53;
constexpr uint8_t kScanCtrlLeft = 0x73, kScanCtrlRight = 0x74, kScanCtrlEnd = 0x75,
                  kScanCtrlPgDn = 0x76, kScanCtrlHome = 0x77, kScanCtrlPgUp = 0x84,
                  kScanCtrlUp = 0x8D, kScanCtrlDown = 0x91, kScanCtrlIns = 0x92,
                  kScanCtrlDel = 0x93;
constexpr uint8_t kScanShiftTab = 0x0F;
// Alt with a letter: the scan code of the letter's key.
constexpr uint8_t kScanAltC = 0x2E, kScanAltR = 0x13;

// ---- Key codes (what peekKey, readKey, getKey and barMenu return) --------------------

constexpr int16_t extendedKey(uint8_t scan) { return int16_t(-int16_t(scan)); }

constexpr int16_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27;

constexpr int16_t kKeyF1 = extendedKey(kScanF1), kKeyF2 = extendedKey(kScanF2),
                  kKeyF3 = extendedKey(kScanF3), kKeyF4 = extendedKey(kScanF4),
                  kKeyF5 = extendedKey(kScanF5), kKeyF6 = extendedKey(kScanF6),
                  kKeyF7 = extendedKey(kScanF7), kKeyF8 = extendedKey(kScanF8),
                  kKeyF9 = extendedKey(kScanF9), kKeyF10 = extendedKey(kScanF10),
                  kKeyF11 = extendedKey(kScanF11), kKeyF12 = extendedKey(kScanF12);
constexpr int16_t functionKey(int n) { return extendedKey(functionScan(n)); }
constexpr int16_t shiftFunctionKey(int n) { return extendedKey(shiftFunctionScan(n)); }
constexpr int16_t ctrlFunctionKey(int n) { return extendedKey(ctrlFunctionScan(n)); }
constexpr int16_t altFunctionKey(int n) { return extendedKey(altFunctionScan(n)); }

constexpr int16_t kKeyHome = extendedKey(kScanHome), kKeyUp = extendedKey(kScanUp),
                  kKeyPgUp = extendedKey(kScanPgUp), kKeyLeft = extendedKey(kScanLeft),
                  kKeyRight = extendedKey(kScanRight), kKeyEnd = extendedKey(kScanEnd),
                  kKeyDown = extendedKey(kScanDown), kKeyPgDn = extendedKey(kScanPgDn),
                  kKeyIns = extendedKey(kScanIns), kKeyDel = extendedKey(kScanDel);
constexpr int16_t kKeyCtrlLeft = extendedKey(kScanCtrlLeft),
                  kKeyCtrlRight = extendedKey(kScanCtrlRight),
                  kKeyCtrlEnd = extendedKey(kScanCtrlEnd),
                  kKeyCtrlPgDn = extendedKey(kScanCtrlPgDn),
                  kKeyCtrlHome = extendedKey(kScanCtrlHome),
                  kKeyCtrlPgUp = extendedKey(kScanCtrlPgUp),
                  kKeyCtrlUp = extendedKey(kScanCtrlUp),
                  kKeyCtrlDown = extendedKey(kScanCtrlDown),
                  kKeyCtrlIns = extendedKey(kScanCtrlIns),
                  kKeyCtrlDel = extendedKey(kScanCtrlDel);
constexpr int16_t kKeyShiftTab = extendedKey(kScanShiftTab);
constexpr int16_t kKeyAltC = extendedKey(kScanAltC), kKeyAltR = extendedKey(kScanAltR);

// The bar menu's returns above the key codes.
constexpr int16_t kMenuLeftOutside = 1000;  // left press outside the item slots
constexpr int16_t kMenuRightButton = 1001;
constexpr int16_t kMenuMiddleButton = 1002;
constexpr int16_t kMenuDoubleClick = 1003;  // double click on the item that is the choice

// The bytes stuffKeys takes for one key code: the character, or NUL and the scan code.
inline std::string keyBytes(int16_t code) {
  if (code > 0) return std::string(1, char(code));
  return std::string{'\0', char(uint8_t(-code))};
}

// The key code of a key text, as keyBytes writes it: 0 for an empty text.
inline int16_t keyCodeOf(const std::string& text) {
  if (text.empty()) return 0;
  return text.size() == 2 ? int16_t(-uint8_t(text[1])) : int16_t(uint8_t(text[0]));
}

}  // namespace console
