// CSV files are outside data: any text must read to contacts (or none) without a read
// past the text, and every contact must store as a sound record.
#include <string_view>

#include "exchange/csv.h"
#include "exchange_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t seen = 0;
  const corvalin::CsvReading reading = corvalin::readContactsCsv(text, fuzz::checkingSink(seen));
  if (reading.rows != seen || reading.unclosed > 1 || (seen > 0 && !reading.hasHeader)) std::abort();
  return 0;
}
