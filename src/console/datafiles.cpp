#include "console/datafiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace console {

namespace {

constexpr std::size_t kLayerNameLimit = 64;

bool regularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Plain readlink: the filesystem library would bring a quarter of a megabyte of its code
// into memory while the form's list window holds the whole directory.
std::string executableFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || size_t(n) == sizeof path) return {};
  const std::string exe(path, size_t(n));
  const size_t slash = exe.rfind('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace

std::vector<std::string> dataFolders() {
  std::vector<std::string> folders{""};
  const std::string exe = executableFolder();
  if (!exe.empty()) folders.push_back(exe);
  // The installed data folder: the environment may move it; an install moved as a whole
  // (bin/ beside share/) still finds its own.
  const char* installed = std::getenv("CORVALIN_DATA_DIR");
  if (installed != nullptr && *installed != '\0') folders.push_back(installed);
  if (!exe.empty()) folders.push_back(exe + "/../share/corvalin");
  folders.push_back(CORVALIN_DATA_DIR);
  return folders;
}

DataFile::DataFile(const std::string& fileName) : DataFile(fileName, dataFolders()) {}

DataFile::DataFile(const std::string& fileName, const std::vector<std::string>& folders)
    : name_(fileName) {
  for (const std::string& folder : folders) {
    const std::string path = folder.empty() ? fileName : folder + "/" + fileName;
    if (!regularFile(path)) continue;
    found_ = true;
    if (path.size() <= kLayerNameLimit) {
      name_ = path;
      return;
    }
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string viaFolder = "/proc/self/fd/" + std::to_string(folder_) + "/" + fileName;
    // Without /proc the long path stays, and the file layer reports the name as unusable.
    name_ = folder_ >= 0 && regularFile(viaFolder) ? viaFolder : path;
    return;
  }
}

DataFile::~DataFile() {
  if (folder_ >= 0) ::close(folder_);
}

}  // namespace console
