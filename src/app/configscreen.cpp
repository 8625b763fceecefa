// Main-menu item 4, " Configuration": the settings of corv.cfg edited on the form
// "configur". F2 stores them and they take effect at once; F10 goes back to the menu.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "contacts/datafile.h"
#include "app/formkeys.h"
#include "app/formscreen.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/keys.h"
#include "console/replacefile.h"
#include "console/timing.h"
#include "forms/fieldtypes.h"
#include "forms/formedit.h"
#include "platform/vpc_disk.h"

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

// The bytes of corv.cfg as it stands (none when it is missing). A corv.cfg that is no
// regular file (a device would take the settings and keep nothing) is refused.
bool readOldFile(std::string& bytes, std::string& why) {
  struct stat st{};
  if (::stat(kConfigFile, &st) != 0) return true;
  why = dataFileProblem(kConfigFile, st);
  if (!why.empty()) return false;
  const int fd = vpc::diskOpen(kConfigFile, O_RDONLY | O_CLOEXEC);
  bytes.resize(size_t(st.st_size));
  const ssize_t got = fd < 0 ? -1 : vpc::diskRead(fd, bytes.data(), bytes.size(), 0);
  const int err = errno;
  if (fd >= 0) vpc::diskClose(fd);
  if (got < 0) {
    why = std::strerror(err);
    return false;
  }
  bytes.resize(size_t(got));
  return true;
}

// The new record first; whatever the file holds past it is kept.
bool writeConfigFile(const ConfigRecord& c, std::string& why) {
  std::string old;
  if (!readOldFile(old, why)) return false;
  std::string bytes(reinterpret_cast<const char*>(&c), sizeof c);
  if (old.size() > sizeof c) bytes += old.substr(sizeof c);
  return console::replaceFile(kConfigFile, bytes, why);
}

// The settings take effect only once they are in the file, so a failed write leaves
// both the file and the running program as they were.
void store(FormSession& f) {
  ConfigRecord c;
  std::memcpy(&c, formedit::recordBuffer(f.form.strings).data(), sizeof c);
  correctCodes(c);
  std::string why;
  if (!writeConfigFile(c, why)) {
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
