// The record form: F2 stores the typed contact after the last whole record (or back over
// the one picked with F3) with its fields as corv.dir holds them, F3 picks a contact in
// the update window, F10 leaves; a full directory and a failed write store nothing.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"
#include "console/video.h"
#include "platform/vpc.h"
#include "platform/vpc_disk.h"

namespace {

using namespace apptest;
using corvalin::ContactRecord;

constexpr size_t kRecord = sizeof(ContactRecord);

// Keys, clicks and checks are queued first and played when run() starts the form. A check inside
// headless::call sees the screen as it stands at that point of the queue, and leave() has to come
// last so that run() returns.
class RecordForm : public AppTest {
 protected:
  static void run() { corvalin::addUpdateRecords(); }
  static void tab(int times) {
    for (int k = 0; k < times; ++k) headless::key(console::kKeyTab);
  }
  // Types into field `slot` (1 Name ... 7 Phone, 8 LD) of a form just started.
  static void typeInto(int slot, const std::string& text) {
    tab(slot - 1);
    headless::keys(text);
  }
  static void store() { headless::extended(console::kScanF2); }
  static void leave() { headless::extended(console::kScanF10); }
  // Record numbers count from 1, so record 3 starts at byte 2 * kRecord.
  static std::string record(const std::string& file, int number) {
    return file.substr(size_t(number - 1) * kRecord, kRecord);
  }
  // The name is the first 27 bytes, padded with blanks. For a blank name find_last_not_of gives
  // npos, npos + 1 wraps to 0 and the result is empty.
  static std::string nameOf(const std::string& recordBytes) {
    const std::string name = recordBytes.substr(0, 27);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  // The cursor is reported from 0, while the screen positions in these tests count from 1.
  static void cursorAtFirstField() {
    int row0 = 0, col0 = 0;
    vpc::getCursor(vpc::activePage(), row0, col0);
    EXPECT_EQ(row0 + 1, 5);
    EXPECT_EQ(col0 + 1, 31);
  }
};

TEST_F(RecordForm, TwoStoresInARowGoAfterTheLastWholeRecord) {
  writeDirectory({contact("Old one"), contact("Old two")});
  // A tail of 100 bytes is less than one record, so the file still counts as two whole records and
  // the next store must begin at 2 * kRecord, on top of the tail.
  std::ofstream(corvalin::kDirectoryFile, std::ios::binary | std::ios::app) << std::string(100, 'x');
  const std::string before = fileText(corvalin::kDirectoryFile);
  typeInto(1, "Ann");
  store();
  headless::call([] {
    EXPECT_EQ(headless::textAt(5, 31, 27), std::string(27, ' ')) << "the form is empty again";
    cursorAtFirstField();
  });
  headless::keys("Bob");
  store();
  leave();
  run();
  const std::string file = fileText(corvalin::kDirectoryFile);
  ASSERT_EQ(file.size(), 4 * kRecord) << "the partial record is overwritten";
  EXPECT_EQ(file.substr(0, 2 * kRecord), before.substr(0, 2 * kRecord));
  EXPECT_EQ(nameOf(record(file, 3)), "Ann");
  EXPECT_EQ(nameOf(record(file, 4)), "Bob");
  // Anything of the first contact left in the emptied form would show up as a difference here.
  EXPECT_EQ(record(file, 4).substr(27), record(file, 3).substr(27)) << "all else blank alike";
  EXPECT_EQ(headless::tunes().size(), 2u);
}

TEST_F(RecordForm, FieldsAreStoredAsTheRecordHoldsThem) {
  struct Case {
    int slot;
    const char* typed;
    size_t offset;
    std::string bytes;
  };
  const Case cases[] = {
      {7, "5551234567", 120, "5551234567    "},
      {6, "12345", 110, "12345     "},
      {6, "123456789", 110, "123456789 "},
      {8, "y", 134, "Y"},
      {5, "il", 108, "IL"},
      {9, "9,,555", 135, "9,,555" + std::string(46, ' ')},
  };
  // The cases append to one directory, so the number of the record to look at grows by one with
  // each case.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The slot is reached by tabs counted from the first field, which is why each case starts a
    // new form with its own run().
    typeInto(c.slot, c.typed);
    store();
    leave();
    run();
    ++number;
    const std::string stored = record(fileText(corvalin::kDirectoryFile), number);
    ASSERT_EQ(stored.size(), kRecord);
    EXPECT_EQ(stored.substr(c.offset, c.bytes.size()), c.bytes);
  }
}

// Every field of a picked record goes through the form and back unchanged.
ContactRecord fullRecord(const std::string& company) {
  // Fills the fields with distinct values, including the first and the last remark, so that a
  // field lost or moved on its way through the form changes the bytes.
  ContactRecord r = contact("Bob", company, "2125550000", 'Y', "9,,5551234");
  corvalin::setField(r.address, "12 Main St");
  corvalin::setField(r.city, "Springfield");
  corvalin::setField(r.state, "IL");
  corvalin::setField(r.zip, "627011234");
  corvalin::setField(r.remarks[0], "first remark");
  corvalin::setField(r.remarks[6], "last remark");
  return r;
}

TEST_F(RecordForm, AnUpdateKeepsItsNumberAndEveryOtherRecord) {
  // The window lists by name, Ann, Bob, Carl, while the file holds Carl, Ann, Bob. A mix-up of
  // list position and record number would therefore store over the wrong contact.
  writeDirectory({contact("Carl"), contact("Ann", "", "5551234567", 'N', "12"), fullRecord("")});
  const std::string before = fileText(corvalin::kDirectoryFile);
  headless::extended(console::kScanF3);
  headless::key(console::kKeyEnter);  // Ann, record 2, stored back as it stands
  store();
  headless::extended(console::kScanF3);
  headless::extended(console::kScanDown);
  headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);  // Carl, changed and then dropped for another
  headless::keys("Karl");
  headless::extended(console::kScanF3);
  headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);  // Bob, record 3
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "Corvalin Add/Update Records"));
    EXPECT_EQ(headless::textAt(5, 31, 4), "Bob ");
    EXPECT_EQ(headless::textAt(10, 31, 14), "(212) 555-0000");
    EXPECT_EQ(headless::textAt(21, 15, 11), "last remark");
    cursorAtFirstField();
  });
  // One tab leads from Name to Company, the one field in which the picked record and the expected
  // one differ.
  tab(1);
  headless::keys("Acme");
  store();
  headless::keys("New");
  store();
  leave();
  run();
  const std::string file = fileText(corvalin::kDirectoryFile);
  ASSERT_EQ(file.size(), 4 * kRecord);
  // Covers both earlier picks: Ann stored back unchanged, and Carl, whose typed "Karl" was dropped
  // by the next F3.
  EXPECT_EQ(file.substr(0, 2 * kRecord), before.substr(0, 2 * kRecord));
  const ContactRecord bob = fullRecord("Acme");
  // Comparing the whole record also shows that the phone, displayed as (212) 555-0000, goes back
  // as the bare digits 2125550000.
  EXPECT_EQ(record(file, 3), std::string(reinterpret_cast<const char*>(&bob), kRecord));
  EXPECT_EQ(nameOf(record(file, 4)), "New") << "after the update, F2 adds again";
  EXPECT_EQ(headless::tunes().size(), 3u);
}

TEST_F(RecordForm, F10InTheUpdateWindowGoesBackToTheMenu) {
  writeDirectory({contact("Ann")});
  const std::string before = fileText(corvalin::kDirectoryFile);
  headless::keys("Typed");
  headless::extended(console::kScanF3);
  headless::call([] { EXPECT_TRUE(rowHas(2, "Corvalin Selection Window")); });
  leave();
  run();
  // One F10 was queued and run() has returned, so the window led straight out and did not go back
  // to the form.
  EXPECT_EQ(headless::stepsLeft(), 0u);

  headless::extended(console::kScanF3);
  // The same way out by mouse. Neither route may store anything, which the unchanged file and the
  // missing tunes confirm.
  click(8, 24);  // F10-Menu
  run();
  EXPECT_EQ(fileText(corvalin::kDirectoryFile), before);
  EXPECT_TRUE(headless::tunes().empty());
}

TEST_F(RecordForm, MonochromeDrawsTheFormAndTheWindowThroughMap3) {
  writeDirectory({contact("Ann"), contact("Bob")});
  corvalin::monochromeRequested = true;
  // The expected values are computed with mapAttribute itself, so the test pins down which
  // attribute and which map are used, not the colours the map yields.
  headless::call([] { EXPECT_EQ(headless::attrAt(5, 31), console::mapAttribute(0x70, 3)); });
  headless::extended(console::kScanF3);
  headless::call([] {
    EXPECT_EQ(headless::attrAt(7, 6), console::mapAttribute(112, 3));  // the bar
    EXPECT_EQ(headless::attrAt(8, 6), console::mapAttribute(31, 3));
    EXPECT_EQ(headless::attrAt(12, 77), console::mapAttribute(0x1F, 3));  // the up arrow
  });
  leave();
  run();
}

TEST_F(RecordForm, AHeldPlaceActsOnce) {
  writeDirectory({contact("Ann"), contact("Bob"), contact("Cy")});
  headless::keys("Dee");
  headless::mousePress(1, 20, 24);  // F2-Store, held across many polls
  headless::ticks(40);
  headless::mouseRelease(1, 20, 24);
  // F3-Update, let go only once the window stands with the pointer put on a line.
  headless::mousePress(1, 45, 24);
  headless::ticks(20);
  headless::mouseRelease(1, 45, 24);
  headless::mousePress(1, 77, 14);  // the down arrow, held
  // One press must move the bar one line, from Ann to Bob. A repeat while the button is held would
  // carry it on to Cy, and the check of the picked name would fail.
  headless::ticks(40);


  headless::mouseRelease(1, 77, 14);
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_EQ(headless::textAt(5, 31, 4), "Bob "); });
  leave();
  run();
  const std::string file = fileText(corvalin::kDirectoryFile);
  // Three contacts and one new one; a second store from the long press would make the file longer
  // or sound another tune.
  ASSERT_EQ(file.size(), 4 * kRecord);
  EXPECT_EQ(nameOf(record(file, 4)), "Dee") << "the field typed just before the press";
  EXPECT_EQ(headless::tunes().size(), 1u);
}

// The double click lands on the list where the form has its City field: the form must
// not take it as a click there.
TEST_F(RecordForm, TheDoubleClickThatPicksDoesNotActOnTheForm) {
  writeDirectory({contact("Ann"), contact("Bob")});
  headless::extended(console::kScanF3);
  headless::ticks(10);  // a first press this late is no double click of its own
  // The list starts on row 7, so row 8 is its second line, Bob.
  doubleClick(35, 8);
  // The letter replaces the first character of the picked name, turning Bob into Rob, which shows
  // that the cursor stands at the start of Name and not in City.
  headless::keys("R");
  store();
  leave();
  run();
  const std::string bob = record(fileText(corvalin::kDirectoryFile), 2);
  EXPECT_EQ(nameOf(bob), "Rob");
  // City takes bytes 81 to 107, just before State at 108, and must still be blank.
  EXPECT_EQ(bob.substr(81, 27), std::string(27, ' '));
}

TEST_F(RecordForm, AStoreSaysWhatWentInAndHowManyTheDirectoryHolds) {
  writeDirectory({contact("Old")});
  typeInto(1, "Ann");
  store();
  headless::call([] { EXPECT_TRUE(rowHas(25, " Stored: Ann. The directory holds 2 contacts.")) << headless::rowText(25); });
  headless::keys("B");  // a key takes the message down
  headless::call([] { EXPECT_FALSE(rowHas(25, "Stored")) << headless::rowText(25); });
  headless::keys("ob");
  store();
  headless::call([] { EXPECT_TRUE(rowHas(25, "Stored: Bob. The directory holds 3 contacts.")); });
  headless::extended(console::kScanF3);
  headless::key(console::kKeyEnter);  // Ann, first in the list
  headless::keys("E");
  store();  // back in its place: the count stays
  headless::call([] { EXPECT_TRUE(rowHas(25, "Stored: Enn. The directory holds 3 contacts.")); });
  store();
  headless::call([] { EXPECT_TRUE(rowHas(25, "Stored: a contact with no name. The directory holds 4 contacts.")); });
  leave();
  run();
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"Old", "Enn", "Bob", ""}));
}

// A click in the middle of the empty City field puts the cursor at its start.
TEST_F(RecordForm, AClickPastAFieldsTextTypesNoLeadingBlanks) {
  click(44, 8);
  headless::keys("Boise");
  store();
  headless::call([] { EXPECT_TRUE(rowHas(25, "Stored: a contact with no name. The directory holds 1 contact.")); });
  leave();
  run();
  EXPECT_EQ(record(fileText(corvalin::kDirectoryFile), 1).substr(81, 27), "Boise" + std::string(22, ' '));
}

TEST_F(RecordForm, AFullDirectoryRefusesANewRecord) {
  ASSERT_TRUE(apptest::sizeDirectory(off_t(corvalin::kMaxRecords) * off_t(kRecord) + 10));
  headless::keys("Ann");
  store();
  headless::call([] {
    EXPECT_TRUE(rowHas(25, "Not stored: the directory holds 32,767 contacts")) << headless::rowText(25);
    EXPECT_EQ(headless::textAt(5, 31, 3), "Ann");
  });
  headless::keys("e");  // a key takes the notice down
  headless::call([] { EXPECT_FALSE(rowHas(25, "Not stored")); });
  leave();
  run();
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile),
            uintmax_t(corvalin::kMaxRecords) * kRecord + 10);
  EXPECT_TRUE(headless::tunes().empty());
}

TEST_F(RecordForm, AFailedWriteStoresNothingAndSaysWhy) {
  writeDirectory({contact("Ann")});
  // With room for 100 of the 551 bytes the write starts and then breaks off, which is what makes
  // the cutting back necessary.
  vpc::diskFaults().spaceLeft = 100;  // part of a record fits
  headless::keys("Bob");
  store();
  headless::call([] {
    EXPECT_TRUE(rowHas(25, "Not stored: the disk is full")) << headless::rowText(25);
    EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), kRecord) << "cut back";
    EXPECT_TRUE(headless::tunes().empty());
    // Lifted inside the queue, after the failed store and before the second one, so both outcomes
    // occur in one run.
    vpc::diskFaults().spaceLeft = -1;
  });
  store();  // the same form, now with room
  leave();
  run();
  const std::string file = fileText(corvalin::kDirectoryFile);
  ASSERT_EQ(file.size(), 2 * kRecord);
  EXPECT_EQ(nameOf(record(file, 2)), "Bob");
  // The single tune belongs to the second store; the check inside the queue found none after the
  // first.
  EXPECT_EQ(headless::tunes().size(), 1u);
}

TEST_F(RecordForm, F3OnAnEmptyDirectoryKeepsTheTypedForm) {
  typeInto(2, "Acme");
  headless::extended(console::kScanF3);
  headless::call([] { EXPECT_TRUE(rowHas(8, "There are no directories")) << headless::screenDump(); });
  // This key closes the message and must not reach the form. The stored company, "Acme" followed
  // by a blank, proves that no k was added.
  headless::key('k');
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "Corvalin Add/Update Records"));
    EXPECT_EQ(headless::textAt(6, 31, 4), "Acme");
    int row0 = 0, col0 = 0;
    vpc::getCursor(vpc::activePage(), row0, col0);
    EXPECT_EQ(row0 + 1, 6) << "still in the field typed into";
  });
  store();
  leave();
  run();
  const std::string file = fileText(corvalin::kDirectoryFile);
  ASSERT_EQ(file.size(), kRecord);
  EXPECT_EQ(file.substr(27, 5), "Acme ");
}

TEST_F(RecordForm, AFormOfAnotherRecordLengthIsRefused) {
  // Starts from the real form file and alters one field, so the record length is the reason for
  // the refusal.
  std::string fields = fileText(std::string(CORVALIN_BINARY_DIR) + "/corv.Frm");
  const int16_t right = 67, stored = 53;  // Remark7 one wider: 552 bytes in all
  // Entries are 16 bytes long; the two numbers go into entry 64 at bytes 6 and 8, as 16-bit
  // values.
  std::memcpy(&fields[64 * 16 + 6], &right, 2);
  std::memcpy(&fields[64 * 16 + 8], &stored, 2);
  std::ofstream("corv.Frm", std::ios::binary) << fields;
  try {
    run();
    // Without this line a form that is accepted would let the test pass, since the expectation
    // sits in the catch block.
    ADD_FAILURE() << "the form was taken";
  } catch (const headless::FatalExit& e) {
    EXPECT_STREQ(e.what(), "corv.FRM does not describe the 551-byte contacts of corv.dir");
  }
}

// The form's buffer is stored as a record byte for byte, so a form of the right length
// whose fields sit elsewhere, or go by other names, would mix the fields up.
TEST_F(RecordForm, AFormWhoseFieldsDisagreeWithTheContactsIsRefused) {
  const std::string shipped = fileText(std::string(CORVALIN_BINARY_DIR) + "/corv.Frm");
  const auto put16 = [](std::string& form, int slot, int at, int16_t value) {
    std::memcpy(&form[size_t(64 * slot + at)], &value, 2);
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    const char* refusal;
  } cases[] = {
      {"Company one shorter and Address one longer",
       [&](std::string& f) {
         put16(f, 2, 6, 56), put16(f, 2, 8, 26);  // right column, stored length
         put16(f, 3, 6, 58), put16(f, 3, 8, 28);
       },
       ": its field 2 should be Company, 27 bytes at byte 28"},
      {"LD under another name", [](std::string& f) { f.replace(64 * 8 + 24, 8, "Flag    "); },
       ": its field 8 should be LD, 1 byte at byte 135"},
      {"two remark lines swapped",
       [](std::string& f) {
         f.replace(64 * 10 + 24, 8, "Remark2 ");
         f.replace(64 * 11 + 24, 8, "Remark1 ");
       },
       ": its field 10 should be Remark1, 52 bytes at byte 188"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string form = shipped;
    c.change(form);
    std::ofstream("corv.Frm", std::ios::binary) << form;
    try {
      run();
      ADD_FAILURE() << "the form was taken";
    } catch (const headless::FatalExit& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("corv.FRM does not describe the 551-byte contacts of corv.dir") + c.refusal);
    }
  }
}

}  // namespace
