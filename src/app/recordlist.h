// The sorted list of contacts behind the selection, update and deletion windows, and the
// polling step those windows share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/keybar.h"
#include "contacts/directory.h"
#include "contacts/recordtext.h"
#include "console/builtin_screens.h"

namespace corvalin {

// Entry k (0-based here) pairs the 70-character listLine of a contact with its record
// number in corv.dir; entry 0 is item 1 of the window. The lines stand one after another
// in one buffer, which the window draws from as it is.
struct RecordList {
  int16_t count = 0;
  std::string lines;  // count lines of kListLineWidth bytes
  std::vector<int16_t> numbers;

  std::string_view line(int32_t entry) const {
    return {lines.data() + size_t(entry) * kListLineWidth, kListLineWidth};
  }
  // The line's first position: blank, or the deletion window's mark.
  char& mark(int32_t entry) { return lines[size_t(entry) * kListLineWidth]; }
};

// Reads every record of the open directory (at most 32,767) into the list in file order.
// currentRecord is left holding the last record read.
void buildRecordList(const Directory& directory, RecordList& list);
// Orders the list as buildRecordList leaves it (entry i holding record i + 1) byte-wise
// (unsigned) over the lines' full width; equal lines keep their file order. The numbers
// move with their lines.
void sortRecordList(RecordList& list);

// Builds and sorts the list of the open directory; false, with the directory closed and
// the empty-directory notice shown, when it holds no record. The list, not an earlier
// count, decides: the file may shrink while it is read.
bool loadSortedList(Directory& directory, RecordList& list);

class ListFind;

// One turn of a list window (13 rows at row 7, column 6): samples the mouse, then lets
// barMenu run until it hands back a code; the keys that find in the list (listfind.h)
// are acted on here too. The lines are drawn through `attributeMap`, as screen images are.
MouseSample listWindowTurn(const RecordList& list, int16_t& choice, int16_t& firstShown,
                           int16_t& code, ListFind& find, int16_t attributeMap = 0);
// The scroll arrows of the window's key bar: a left press there feeds the cursor key to
// the next barMenu call.
void listScrollArrows(console::KeyBar keys, const MouseSample& mouse);

// Whether a button is down as a list window begins, before it is drawn: the press that
// chose the window (a double click's second half) may still be held.
bool pressStillHeld();
// Opens a list window's mouse: the pointer goes to the list's centre, and a press held
// from the screen before (heldBefore) is let go first, or the list would take it as a
// press on the line under the pointer.
void startListMouse(bool heldBefore);

// The notice both list screens show for an empty directory, until a key.
void showNoDirectory();

}  // namespace corvalin
