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
  // Lines 1 .. the last non-empty one.
  std::vector<std::string> lines() const {
    size_t last = text.size() - 1;
    while (last >= 1 && text[last].empty()) --last;
    return std::vector<std::string>(text.begin() + 1, text.begin() + long(last) + 1);
  }
};

}  // namespace edtest
