// Main-menu item 4, " Configuration": the settings of corv.cfg edited on the form
// "configur". F2 stores them and they take effect at once; F10 goes back to the menu.
#include <cstring>
#include <utility>

#include "app/formkeys.h"
#include "app/formscreen.h"
#include "app/screens.h"
#include "app/state.h"
#include "contacts/settings.h"
#include "console/keys.h"
#include "console/timing.h"
#include "forms/fieldtypes.h"
#include "forms/formedit.h"

namespace corvalin {

namespace {

constexpr int16_t kStoredTune = 5;

// Codes the program cannot use are stored as their defaults (exact comparisons: a small
// letter counts as invalid).
void correctCodes(ConfigRecord& c) {
  if (c.modemPort[0] != '1' && c.modemPort[0] != '2' && c.modemPort[0] != 'N') c.modemPort[0] = 'N';
  if (c.dialingMode[0] != 'T' && c.dialingMode[0] != 'P') c.dialingMode[0] = 'T';
  if (c.memoHeading[0] != 'Y' && c.memoHeading[0] != 'N') c.memoHeading[0] = 'N';
}

// The settings take effect only once they are in the file, so a failed write leaves
// both the file and the running program as they were.
void store(FormSession& f) {
  ConfigRecord c;
  std::memcpy(&c, formedit::recordBuffer(f.form.strings).data(), sizeof c);
  correctCodes(c);
  std::string why;
  if (!storeConfig(c, why)) {
    f.notice.show("Not stored: " + why + ". The settings stay as they were.");
    return;
  }
  config = c;
  console::playTune(kStoredTune);
}

void loadSettings(FormSession& f) {
  requireRecordLength(f.form, sizeof(ConfigRecord),
                      "configur.FRM does not describe the 55-byte settings of corv.cfg");
  formedit::recordBuffer(f.form.strings).assign(reinterpret_cast<const char*>(&config), sizeof config);
  int16_t first = 1, last = 0;
  formedit::unpackFields(first, last, f.form.strings, f.form.table);
}

}  // namespace

void configurationScreen() {
  FormSession f(openForm("configur"));
  loadSettings(f);
  const console::KeyBar keys = formKeyBar("configur");
  FreshPress press;
  for (;;) {
    f.edit();
    if (f.st.keyCode == console::kKeyF2) store(f);
    if (f.st.keyCode == console::kKeyF10) break;
    keyBarPress(keys, press);
  }
  closeForm();
}

}  // namespace corvalin
