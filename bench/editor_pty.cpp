// The editor on the terminal host, for bench/editor_pty.sh: opens the text file named on
// the command line in the memo screen's window (its frame, 17 rows of 80 columns, margin
// 60, tab width 4, insert mode) with the cursor at the line and column given, and edits
// until Escape with the memo screen's polled loop. The memo screen itself holds 200
// lines; this holds the file and 100 lines to spare, so a 64 KB text can be measured.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "memo_window.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "editor/textedit.h"
#include "platform/terminal.h"
#include "platform/vpc.h"

namespace {

constexpr size_t kSpareLines = 100;

int program(int, char** argv) {
  textedit::TextLines text(1);
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) text.push_back(line);
  if (text.size() < 2) return 1;
  text.resize(text.size() + kSpareLines);
  console::editorFrame(0);
  textedit::TextEditState st = benchsupport::memoWindow();
  st.cursorLine = int16_t(std::atoi(argv[2]));
  st.cursorColumn = int16_t(std::atoi(argv[3]));
  st.viewLine = int16_t(std::max(1, st.cursorLine - 8));
  st.viewColumn = 1;
  vpc::setCursor(0, 3, 0);
  const std::string escape = console::keyText(console::kKeyEscape);
  std::string pending;
  int16_t phase = 1;
  do textedit::editText(text, pending, phase, st);
  while (pending != escape);
  phase = 5;
  textedit::editText(text, pending, phase, st);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::puts("bench_editor_pty: run by bench/editor_pty.sh on a pseudo-terminal");
    return 0;
  }
  return vpc::runOnTerminal(argc, argv, program);
}
