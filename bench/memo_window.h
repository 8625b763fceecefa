// The memo screen's editor window as the editor benchmarks open it: 17 rows of 80
// columns in the frame, margin 60, tab width 4, white on blue, insert mode.
#pragma once

#include "editor/textedit.h"

namespace benchsupport {

inline textedit::TextEditState memoWindow() {
  textedit::TextEditState st;
  st.rows = 17;
  st.columns = 80;
  st.rightMargin = 60;
  st.tabWidth = 4;
  st.textAttr = 0x17;
  st.framed = -1;
  st.insertMode = -1;
  return st;
}

}  // namespace benchsupport
