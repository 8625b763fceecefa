// The editor on the headless host: a text of N lines, the window placed by the text
// cursor, keys handed in one by one as the callers do, the text and screen read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/video.h"
#include "editor/textedit.h"
#include "platform/headless.h"
#include "platform/vpc.h"

namespace edtest {

using textedit::TextEditState;
using textedit::TextLines;

inline const std::string kEnter = "\r", kBackspace = "\b", kTab = "\t";
using console::keyBytes;
inline const std::string kUp = keyBytes(console::kKeyUp), kDown = keyBytes(console::kKeyDown),
                         kLeft = keyBytes(console::kKeyLeft), kRight = keyBytes(console::kKeyRight),
                         kHome = keyBytes(console::kKeyHome), kEnd = keyBytes(console::kKeyEnd),
                         kPgDn = keyBytes(console::kKeyPgDn), kDel = keyBytes(console::kKeyDel),
                         kIns = keyBytes(console::kKeyIns), kShiftTab = keyBytes(console::kKeyShiftTab),
                         kCtrlLeft = keyBytes(console::kKeyCtrlLeft),
                         kCtrlRight = keyBytes(console::kKeyCtrlRight);

// A key as a person types it, with Shift held or not.
struct Typed {
  std::string key;
  bool shift = false;
  Typed(const std::string& k, bool s = false) : key(k), shift(s) {}
  Typed(const char* k) : key(k) {}
};
inline Typed shifted(const std::string& key) { return Typed(key, true); }

// Each character of text as its own key.
inline std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

class Editor : public ::testing::Test {
 protected:
  TextLines text;
  TextEditState st;
  std::string pending;
  int16_t phase = 1;

  void SetUp() override {
    headless::Options options;
    options.idlePollLimit = 1 << 30;  // keys come through pendingKey, not the script
    headless::start(options);
  }
  void TearDown() override { headless::stop(); }

  // lines become elements 1.. of a table of n lines; the window's corner at (row, col).
  void openWith(const std::vector<std::string>& lines, int n, const TextEditState& setup,
                int row, int col) {
    text.assign(size_t(std::max<int>(n, int(lines.size())) + 1), std::string());
    for (size_t i = 0; i < lines.size(); ++i) text[i + 1] = lines[i];
    st = setup;
    vpc::setCursor(0, row - 1, col - 1);
    phase = 1;
    pending.clear();
    textedit::editText(text, pending, phase, st);
  }
  static TextEditState window(int16_t rows, int16_t columns, int16_t margin, int16_t attr,
                              int16_t framed, int16_t insert) {
    TextEditState setup;
    setup.rows = rows;
    setup.columns = columns;
    setup.rightMargin = margin;
    setup.tabWidth = 4;
    setup.textAttr = attr;
    setup.framed = framed;
    setup.insertMode = insert;
    return setup;
  }
  // An unframed window of 10 x 60 at (1, 1).
  void open(const std::vector<std::string>& lines, int16_t margin, int n = 0,
            int16_t insert = -1) {
    openWith(lines, n, window(10, 60, margin, 7, 0, insert), 1, 1);
  }
  void at(int16_t line, int16_t column) {
    st.cursorLine = line;
    st.cursorColumn = column;
  }
  void press(const std::string& key) {
    pending = key;
    textedit::editText(text, pending, phase, st);
  }
  void press(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) press(k);
  }
  // Keys through the keyboard buffer, as the editor reads them in polled use: one call
  // reads the key (and handles blocks on it), the next acts on it with nothing waiting.
  void type(const std::vector<Typed>& keys) {
    for (const Typed& k : keys) {
      const uint8_t shift = k.shift ? vpc::kLeftShift : 0;
      if (k.key.size() == 2 && k.key[0] == '\0')
        headless::extended(uint8_t(k.key[1]), shift);
      else
        headless::key(uint8_t(k.key[0]), 0, shift);
      headless::deliver();
      poll();
      poll();
    }
  }
  // One polled call with nothing new typed: the mouse is read, the key before acted on.
  void poll() {
    phase = 3;
    textedit::editText(text, pending, phase, st);
  }
  void mouseDown(int row, int col) {
    headless::mousePress(1, col, row);
    headless::deliver();
    poll();
  }
  void mouseTo(int row, int col) {
    headless::mouseMove(col, row);
    headless::deliver();
    poll();
  }
  void mouseUp(int row, int col) {
    headless::mouseRelease(1, col, row);
    headless::deliver();
    poll();
  }
  // Lines 1 .. the last non-empty one.
  std::vector<std::string> lines() const {
    size_t last = text.size() - 1;
    while (last >= 1 && text[last].empty()) --last;
    return std::vector<std::string>(text.begin() + 1, text.begin() + long(last) + 1);
  }
};

}  // namespace edtest
