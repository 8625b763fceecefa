// F1 in the editor. The help pages come later; until then one line says how to leave.
#include "console/keyboard.h"
#include "editor/textedit_internal.h"

#include "console/video.h"

namespace textedit {

void showHelp() {
  const TextEditState& s = *ed.st;
  console::printAt(slice(" Help is not available yet. Press a key to go on editing.", 1,
                         s.columns),
                   s.screenTop, s.screenLeft, ed.highlightAttr);
  console::readKey();
  ed.fullRepaint = true;
}

}  // namespace textedit
