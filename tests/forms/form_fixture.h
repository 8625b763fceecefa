// Building forms for the forms tests: field records as a form file holds them, and a
// form laid out in memory the way loadForm leaves it, edited on the headless host.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "forms/fieldtypes.h"
#include "forms/formedit.h"
#include "forms/formmodel.h"
#include "platform/headless.h"
#include "platform/vpc.h"
#include "../support/headless_mouse.h"

namespace formtest {

using formedit::FieldDef;
using formedit::FieldTable;
using formedit::FieldType;
using formedit::FormStrings;

inline FieldDef field(const char* name, FieldType type, int row, int left, int right, int stored) {
  FieldDef f{};
  f.row = int16_t(row);
  f.leftCol = int16_t(left);
  f.rightCol = int16_t(right);
  f.storedLength = int16_t(stored);
  f.type = int16_t(type);
  std::memset(f.fieldName, ' ', sizeof f.fieldName);
  std::memcpy(f.fieldName, name, std::strlen(name));
  f.decimals = -1;
  f.bufferPos = 999;  // ignored: loadForm computes it
  return f;
}

// A field of the type with the width its values need (text types: `width`), limits wide
// open.
inline FieldDef typed(FieldType type, int row, int left, int width, int stored) {
  FieldDef f = field("", type, row, left, left + width - 1, stored);
  f.minimum = -1e300;
  f.maximum = 1e300;
  return f;
}

inline std::string formBytes(const std::vector<FieldDef>& fields, const std::string& sections = "") {
  std::string out(64, '\0');
  const int16_t count = int16_t(fields.size());
  std::memcpy(out.data(), &count, 2);
  for (const FieldDef& f : fields) out.append(reinterpret_cast<const char*>(&f), sizeof f);
  return out + sections;
}

// One form at slot 0 with its fields placed one after another in the record buffer.
inline void layOut(const std::vector<FieldDef>& fields, FieldTable& table, FormStrings& strings) {
  table.assign(fields.size() + 1, FieldDef{});
  strings.assign(fields.size() + 1, {});
  int16_t pos = 1;
  for (size_t k = 0; k < fields.size(); ++k) {
    table[k + 1] = fields[k];
    table[k + 1].bufferPos = pos;
    pos = int16_t(pos + fields[k].storedLength);
  }
  formedit::FormHeader header{};
  header.fieldCount = int16_t(fields.size());
  header.recordLength = int16_t(pos - 1);
  table[0] = formedit::asSlot(header);
}

// The headless machine with a form on it, edited by polls of editForm.
class FormEditing : public test_support::HeadlessWithMouse {
 protected:
  void form(const std::vector<FieldDef>& fields) { layOut(fields, table, strings); }
  // Starts the form (fields normalised, packed and drawn) and opens the current field.
  void begin(int16_t current = 1) {
    st.currentField = current;
    phase = 1;
    poll();
  }
  void poll() {
    formedit::editForm(strings, table, st, colours, phase);
  }
  // One key, taken by one poll.
  void key(int16_t code) {
    console::stuffKeys(console::keyBytes(code));
    poll();
  }
  void type(const std::string& text) {
    for (char c : text) key(int16_t(uint8_t(c)));
  }
  void click(int col, int row) {
    headless::mousePress(1, col, row);
    headless::mouseRelease(1, col, row);
    headless::deliver();
    poll();
  }
  std::string& text(int slot) { return strings[size_t(slot)][0]; }
  std::string stored(int slot, size_t count) {
    return formedit::recordBuffer(strings).substr(size_t(table[size_t(slot)].bufferPos - 1), count);
  }
  // The cursor as a 1-based screen place.
  std::pair<int, int> cursor() {
    int row0 = 0, col0 = 0;
    vpc::getCursor(vpc::activePage(), row0, col0);
    return {row0 + 1, col0 + 1};
  }

  FieldTable table;
  FormStrings strings;
  formedit::FormEditState st;
  console::ScreenColours colours;
  int16_t phase = 1;
};

}  // namespace formtest
