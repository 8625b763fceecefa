// Main-menu item 2, " Add/Update Records": contacts entered on the record form "corv".
// F2 stores the form as a new record, or back over the record picked with F3 in the
// update window; F10 goes back to the menu, dropping what the form holds.
#include <string>
#include <utility>

#include "app/formkeys.h"
#include "app/formscreen.h"
#include "app/listfind.h"
#include "app/recordlist.h"
#include "app/screens.h"
#include "app/state.h"
#include "contacts/directory.h"
#include "console/builtin_screens.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/text.h"
#include "console/timing.h"
#include "forms/fieldtypes.h"
#include "forms/formedit.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

constexpr int16_t kStoredTune = 5;
constexpr int16_t kBlankedPauseTicks = 9;

struct RecordForm : FormSession {
  using FormSession::FormSession;
  Directory directory;
  int64_t count = 0;     // whole records in corv.dir; a new one goes after them
  int32_t updating = 0;  // the record picked with F3, written back by F2; 0 while adding
};

// The form from its first field, drawn anew (and packed from its texts) by the next poll.
void restartForm(RecordForm& f) {
  f.st.formStart = 0;
  f.st.currentField = 1;
  f.st.insertMode = 0;
  f.phase = 1;
  pointAtFirstField(f.form);
}

// Every text blank at its length, the record buffer too.
void blankForm(RecordForm& f) {
  const int16_t last = formedit::lastFieldSlot(f.form.table);
  for (int16_t v = 0; v <= last; ++v) {
    std::string& text = f.form.strings[size_t(v)][0];
    text.assign(text.size(), ' ');
  }
}

// Row 25 after a store: the contact that went in, and how many the directory holds.
std::string storedMessage(const ContactRecord& r, int64_t count) {
  const std::string name = console::trimRight(fieldText(r.name));
  return "Stored: " + (name.empty() ? std::string("a contact with no name") : name) +
         ". The directory holds " + std::to_string(count) + (count == 1 ? " contact." : " contacts.");
}

void store(RecordForm& f) {
  const bool adding = f.updating == 0;
  // Record numbers are 16-bit: past the last one no list could reach a new record.
  if (adding && f.count >= kMaxRecords) {
    f.notice.show("Not stored: the directory holds 32,767 contacts, all it can. Delete some first.");
    return;
  }
  currentRecord = contactFromBytes(formedit::recordBuffer(f.form.strings));
  const int32_t number = adding ? int32_t(f.count + 1) : f.updating;
  std::string why;
  if (!f.directory.store(number, currentRecord, why)) {
    f.notice.show("Not stored: " + why + ". The form keeps what was typed.");
    return;
  }
  console::playTune(kStoredTune);  // only once the record is on the disk
  if (adding) ++f.count;
  f.updating = 0;
  blankForm(f);
  console::waitTicks(kBlankedPauseTicks);
  restartForm(f);
  f.notice.show(storedMessage(currentRecord, f.count));
}

// The update window until a record is chosen; false when F10 left it.
bool chooseInList(const RecordList& list, int16_t& choice) {
  vpc::hideCursor();
  const bool held = pressStillHeld();  // the click on F3-Update may still be held
  showBuiltInScreen(console::selectionScreen, formColourMode());
  startListMouse(held);
  int16_t firstShown = 1, code = 0;
  ListFind find(true);
  FreshPress press;  // an arrow held down moves the bar once
  for (;;) {
    MouseSample mouse = listWindowTurn(list, choice, firstShown, code, find, formColourMode());
    press.filter(mouse);
    const int16_t place = console::keyBarHit(console::selectionScreenKeys(), mouse);
    if (place != 0) press.used();
    if (code == console::kKeyF10 || place == console::kKeyF10) return false;
    listScrollArrows(console::selectionScreenKeys(), mouse);
    if (code == console::kKeyEnter || code == console::kMenuDoubleClick) return true;
  }
}

// The chosen record's values into the form, shown on its screen again.
void loadIntoForm(RecordForm& f, int32_t number) {
  f.directory.read(number, currentRecord);
  f.updating = number;
  formedit::recordBuffer(f.form.strings) = recordBytes(currentRecord);
  showFormScreen(f.form);
  f.notice.forget();
  int16_t first = 1, last = formedit::formHeader(f.form.table[0]).fieldCount;
  formedit::unpackFields(first, last, f.form.strings, f.form.table);
  formedit::showFields(first, last, f.form.strings, f.form.table);
  restartForm(f);
}

// F3: a record to change picked in the update window. False when F10 left the window,
// which leaves the whole screen.
bool pickRecord(RecordForm& f) {
  f.count = f.directory.storedCount();
  RecordList list;
  buildRecordList(f.directory, list);
  if (list.count == 0) {
    // Nothing to pick: back to the form as it was, to be stored as the first record.
    showNoDirectory();
    showFormScreen(f.form);
    f.notice.forget();
    f.phase = 1;
    return true;
  }
  sortRecordList(list);
  int16_t choice = 1;
  if (!chooseInList(list, choice)) return false;
  loadIntoForm(f, list.numbers[size_t(choice - 1)]);
  return true;
}

}  // namespace

void addUpdateRecords() {
  RecordForm f(openForm("corv"));
  requireContactFields(f.form);
  f.directory = Directory::open();
  f.count = f.directory.storedCount();
  const console::KeyBar keys = formKeyBar("corv");
  FreshPress press;  // a held button stores one record, not one a poll
  for (bool open = true; open;) {
    f.edit();
    if (f.st.keyCode == console::kKeyF2) store(f);
    if (f.st.keyCode == console::kKeyF3) open = pickRecord(f);
    if (f.st.keyCode == console::kKeyF10) open = false;
    if (open) keyBarPress(keys, press);
  }
  f.directory.close();
  closeForm();
}

}  // namespace corvalin
