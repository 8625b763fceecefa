// The settings file corv.cfg: one 55-byte ConfigRecord as record 1.
#pragma once

#include <string>

#include "contacts/records.h"

namespace corvalin {

// corv.cfg record 1 (blank when the file is empty; the file is created when missing).
// Only read, so a configuration the user may not write still starts the program. A file
// that cannot be opened or read ends the program.
ConfigRecord readConfig();
// Replaces corv.cfg in one step by the record, keeping whatever the file holds past its
// 55 bytes. False, with `why` in plain words and the file as it was, when it cannot.
bool storeConfig(const ConfigRecord& config, std::string& why);

}  // namespace corvalin
