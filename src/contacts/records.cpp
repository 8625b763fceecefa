#include "contacts/records.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "console/datafiles.h"
#include "console/replacefile.h"

namespace corvalin {

ContactRecord blankContact() {
  ContactRecord r;
  std::memset(&r, ' ', sizeof r);
  return r;
}

std::string_view recordBytes(const ContactRecord& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

ContactRecord contactFromBytes(std::string_view bytes) {
  ContactRecord r = blankContact();
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r;
}

ConfigRecord blankConfig() {
  ConfigRecord c;
  std::memset(&c, ' ', sizeof c);
  return c;
}

bool isOwnFile(const std::string& path) {
  const std::filesystem::path target = console::followLinks(path);
  const std::string name = target.filename().string();
  if (name.starts_with(console::kScratchPrefix)) return true;
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const bool inDataFolder = console::sameFile(folder, ".");
  for (const char* own : kOwnFiles) {
    if (inDataFolder && name == own) return true;
    // An existing one under another name (a hard link, another spelling of the folder),
    // or a form file found beside the program or in the installed data folder.
    if (console::sameFile(path, console::DataFile(own).name())) return true;
  }
  return false;
}

}  // namespace corvalin
