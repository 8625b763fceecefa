// Screen libraries are outside data: any file must load or be refused without a read or
// write past the array, and a loaded one must answer every name search within it.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "screens/library.h"
#include "scratch.h"

namespace {

const std::string& scratchPath() {
  static const std::string path = fuzz::scratchPath("library", ".KSL");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  // The first 8 bytes are the name searched for; the rest is the file.
  const std::string name(reinterpret_cast<const char*>(data), 8);
  if (!fuzz::writeScratch(scratchPath(), data + 8, size - 8)) return 0;
  std::string file = scratchPath();
  const int32_t words = scrndisp::librarySize(file);
  std::vector<uint16_t> library(size_t(std::clamp(words, 0, scrndisp::kLargestLibraryWords)) + 1);
  int16_t status = 1;
  scrndisp::loadLibrary(file, library, status);
  if (status != 0 && status != -1) std::abort();
  if (status == 0) {
    const int16_t found = scrndisp::findLibraryScreen(name, library);
    if (found < 0 || found > int16_t(library[0])) std::abort();
  }
  ::unlink(scratchPath().c_str());
  return 0;
}
