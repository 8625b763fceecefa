// Form files are outside data: any file must load or be refused without a read or write
// past the tables, a loaded form must keep every promise the form editor relies on, and
// its formulas must compute, whatever they say, within the record and in bounded time.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "forms/formcalc.h"
#include "forms/formfiles.h"
#include "scratch.h"

namespace {

const std::string& scratchPath() {
  static const std::string path = fuzz::scratchPath("form", ".Frm");
  return path;
}

// What a loaded form promises: consecutive positions, a 16-bit record, sound fields.
void checkLoaded(const formedit::FieldTable& table, int16_t count) {
  int32_t pos = 1;
  for (int k = 1; k <= count; ++k) {
    const formedit::FieldDef& f = table[size_t(k)];
    if (f.bufferPos != pos || formedit::fieldFault(f, 25) != nullptr) std::abort();
    pos += f.storedLength;
  }
  if (formedit::formHeader(table[0]).recordLength != pos - 1) std::abort();
}

// Every field changed once, on a blank record as the form editor starts one.
void recalcEveryField(formedit::FieldTable& table, formedit::FormStrings& strings, int16_t count) {
  formedit::recordBuffer(strings).assign(size_t(formedit::formHeader(table[0]).recordLength), ' ');
  for (int k = 1; k <= count; ++k) {
    const formedit::FieldDef& f = table[size_t(k)];
    strings[size_t(k)][0].assign(size_t(f.rightCol - f.leftCol + 1), ' ');
  }
  const size_t length = formedit::recordBuffer(strings).size();
  for (int16_t k = 1; k <= count; ++k) {
    formedit::recalcDependents(0, k, strings, table);
    if (formedit::recordBuffer(strings).size() != length) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte sizes the tables (the file may promise more fields than they hold).
  const size_t slots = size_t(data[0] % 40) + 1;
  if (!fuzz::writeScratch(scratchPath(), data + 1, size - 1)) return 0;
  formedit::FieldTable table(slots);
  formedit::FormStrings strings(slots);
  const int16_t count = formedit::countFormFields(scratchPath());
  if (formedit::loadForm(scratchPath(), 0, table, strings)) {
    if (count < 1 || size_t(count) >= slots) std::abort();
    checkLoaded(table, count);
    if (formedit::lastFieldSlot(table) > int16_t(slots) - 1) std::abort();
    recalcEveryField(table, strings, count);
  }
  ::unlink(scratchPath().c_str());
  return 0;
}
