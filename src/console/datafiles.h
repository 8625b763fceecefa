// Where the program's own data files (the screen libraries and form files) are found: the
// current folder, then the folder of the executable, then the installed data folder.
#pragma once

#include <string>
#include <vector>

namespace console {

// A data file found once, for one screen's work: every step after the search (sizing,
// loading) reads the same file. The file layer takes names of at most 64 characters, so
// a longer path is reached through a descriptor of its folder held open meanwhile.
class DataFile {
 public:
  // Searches the program's folders (dataFolders()).
  explicit DataFile(const std::string& fileName);
  // Searches the given folders in order; "" is the current folder.
  DataFile(const std::string& fileName, const std::vector<std::string>& folders);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // The name to hand the file layer; the file name itself when it was found nowhere.
  const std::string& name() const { return name_; }
  bool found() const { return found_; }

 private:
  std::string name_;
  bool found_ = false;
  int folder_ = -1;
};

// "" (the current folder), the executable's folder, CORVALIN_DATA_DIR.
std::vector<std::string> dataFolders();

}  // namespace console
