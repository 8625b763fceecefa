// Module FORMEDIT, the form editor: one poll per call. Each call reads at most one key
// and the mouse presses, applies them to the field under the cursor and returns the key,
// so the caller's loop decides what its command keys do. Before a key it does not handle
// is handed back, the field under the cursor is stored into the record buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/colours.h"
#include "forms/formmodel.h"

namespace formedit {

// Owned by the caller and kept for as long as its form runs.
struct FormEditState {
  int16_t formStart = 0;     // slot of the header of the form being edited
  int16_t currentField = 1;  // slot of the field under the cursor; the caller may move it
  int16_t keyCode = 0;       // this poll's key: 0 none, 1-255 a character, -scan extended
  int16_t insertMode = 0;    // -1 insert, 0 overwrite
  int16_t mouseClicks = 0;   // left presses since the previous poll
  int16_t mouseRow = 0;      // place of the last press, 1-based
  int16_t mouseColumn = 0;
  int16_t recordChanged = 0; // -1 once a changed field was stored since the form started
};

// The lists of Choice fields, filled by an application whose forms have such fields:
// one column a list, [column][row]. Row 0 holds the slots of the fields that use the list,
// separated by ","; rows 1.. hold its items, up to the first empty one.
using ChoiceLists = std::vector<std::vector<std::string>>;
extern ChoiceLists choiceLists;

// editPhase: the caller sets 1 to start a form (fields normalised, packed and drawn); the
// editor sets 3 while it runs, and 1 again when it moves into a chained form (the caller
// draws that form's screen, then calls again). 2 restarts the current field only.
// colours is the application's colour block, for the pick list of Choice fields.
void editForm(FormStrings& strings, FieldTable& table, FormEditState& state,
              const console::ScreenColours& colours, int16_t& editPhase);

}  // namespace formedit
