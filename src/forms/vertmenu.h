// Module VERTMENU: the pick list. A vertical list of items in a double-lined frame with a
// drop shadow just below the text cursor; a highlight bar moved by keys or the mouse; a
// scroll bar in the right frame column when the list is longer than the room below.
// It runs modally, or as a poll that handles one event per call (the form editor's
// Choice fields). One list is shown at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/colours.h"

namespace vertmenu {

// The widest item text: the frame, the blank before the items and the shadow take the
// other six of the 80 columns.
constexpr int16_t kWidestList = 74;

// The action word, in and out.
constexpr int16_t kListModal = 0;     // run until Enter or Esc, then take the list down
constexpr int16_t kListStart = 1;     // draw, then poll
constexpr int16_t kListRedraw = 2;    // draw the items again, then poll
constexpr int16_t kListPoll = 3;      // one poll
constexpr int16_t kListChosen = 4;    // set by the list: Enter or Esc was read (counts as 1 on entry)
constexpr int16_t kListTakeDown = 5;  // put back what the list covers

// items: element 0 unused, the list ends at the last non-empty element; an item "-" is a
// separator line. chosen: the highlighted item, in and out (0 or beyond the list: 1).
// width: the item text's width. lowestRow: a row the items never reach (0, or beyond the
// screen's row count - 1: that row). keyText: the key read by this call (a character, or
// NUL and a scan code; the mouse's actions come as keys), empty for none.
// Whether the list acts on the key: Enter, Esc, the moves and the first letters. The
// form editor closes a list on any other key but a character.
bool listKey(int16_t code);

void pickList(const std::vector<std::string>& items, int16_t& chosen, int16_t width,
              int16_t lowestRow, std::string& keyText, int16_t& action,
              const console::ScreenColours& colours);

}  // namespace vertmenu
