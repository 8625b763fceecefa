// Terminal input is outside data: any bytes, split anywhere, must decode without harm and
// to the same keys as when they arrive in one read.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal_keydecode.h"

namespace {

std::string flat(const std::vector<vpc::InputEvent>& events) {
  std::string s;
  for (const vpc::InputEvent& e : events)
    s += std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.key.ascii) + "/" +
         std::to_string(e.key.scan) + "/" + std::to_string(e.key.shift) + "/" + std::to_string(e.x) +
         "," + std::to_string(e.y) + "," + std::to_string(e.buttons) + " ";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % (size + 1);
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;

  vpc::KeyDecoder whole, pieces;
  std::vector<vpc::InputEvent> a, b;
  vpc::decodeBytes(whole, bytes, n, 100, a);
  vpc::decodeBytes(pieces, bytes, split < n ? split : n, 100, b);
  if (split < n) vpc::decodeBytes(pieces, bytes + split, n - split, 100, b);
  if (flat(a) != flat(b) || whole.pending != pieces.pending) std::abort();
  if (whole.pending.size() > 64) std::abort();
  vpc::decodeTimeout(whole, 100 + vpc::kEscapeTimeoutMicros, a);
  if (!whole.pending.empty()) std::abort();
  return 0;
}
