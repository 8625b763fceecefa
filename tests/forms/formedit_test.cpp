// The form editor, poll by poll on the headless machine: typing into each kind of field
// (masks, the Phone start, insertion up to the next fixed character, replace-on-type),
// leaving a field with its range check, Up and Down, protected fields, the ends of a
// form, chained forms and mouse clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dates.h"
#include "console/keys.h"
#include "form_fixture.h"
#include "forms/formedit.h"
#include "platform/headless.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;
using formtest::typed;
using namespace console;

// A step of a typing case: a key code, or a click on a position of the field under test.
constexpr int16_t kClick = 10000;
// Keys and clicks share one list of int16_t steps, and a step of 10000 or more is taken as a
// click. The key codes used in the table must therefore stay below kClick. Positions count from 1:
// clickAt(6) is 10006.
constexpr int16_t clickAt(int pos) { return int16_t(kClick + pos); }
constexpr int16_t kInsert = kKeyIns;

// The field under test starts here, with its neighbours one row above and one below at the same
// column, so position p is screen column kLeft + p - 1.
constexpr int kRow = 5, kLeft = 10;

// One field, the steps taken in it and the state they must leave. Empty `bytes` skips the check of
// the record buffer, as in rows where the field is still open and its text has not been stored.
struct TypingCase {
  const char* what;
  FieldType type;
  int width, stored;
  std::string initial;         // display text before the form starts
  std::vector<int16_t> steps;
  std::string shown;           // the field's display text afterwards
  std::string bytes;           // its stored bytes afterwards (a prefix)
  int field, pos;              // where the cursor rests: slot and position in that field
};

// Each character goes through uint8_t, so codes above 127 stay positive as key codes.
std::vector<int16_t> keysOf(const std::string& text) {
  std::vector<int16_t> keys;
  for (char c : text) keys.push_back(int16_t(uint8_t(c)));
  return keys;
}
// Joins step lists, as in keysOf("217") followed by Home. The left list is taken by value and
// extended, so neither argument of the caller changes. Only code in this namespace finds the
// operator, since the operand types belong to std.
std::vector<int16_t> operator+(std::vector<int16_t> a, const std::vector<int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The value as the record buffer holds it, two bytes in the machine's own order.
std::string int16Bytes(int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

const std::vector<TypingCase>& typingCases() {
  const std::string phone = "(217) 555-1234";
  // Slot 2 is the field under test, so a resting place in 1 or 3 means the field was left.
  // Inserting 9 at position 2 of "(217) 555-1234" pushes 2 and 1 to the right and drops the 7 at
  // the bracket, giving "(921)". In a date the fourth digit carries the cursor over "-19" from
  // position 5 to 9. Del on "12-25-1985" leaves "2" alone in the month, and leaving the field
  // makes it "02".
  static const std::vector<TypingCase> cases = {
      {"Phone starts on 2", FieldType::Phone, 14, 14, "", {}, "(   )    -    ", "          ", 2, 2},
      {"Phone digits step over the mask", FieldType::Phone, 14, 14, "", keysOf("2175551234"), phone,
       "2175551234", 3, 1},
      {"Home in a Phone field goes to 2", FieldType::Phone, 14, 14, "", keysOf("217") + std::vector<int16_t>{kKeyHome},
       "(217)    -    ", "", 2, 2},
      {"Backspace from 2 goes to the previous field", FieldType::Phone, 14, 14, phone, {kKeyBackspace}, phone,
       "2175551234", 1, 1},
      {"insertion shifts up to the next fixed character", FieldType::Phone, 14, 14, phone,
       {kInsert, '9', kKeyTab}, "(921) 555-1234", "9215551234", 3, 1},
      {"a click on the dash stays in the field", FieldType::Phone, 14, 14, phone, {clickAt(10)}, phone, "", 2, 11},
      {"a click on the bracket stays in the field", FieldType::Phone, 14, 14, phone, {clickAt(1)}, phone, "", 2, 2},
      {"the century is stepped over", FieldType::Date, 10, 2, "", keysOf("1225"), "12-25-19  ", "", 2, 9},
      {"Left can reach the century", FieldType::Date, 10, 2, "", keysOf("1225") + std::vector<int16_t>{kKeyLeft},
       "12-25-19  ", "", 2, 8},
      {"a date typed whole", FieldType::Date, 10, 2, "", keysOf("122585"), "12-25-1985",
       int16Bytes(console::dayNumber("12-25-1985")), 3, 1},
      {"Del closes up to the next fixed character", FieldType::Date, 10, 2, "12-25-1985", {kKeyDel, kKeyTab},
       "02-25-1985", int16Bytes(console::dayNumber("02-25-1985")), 3, 1},
      {"the first digit replaces the value", FieldType::Integer, 6, 2, "42", {'7', kKeyTab}, "     7",
       int16Bytes(7), 3, 1},
      {"after a click it does not", FieldType::Integer, 6, 2, "42", {clickAt(6), '7'}, "    47", int16Bytes(47), 3, 1},
      {"a sign and digits", FieldType::Integer, 6, 2, "", keysOf("- 32") + std::vector<int16_t>{kKeyTab},
       "   -32", int16Bytes(-32), 3, 1},
      {"a refused key leaves replace-on-type set", FieldType::Integer, 6, 2, "42", {'x', '5', kKeyTab}, "     5",
       int16Bytes(5), 3, 1},
      {"TwoState: the space bar toggles in place", FieldType::TwoState, 1, 1, "N", {' '}, "Y", "", 2, 1},
      {"TwoState: twice is back", FieldType::TwoState, 1, 1, "N", {' ', ' '}, "N", "", 2, 1},
      {"TwoState: a letter is taken in capitals", FieldType::TwoState, 1, 1, "N", {'x', 'y'}, "Y", "Y", 3, 1},
      {"TwoState: a click toggles", FieldType::TwoState, 1, 1, "N", {clickAt(1)}, "Y", "", 2, 1},
      {"a click in the text puts the cursor there", FieldType::Text, 8, 8, "abcd", {clickAt(2), 'X'},
       "aXcd    ", "", 2, 3},
      {"a click past the text goes just after it", FieldType::Text, 8, 8, "ab", {clickAt(6), 'c'},
       "abc     ", "", 2, 4},
      {"a click in an empty field types no leading blanks", FieldType::Text, 8, 8, "",
       {clickAt(5), 'x', kKeyTab}, "x       ", "x       ", 3, 1},
      {"a click past a phone's digits goes after them", FieldType::Phone, 14, 14, "(217)",
       {clickAt(12), '5'}, "(217) 5  -    ", "", 2, 8},
      {"capital words", FieldType::CapitalText, 8, 8, "", keysOf("ada lo") + std::vector<int16_t>{kKeyTab},
       "Ada Lo  ", "Ada Lo  ", 3, 1},
      {"End goes after the last character", FieldType::Text, 8, 8, "ab", {kKeyEnd}, "ab      ", "", 2, 3},
      {"Backspace in overwrite mode blanks", FieldType::Text, 8, 8, "abc", {kKeyEnd, kKeyBackspace, kKeyBackspace},
       "a       ", "", 2, 2},
      {"typing past the end goes on", FieldType::Text, 2, 2, "", keysOf("xyz"), "xy", "xy", 3, 2},
      {"Right off the end goes on", FieldType::Text, 2, 2, "", {kKeyRight, kKeyRight}, "  ", "", 3, 1},
      {"Left off the start goes back", FieldType::Text, 2, 2, "", {kKeyLeft}, "  ", "", 1, 1},
  };
  return cases;
}

class Typing : public formtest::FormEditing {};

// Runs each row on a fresh three-field form. The Text fields on both sides give Backspace, Left,
// Tab and a full field somewhere to go.
TEST_F(Typing, FieldTypesKeysAndMasks) {
  for (const TypingCase& c : typingCases()) {
    SCOPED_TRACE(c.what);
    FieldDef f = typed(c.type, kRow, kLeft, c.width, c.stored);
    // The two states sit at indexes 0 and 2 of the array; index 1 keeps its zero.
    f.twoStateChars[0] = 'Y';
    f.twoStateChars[2] = 'N';
    form({typed(FieldType::Text, kRow - 1, kLeft, 4, 4), f, typed(FieldType::Text, kRow + 1, kLeft, 4, 4)});
    // The text has to be in place before begin, because the form start normalises, packs and draws
    // it; that is also why the rows can give it without padding.
    text(2) = c.initial;
    // Without this the insert mode and replace-on-type of the row before could carry over into
    // this one.
    st = {};
    begin(2);
    for (int16_t step : c.steps) {
      // Turns the position back into a screen column: clickAt(6) is 10 + 10006 - 10000 - 1 = 15,
      // the last column of a 6-column field that starts at 10.
      if (step >= kClick) click(kLeft + step - kClick - 1, kRow);
      else key(step);
    }
    poll();  // opens the field the keys moved to
    EXPECT_EQ(text(2), c.shown);
    // Only as many bytes as the row lists are compared, from the field's start in the record
    // buffer.
    if (!c.bytes.empty()) {
      EXPECT_EQ(stored(2, c.bytes.size()), c.bytes);
    }
    EXPECT_EQ(st.currentField, c.field);
    const FieldDef& at = table[size_t(st.currentField)];
    // The expected cursor is worked out from the field that is now current. After "xyz" in the
    // 2-column field, z has landed in field 3, so position 2 there is column 11.
    EXPECT_EQ(cursor(), std::make_pair(int(at.row), at.leftCol + c.pos - 1));
  }
}

class Editing : public formtest::FormEditing {
 protected:
  // Three rows: two fields side by side on row 5, one on row 7, two on row 9.
  void grid() {
    // Slots run row by row: 1 and 2 on row 5, 3 on row 7, 4 and 5 on row 9. The tests below name
    // fields by these numbers.
    form({typed(FieldType::Text, 5, 10, 5, 5), typed(FieldType::Text, 5, 30, 5, 5),
          typed(FieldType::Text, 7, 20, 5, 5), typed(FieldType::Text, 9, 10, 5, 5),
          typed(FieldType::Text, 9, 30, 5, 5)});
  }
};

// Up and Down look for the nearest row with a field and take the one at or before the current
// column. From field 3 at column 20, Up therefore reaches field 1 at column 10 and not field 2 at
// column 30. Up on the top row stays.
TEST_F(Editing, UpAndDownGoByRowsAndColumns) {
  grid();
  begin(2);
  struct Move {
    int16_t key;
    int field;
  };
  // From field 2 (row 5, column 30): down to row 7's only field, down again to row 9's
  // field at or before column 20, and so on.
  const Move moves[] = {{kKeyDown, 3}, {kKeyDown, 4}, {kKeyDown, 6}, {kKeyUp, 3}, {kKeyUp, 1},
                        {kKeyUp, 1}, {kKeyRight, 1}};
  // The key's own poll changes the current field; the second poll opens it, so that the next key
  // starts from there.
  for (const Move& m : moves) {
    key(m.key);
    poll();
    // A 6 in the list is read as slot 5: Down from field 4, on the last row, is expected to go on
    // to field 5 beside it.
    EXPECT_EQ(st.currentField, m.field == 6 ? 5 : m.field) << m.key;
  }
}

TEST_F(Editing, ProtectedFieldsAreSkippedAndTheirClicksReported) {
  grid();
  // The flags have to be set after grid(), which rebuilds the table, and before begin starts the
  // form.
  table[2].protectedFlag = -1;
  table[5].protectedFlag = -1;
  begin(1);
  key(kKeyTab);
  poll();
  EXPECT_EQ(st.currentField, 3) << "Tab steps over the protected field";
  key(kKeyShiftTab);
  poll();
  EXPECT_EQ(st.currentField, 1);
  key(kKeyCtrlEnd);
  poll();
  EXPECT_EQ(st.currentField, 4) << "the last field is protected: the one before it";
  // Leaves field 4 with typed text not yet in the record buffer, so the check after the click
  // shows that the click stored it.
  type("ab");
  click(31, 5);  // on the protected field: a click outside the fields
  EXPECT_EQ(st.mouseClicks, 1);
  EXPECT_EQ(st.mouseRow, 5);
  EXPECT_EQ(st.mouseColumn, 31);
  EXPECT_EQ(stored(4, 5), "ab   ") << "the field was stored for the caller";
  EXPECT_EQ(st.recordChanged, -1);
  EXPECT_EQ(st.currentField, 4);
}

TEST_F(Editing, TheEndsOfAFormAndPageKeys) {
  grid();
  begin(1);
  key(kKeyShiftTab);
  poll();
  EXPECT_EQ(st.currentField, 1) << "Shift+Tab on the first field stays";
  key(kKeyPgDn);
  poll();
  EXPECT_EQ(st.currentField, 5);
  // Moves the cursor off the first column, so that finding it at column 30 after the Tab shows the
  // field was opened anew.
  type("x");
  key(kKeyTab);  // Tab on the last field opens it again, at its start
  poll();
  EXPECT_EQ(st.currentField, 5);
  EXPECT_EQ(cursor(), std::make_pair(9, 30));
  key(kKeyPgUp);
  poll();
  EXPECT_EQ(st.currentField, 1);
  // No extra poll stands between the two keys: the poll that takes Ctrl+Home also opens the field
  // Ctrl+End moved to.
  key(kKeyCtrlEnd);
  key(kKeyCtrlHome);
  poll();
  EXPECT_EQ(st.currentField, 1);
}

TEST_F(Editing, CommandKeysStoreTheFieldAndComeBack) {
  grid();
  begin(1);
  // Packing the fields at the form start does not count as a change to the record; only editing
  // sets the flag to -1.
  EXPECT_EQ(st.recordChanged, 0);
  type("ab");
  // Typing alters only the display text. The record buffer keeps its blanks until the field is
  // left or a command key goes back to the caller.
  EXPECT_EQ(stored(1, 5), "     ");
  key(kKeyF2);
  EXPECT_EQ(st.keyCode, kKeyF2);
  EXPECT_EQ(stored(1, 5), "ab   ");
  EXPECT_EQ(st.currentField, 1);
  EXPECT_EQ(cursor(), std::make_pair(5, 12)) << "the cursor stays";
  // An ordinary character is both typed into the field and left in keyCode, so a caller cannot
  // take a nonzero code as a key still to be handled.
  key('c');
  EXPECT_EQ(st.keyCode, 'c') << "handled keys are reported too";
}

TEST_F(Editing, AClickOnAnotherFieldPlacesTheCursorThere) {
  grid();
  // Column 22 is the third of the field's five; with all five filled the cursor can rest there,
  // whereas in a shorter text it would go just after the last character.
  text(3) = "abcde";
  begin(1);
  // The click's poll changes the current field, and the next one opens it and puts the cursor on
  // the clicked column.
  click(22, 7);
  poll();
  EXPECT_EQ(st.currentField, 3);
  EXPECT_EQ(cursor(), std::make_pair(7, 22));
  click(60, 20);  // outside every field: reported, the cursor stays
  EXPECT_EQ(st.mouseClicks, 1);
  EXPECT_EQ(st.currentField, 3);
  click(12, 9);  // the middle of an empty field: its start
  poll();
  EXPECT_EQ(st.currentField, 4);
  EXPECT_EQ(cursor(), std::make_pair(9, 10));
}

// The clamp works at the form start, where 99 becomes the last slot, 5, and also on a later poll.
TEST_F(Editing, ACurrentFieldOutsideTheFormIsClampedIntoIt) {
  grid();
  begin(99);
  EXPECT_EQ(st.currentField, 5);
  EXPECT_EQ(cursor(), std::make_pair(9, 30));
  // Here the caller changes the field between two polls without restarting the form; -3 must
  // become slot 1, since slot 0 is the header.
  st.currentField = -3;
  poll();
  EXPECT_EQ(st.currentField, 1);
  EXPECT_EQ(cursor(), std::make_pair(5, 10));
}

TEST_F(Editing, InsertModeShapesTheCursor) {
  grid();
  begin(1);
  uint8_t start = 0, end = 0;
  // The shape is a pair of scan lines: 6 to 7 is the flat overwrite cursor, 3 to 7 the taller one
  // of insert mode.
  vpc::getCursorShape(start, end);
  EXPECT_EQ(std::make_pair(int(start), int(end)), std::make_pair(6, 7));
  key(kKeyIns);
  poll();
  vpc::getCursorShape(start, end);
  EXPECT_EQ(std::make_pair(int(start), int(end)), std::make_pair(3, 7));
  EXPECT_EQ(st.insertMode, -1);
}

class Leaving : public formtest::FormEditing {
 protected:
  // A date limited to day numbers 1 to 31000, with a text field below to move to. The help text is
  // written after form(), because laying out the form replaces all the strings.
  void dateForm() {
    FieldDef date = typed(FieldType::Date, 10, 20, 10, 2);
    date.minimum = 1;
    date.maximum = 31000;
    form({date, typed(FieldType::Text, 11, 20, 4, 4)});
    strings[1][1] = "A date: 07-04-1990";
  }
};

TEST_F(Leaving, AValueOutOfRangeIsRefusedWithItsLimits) {
  dateForm();
  text(1) = "07-04-1990";
  begin(1);
  // Read after begin, whose packing puts the valid date into the record buffer; before it there
  // would be nothing to compare with.
  const std::string kept = stored(1, 2);
  type("023090");  // the century is stepped over; the last digit leaves the field
  poll();
  EXPECT_EQ(st.currentField, 1) << "the cursor stays in the field";
  EXPECT_EQ(cursor(), std::make_pair(10, 20));
  EXPECT_EQ(stored(1, 2), kept) << "the last valid value is kept";
  // The message breaks in two at its "\r": the refused text on row 12, the limits on row 13, under
  // the field on row 10.
  EXPECT_NE(headless::rowBytes(12).find("Value out of range!"), std::string::npos) << headless::screenDump();
  EXPECT_NE(headless::rowBytes(13).find("01-01-1980 .. " + console::dateString(31000)), std::string::npos)
      << headless::screenDump();
  EXPECT_EQ(headless::tunes().size(), 1u) << "a beep";
  key(kKeyF2);  // refused again, and still reported
  EXPECT_EQ(st.keyCode, kKeyF2);
  EXPECT_EQ(stored(1, 2), kept);
  // The refusal put the cursor back at the start, so six digits overwrite the whole date.
  // 12-25-1985 lies within the limits, and the last digit leaves the field.
  type("122585");
  poll();
  EXPECT_EQ(st.currentField, 2);
  EXPECT_EQ(headless::rowBytes(12).find("Value"), std::string::npos) << "leaving takes the box down";
}

TEST_F(Leaving, HelpShowsUntilTheFieldIsLeft) {
  dateForm();
  begin(1);
  // Row 12 as it was before the box, to show later that leaving the field restores what the box
  // covered.
  const std::string before = headless::rowBytes(12);
  key(kKeyF1);
  EXPECT_NE(headless::rowBytes(12).find("A date: 07-04-1990"), std::string::npos);
  key(kKeyTab);
  EXPECT_EQ(headless::rowBytes(12), before);
  // Field 2 has no help string, so the stock text appears. It is on row 13 because this field lies
  // one row lower than the date.
  key(kKeyF1);
  EXPECT_NE(headless::rowBytes(13).find("No help for this field."), std::string::npos);
}

TEST_F(Leaving, AClearedDateIsStoredEmpty) {
  dateForm();
  text(1) = "07-04-1990";
  begin(1);
  type("      ");  // month, day and year blanked; the last one leaves the field
  // The empty marker goes in although the field's minimum is 1: a cleared date is not held to the
  // limits.
  EXPECT_EQ(stored(1, 2), int16Bytes(formedit::kEmptyDay));
  EXPECT_EQ(headless::rowBytes(12).find("Value"), std::string::npos) << "no range message";
}

TEST_F(Leaving, ChainedFormsHandTheNextFormToTheCaller) {
  // Two forms in one table: slot 0 header of two fields, slot 3 header of one.
  formtest::layOut({typed(FieldType::Text, 5, 10, 3, 3), typed(FieldType::Text, 6, 10, 3, 3),
                    typed(FieldType::Text, 7, 10, 3, 3), typed(FieldType::Text, 8, 10, 3, 3)},
                   table, strings);
  // layOut made one form of four fields. Cutting its count to 2 and putting a header in slot 3,
  // over the third field, leaves slots 1 and 2 as the first form and slot 4 as the only field of
  // the second.
  formedit::FormHeader first = formedit::formHeader(table[0]), second{};
  first.fieldCount = 2;
  table[0] = formedit::asSlot(first);
  second.fieldCount = 1;
  table[3] = formedit::asSlot(second);
  table.emplace_back();  // the table's upper index lies beyond the chain
  strings.emplace_back();
  // Starts on the last field of the first form, from which Tab must cross into the next form.
  begin(2);
  key(kKeyTab);
  // Phase 1 asks for a form start, so the caller's next poll sets up the form at formStart.
  // currentField is a slot of the whole table, hence 4 and not 1.
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(st.formStart, 3);
  EXPECT_EQ(st.currentField, 4);
  poll();
  // Going back from the first field of the second form lands on the last field of the form before
  // it, slot 2, and asks for a form start again.
  key(kKeyShiftTab);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(st.formStart, 0);
  EXPECT_EQ(st.currentField, 2);
}

}  // namespace
