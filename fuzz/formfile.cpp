// Form files are outside data: any file must load or be refused without a read or write
// past the tables, a loaded form must keep every promise the form editor relies on, and
// its formulas must compute, whatever they say, within the record and in bounded time;
// edited with a pick list on every field, it keeps the record's length.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "console/keyboard.h"
#include "console/keys.h"
#include "forms/formcalc.h"
#include "forms/formedit.h"
#include "forms/formfiles.h"
#include "platform/headless.h"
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

// The form edited by a fixed script, with one pick list that names every field, so each
// Choice field of the file opens it: letters, moves, Enter and Esc in the list, typing
// and command keys. Every poll keeps the record's length and the cursor in the form.
void editEveryField(formedit::FieldTable& table, formedit::FormStrings& strings, int16_t count) {
  using namespace console;
  std::string slots;
  for (int k = 1; k <= count; ++k) slots += std::to_string(k) + ",";
  formedit::choiceLists = {{slots, "apple", "-", "Berry", "banana"}, {"", "never"}};
  const int16_t script[] = {kKeyEnter, 'b', kKeyDown, kKeyEnter, ' ',      '5',        kKeyTab,
                            'x',       kKeyEscape, kKeyF2, kKeyEnter, kKeyEnd, kKeyShiftTab,
                            kKeyPgDn,  kKeyEnter, kKeyUp, kKeyEnter, kKeyEnter, kKeyF10};
  const size_t length = formedit::recordBuffer(strings).size();
  formedit::FormEditState st;
  console::ScreenColours colours;
  int16_t phase = 1;
  for (int16_t key : script) {
    console::stuffKeys(console::keyBytes(key));
    for (int polls = 0; polls < 3; ++polls) {  // the key, and a list drawn after it
      formedit::editForm(strings, table, st, colours, phase);
      if (formedit::recordBuffer(strings).size() != length) std::abort();
      if (st.currentField <= st.formStart || st.currentField > count) std::abort();
    }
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
    headless::Options options;
    options.idlePollLimit = INT_MAX;
    headless::start(options);
    editEveryField(table, strings, count);
    headless::stop();
  }
  ::unlink(scratchPath().c_str());
  return 0;
}
