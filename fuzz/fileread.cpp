// Files are outside data: any contents, read line by line with any buffer size, must end
// in a line or an error number, always moving on, and never write past the caller's area.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/dosfile.h"
#include "scratch.h"

namespace {

const std::string& scratchPath() {
  static const std::string path = fuzz::scratchPath("fileread");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t bufferSize = data[0] % 96;  // 0 included: an empty buffer is an error
  if (!fuzz::writeScratch(scratchPath(), data + 1, size - 1)) return 0;

  int16_t handle = -1;
  console::fileOpen(scratchPath(), handle);
  if (handle < 0) std::abort();
  std::string buffer(bufferSize, '\0');
  off_t last = -1;
  // Every line read must move the file on, so the loop ends within size + 1 reads.
  for (size_t reads = 0; reads <= size + 1; ++reads) {
    console::fileReadLine(handle, buffer);
    if (console::dosError()) break;
    const off_t now = ::lseek(handle, 0, SEEK_CUR);
    if (now <= last) std::abort();
    last = now;
    if (reads == size + 1) std::abort();
  }
  console::fileClose(handle);

  std::vector<uint8_t> image(bufferSize);
  console::loadImageFile(scratchPath(), image.data(), static_cast<uint32_t>(image.size()));
  ::unlink(scratchPath().c_str());
  return 0;
}
