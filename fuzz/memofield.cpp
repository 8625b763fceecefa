// Random keys and clicks on a form with two memo fields between text fields, polled as
// the form screens poll it: the cursor stays on the form's fields, the tables keep their
// sizes, a memo's stored text ends in a line break mark, and nothing is undefined.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/colours.h"
#include "check.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/video.h"
#include "forms/fieldtypes.h"
#include "forms/formedit.h"
#include "platform/headless.h"
#include "platform/vpc.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;

FieldDef fieldAt(FieldType type, int top, int bottom, int left, int right, int16_t pos) {
  FieldDef f{};
  f.type = int16_t(type);
  f.row = int16_t(top);
  f.resultType = type == FieldType::Memo ? int16_t(bottom) : int16_t(0);
  f.leftCol = int16_t(left);
  f.rightCol = int16_t(right);
  f.storedLength = type == FieldType::Memo ? int16_t(0) : int16_t(right - left + 1);
  f.bufferPos = pos;
  f.decimals = -1;
  std::memset(f.fieldName, ' ', sizeof f.fieldName);
  return f;
}

// Keys worth trying in and around a memo: editing, the keys that leave a memo, command
// keys for the caller, and the shifted keys that mark and paste. Not F1: the editor's
// help pages wait for a key (the editor's own fuzz target gives them one).
const int16_t kKeys[] = {'a', 'b', ' ', '.', 8, 9, 13, 25, 27, console::kKeyUp,
                         console::kKeyDown, console::kKeyLeft, console::kKeyRight,
                         console::kKeyHome, console::kKeyEnd, console::kKeyPgUp,
                         console::kKeyPgDn, console::kKeyIns, console::kKeyDel,
                         console::kKeyShiftTab, console::kKeyCtrlHome, console::kKeyCtrlEnd,
                         console::kKeyF2, console::kKeyF10};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 2000) return 0;
  headless::Options options;
  options.idlePollLimit = INT_MAX;
  headless::start(options);
  int16_t mouse = 0;
  console::mouseReset(mouse);

  formedit::FieldTable table(5);
  table[1] = fieldAt(FieldType::Text, 3, 3, 10, 29, 1);
  table[2] = fieldAt(FieldType::Memo, 5, 5 + 2 + data[0] % 6, 10, 20 + data[0] % 50, 21);
  table[3] = fieldAt(FieldType::Text, 16, 16, 10, 29, 21);
  table[4] = fieldAt(FieldType::Memo, 18, 21, 40, 79, 41);
  formedit::FormHeader header{};
  header.fieldCount = 4;
  header.recordLength = 40;
  table[0] = formedit::asSlot(header);
  formedit::FormStrings strings(5);
  strings[2][0] = std::string("Dear John,\x14How are you?\x14", 24);
  strings[4][0] = std::string("a\0b\x14", 4);
  formedit::FormEditState st;
  st.insertMode = int16_t(data[1] & 1 ? -1 : 0);
  st.currentField = 2;
  console::ScreenColours colours{};
  int16_t phase = 1;
  formedit::editForm(strings, table, st, colours, phase);

  for (size_t i = 2; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0xF0 && i + 1 < size) {  // a click somewhere on the screen
      const uint8_t place = data[++i];
      headless::mousePress(1, place % 80 + 1, (place * 7) % 25 + 1);
      if (b & 1) headless::mouseRelease(1, place % 80 + 1, (place * 7) % 25 + 1);
      headless::deliver();
    } else if (b >= 0xE0) {
      headless::extended(uint8_t(-kKeys[9 + b % 9]), vpc::kLeftShift);  // shifted cursor keys and Ins
      headless::deliver();
    } else if (b < 0xC0) {
      console::stuffKeys(console::keyBytes(kKeys[b % kKeyCount]));
    }  // 0xC0-0xDF: a poll with nothing new
    formedit::editForm(strings, table, st, colours, phase);
    check(table.size() == 5 && strings.size() == 5);
    check(st.currentField >= 1 && st.currentField <= 4);
    for (int slot : {2, 4}) {
      const std::string& memo = strings[size_t(slot)][0];
      check(memo.empty() || memo.back() == '\x14');
    }
  }
  headless::stop();
  return 0;
}
