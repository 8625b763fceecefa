// vCard files are outside data: any text must read to contacts (or none) without a read
// past the text, and every contact must store as a sound record.
#include <string_view>

#include "exchange/vcard.h"
#include "exchange_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t seen = 0;
  const corvalin::VCardReading reading = corvalin::readVCards(text, fuzz::checkingSink(seen));
  if (reading.cards != seen || reading.unended > 1) std::abort();
  return 0;
}
