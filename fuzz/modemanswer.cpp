// What a modem sends back is outside data: any bytes, split anywhere, must cut into the
// same lines as in one read, each line must read as an answer without harm, and the
// line still being received stays bounded.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  corvalin::ModemLines whole, pieces;
  const std::vector<std::string> a = whole.take(bytes);
  std::vector<std::string> b = pieces.take(bytes.substr(0, split));
  for (std::string& line : pieces.take(bytes.substr(split))) b.push_back(line);
  if (a != b || whole.partial != pieces.partial) std::abort();
  if (whole.partial.size() > 256) std::abort();
  for (const std::string& line : a) {
    const corvalin::ModemAnswer answer = corvalin::modemAnswer(line);
    if (answer.screen.empty()) std::abort();
  }
  return 0;
}
