// Main-menu item 1: pick a contact in the selection window, then view it; from the
// viewing screen the user asks for a call, logs one by hand, or asks for a memo.
#include "contacts/calllog.h"
#include "app/dialcommand.h"
#include "contacts/directory.h"
#include "contacts/fields.h"
#include "app/listfind.h"
#include "app/recordlist.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/video.h"

namespace corvalin {
namespace {

constexpr int16_t kFieldAttr = 0x70;

// The selection window; false when the user went back to the menu.
bool selectRecord(const RecordList& list, int16_t& choice, int16_t& code) {
  const bool held = pressStillHeld();
  showBuiltInScreen(console::selectionScreen);
  startListMouse(held);
  int16_t firstShown = 1;
  ListFind find(true);
  for (;;) {
    const MouseSample mouse = listWindowTurn(list, choice, firstShown, code, find);
    const int16_t place = console::keyBarHit(console::selectionScreenKeys(), mouse);
    if (code == console::kKeyF10 || place == console::kKeyF10) return false;
    listScrollArrows(console::selectionScreenKeys(), mouse);
    if (code == 13 || code == console::kMenuDoubleClick) return true;
  }
}

void showRecord(const ContactRecord& r) {
  showBuiltInScreen(console::recordViewScreen);
  console::mouseSetPosition(288, 184);
  for (const ContactField& field : kContactFields)
    console::printAt(screenText(r, field), field.viewRow, field.viewCol, kFieldAttr);
}

// One pass of the viewing loop: the key code is the scan code of the last extended key
// (ordinary keys leave it as it was). Returns true when the screen is done.
// The pointer is put on row 24 (on F4-Memo without a modem), so the double click that
// chose the contact may still be held there as the screen opens: fresh presses only.
bool viewingPass(bool modem, int16_t& keyCode, FreshPress& press) {
  MouseSample mouse = MouseSample::now();
  const int16_t key = console::getKey();
  if (key < 0) keyCode = int16_t(-key);
  press.filter(mouse);
  // Without a modem the call screen's key bar covers the viewing screen's.
  const int16_t place = console::keyBarHit(
      modem ? console::recordViewScreenKeys() : console::callKeyBarKeys(), mouse);
  if (modem) {
    if (keyCode == console::kScanF2 || place == console::kKeyF2) {
      callRequested = -1;
      return true;
    }
  } else {
    const bool logClick = place == console::kKeyF3;
    if (keyCode == console::kScanF3 || logClick) {
      logCall(currentRecord);
      keyCode = 0;
      if (logClick) press.used();  // one logged call per press
      return false;
    }
    if (keyCode == console::kScanF4) {
      callRequested = -1;
      memoOnly = -1;
      return true;
    }
    if (place == console::kKeyF4) {
      memoHeader = MemoHeader{fieldText(currentRecord.name), fieldText(currentRecord.company),
                              fieldText(currentRecord.address),
                              cityStateZipLine(currentRecord, true)};
      memoRequested = -1;
      return true;
    }
  }
  if (keyCode == console::kScanF10 || place == console::kKeyF10) {
    memoRequested = 0;
    return true;
  }
  return false;
}

}  // namespace

void viewRecords() {
  Directory directory = Directory::open(Directory::Access::Read);
  RecordList list;
  if (!loadSortedList(directory, list)) return;
  int16_t choice = 1, keyCode = 0;
  if (!selectRecord(list, choice, keyCode)) {
    directory.close();
    return;
  }
  directory.read(list.numbers[size_t(choice - 1)], currentRecord);
  showRecord(currentRecord);
  memoOnly = 0;
  // A dial command places calls without a modem port.
  const bool modem = config.modemPort[0] != 'N' || !dialCommandSetting().empty();
  if (!modem) console::callKeyBar(0);
  FreshPress press;
  while (!viewingPass(modem, keyCode, press)) {
  }
  directory.close();
}

}  // namespace corvalin
