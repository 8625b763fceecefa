// The form file is outside data: it is checked once, here, so that the form editor can
// trust every place, length and count in the tables.
#include "forms/formfiles.h"

#include <cstring>

#include "console/dosfile.h"
#include "forms/formcalc.h"
#include "forms/vertmenu.h"
#include "platform/vpc.h"

namespace formedit {

namespace {

constexpr size_t kSlotBytes = 64;
constexpr size_t kLineBuffer = 194;  // a line of 193 characters and its CR
constexpr int32_t kLongestRecord = 32767;
constexpr int kMemoRows = 3, kMemoCols = 11;  // the editor's smallest window

// The bytes a value of the type writes into the record buffer; -1 for no known type.
int bytesWritten(int16_t type, int width) {
  const FieldTypeInfo* t = findFieldType(type);
  return t != nullptr ? t->storedBytes(width) : -1;
}

bool textLike(int16_t type) {
  const FieldTypeInfo* t = findFieldType(type);
  return t != nullptr && t->stored == StoredAs::Text;
}

struct Form {
  FieldTable table;
  FormStrings strings;
};

// Reads the records of the form into the working copy: false on a short file or a
// header that is no header.
bool readRecords(int16_t handle, int16_t firstSlot, int16_t count, Form& form) {
  console::fileSeek(handle, 0);
  if (console::dosError()) return false;
  for (int k = 0; k <= count; ++k) {
    console::fileReadInto(handle, &form.table[size_t(firstSlot + k)], kSlotBytes);
    if (console::dosError()) return false;
  }
  return formHeader(form.table[size_t(firstSlot)]).type == 0;
}

// The text sections: a failed read (the end of the file, or a line longer than 193
// characters) ends them all, so the rest of a long line is never taken for a tag.
void readSections(int16_t handle, int16_t firstSlot, int16_t count, Form& form) {
  std::string tag(1, '\0'), buffer(kLineBuffer, '\0');
  for (console::fileReadString(handle, tag); !console::dosError();
       console::fileReadString(handle, tag)) {
    for (int k = 1; k <= count; ++k) {
      std::string line = console::fileReadLine(handle, buffer);
      if (console::dosError()) return;
      std::array<std::string, 3>& row = form.strings[size_t(firstSlot + k)];
      if (tag[0] == 'H') {
        row[1] = line;
      } else {
        if (!line.empty()) compileFormula(line, form.table);
        row[2] = line;
      }
    }
  }
}

// Positions follow one another across chained forms; the record length must fit 16 bits.
bool placeFields(int16_t firstSlot, int16_t count, FieldTable& table) {
  int32_t pos = 1;
  if (firstSlot > 0) {
    const FieldDef& before = table[size_t(firstSlot - 1)];
    pos = int32_t(before.bufferPos) + before.storedLength;
  }
  for (int k = 1; k <= count; ++k) {
    FieldDef& field = table[size_t(firstSlot + k)];
    if (pos + field.storedLength - 1 > kLongestRecord) return false;
    field.bufferPos = int16_t(pos);
    pos += field.storedLength;
  }
  FormHeader header = formHeader(table[0]);
  header.recordLength = int16_t(pos - 1);
  table[0] = asSlot(header);
  return true;
}

bool anyEditable(const FieldTable& table) {
  const int16_t last = lastFieldSlot(table);
  for (int16_t s = 1; s <= last; ++s)
    if (table[size_t(s)].type != 0 && table[size_t(s)].protectedFlag == 0) return true;
  return false;
}

bool fieldsSound(int16_t firstSlot, int16_t count, const FieldTable& table) {
  for (int k = 1; k <= count; ++k)
    if (fieldFault(table[size_t(firstSlot + k)], vpc::textRows()) != nullptr) return false;
  return true;
}

}  // namespace

std::string formFileName(const std::string& formName) {
  return formName.find('.') == std::string::npos ? formName + ".Frm" : formName;
}

int16_t countFormFields(const std::string& formName) {
  int16_t handle = -1;
  console::fileOpen(formFileName(formName), handle);
  if (handle < 0) return 0;
  int16_t count = 0;
  console::fileReadInto(handle, &count, sizeof count);
  if (console::dosError()) count = 0;
  console::fileClose(handle);
  return count;
}

const char* fieldFault(const FieldDef& field, int rows) {
  const int width = field.rightCol - field.leftCol + 1;
  if (field.leftCol < 1 || field.rightCol > 80 || width < 1) return "columns outside 1-80";
  const bool memo = field.type == int16_t(FieldType::Memo);
  const int bottom = memo ? field.resultType : field.row;
  if (field.row < 1 || bottom > rows || bottom < field.row) return "rows outside the screen";
  if (memo && (bottom - field.row + 1 < kMemoRows || width < kMemoCols))
    return "memo window smaller than 3 rows by 11 columns";
  const bool calculated = field.type == int16_t(FieldType::Calculated);
  const int16_t stored = calculated ? field.resultType : field.type;
  if (calculated && (stored == int16_t(FieldType::Calculated) || stored == int16_t(FieldType::Memo)))
    return "calculated field of no value type";
  const int writes = bytesWritten(stored, width);
  if (writes < 0) return "unknown field type";
  if (field.storedLength < (memo ? 0 : 1) || field.storedLength < writes)
    return "stored length smaller than the value";
  if (textLike(stored) && field.storedLength != width) return "text width and stored length differ";
  if (stored == int16_t(FieldType::Choice) && field.storedLength > vertmenu::kWidestList)
    return "choice list wider than the screen";
  return nullptr;
}

bool loadForm(const std::string& formName, int16_t firstSlot, FieldTable& table,
              FormStrings& strings) {
  int16_t handle = -1;
  console::fileOpen(formFileName(formName), handle);
  if (handle < 0) return false;
  int16_t count = 0;
  console::fileReadInto(handle, &count, sizeof count);
  const int32_t last = int32_t(firstSlot) + count;
  bool ok = !console::dosError() && count >= 1 && firstSlot >= 0 &&
            last < int32_t(table.size()) && last < int32_t(strings.size()) &&
            (firstSlot == 0 || table[size_t(firstSlot - 1)].type != 0);
  Form form;
  if (ok) {
    form = Form{table, strings};
    ok = readRecords(handle, firstSlot, count, form);
  }
  if (ok) readSections(handle, firstSlot, count, form);
  console::fileClose(handle);
  ok = ok && fieldsSound(firstSlot, count, form.table) &&
       placeFields(firstSlot, count, form.table) && anyEditable(form.table);
  console::setDosError(0);
  if (!ok) return false;
  table = std::move(form.table);
  strings = std::move(form.strings);
  return true;
}

}  // namespace formedit
