// Any stored bytes and any typed text in a field of any type, decimals, limits and
// currency sign: shown again and packed back, a field keeps its width, the record buffer
// its length, and no conversion is undefined (the sanitizers watch).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/fieldtypes.h"

namespace {

using formedit::FieldType;

constexpr FieldType kTypes[] = {
    FieldType::Text,     FieldType::UpperText, FieldType::Integer,     FieldType::Single,
    FieldType::Double,   FieldType::Date,      FieldType::Phone,       FieldType::Ssn,
    FieldType::Zip,      FieldType::Currency,  FieldType::TwoState,    FieldType::DigitText,
    FieldType::LongInteger, FieldType::DateDMY, FieldType::CapitalText};

// Consumes `n` bytes of the input, zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  void take(void* out, size_t n) {
    std::memset(out, 0, n);
    const size_t k = n < size ? n : size;
    std::memcpy(out, data, k);
    data += k;
    size -= k;
  }
};

// What the form-file check guarantees: room for the value the type stores.
int storedLength(FieldType type, int width) {
  return formedit::fieldTypeInfo(type).storedBytes(width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 400) return 0;
  Input in{data, size};
  uint8_t pick = 0, width = 0;
  in.take(&pick, 1);
  in.take(&width, 1);
  formedit::FieldDef f{};
  f.type = int16_t(kTypes[pick % (sizeof kTypes / sizeof kTypes[0])]);
  const FieldType type = FieldType(f.type);
  const std::string blank = formedit::blankTemplate(type);
  const int w = blank.empty() ? 1 + width % 80 : int(blank.size());
  f.row = 1;
  f.leftCol = 1;
  f.rightCol = int16_t(w);
  const int stored = storedLength(type, w);
  f.storedLength = int16_t(stored);
  f.bufferPos = 1;
  in.take(&f.decimals, 2);
  in.take(&f.minimum, 8);
  in.take(&f.maximum, 8);
  in.take(f.currencySymbol, 8);
  in.take(f.twoStateChars, 8);

  formedit::FieldTable table(2);
  formedit::FormHeader header{};
  header.fieldCount = 1;
  header.recordLength = int16_t(stored);
  table[0] = formedit::asSlot(header);
  table[1] = f;
  formedit::FormStrings strings(2);
  std::string& buffer = formedit::recordBuffer(strings);
  buffer.assign(size_t(stored), ' ');
  in.take(buffer.data(), buffer.size());

  int16_t first = 1, last = 1, outOfRange = 0;
  formedit::unpackFields(first, last, strings, table);
  if (strings[1][0].size() != size_t(w)) std::abort();
  formedit::packField(1, strings, table, outOfRange);
  std::string typed(size_t(w), ' ');
  in.take(typed.data(), typed.size());
  strings[1][0] = typed;
  formedit::packField(1, strings, table, outOfRange);
  if (strings[1][0].size() != size_t(w) || buffer.size() != size_t(stored)) std::abort();
  (void)formedit::rangeMessage(f, strings[1][0]);
  return 0;
}
