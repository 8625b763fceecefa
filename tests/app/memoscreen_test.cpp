// The memo screen on the headless host: the heading, saving (what is written, names
// refused, failures), printing with the print margin, the margin dialogue, the editor's
// refusals on row 25 and the key bar under the mouse.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "../support/case_names.h"
#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"
#include "platform/terminal_printers.h"

namespace apptest {
namespace {

using corvalin::config;
using corvalin::setField;

void typeText(const std::string& text) {
  for (char c : text) headless::key(uint8_t(c));
}
void escapeAndChoose(int option) {  // 1 Save, 2 Print, 3 Both, 4 Exit
  headless::key(console::kKeyEscape);
  for (int i = 1; i < option; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
}
void saveAs(const std::string& name) {
  escapeAndChoose(1);
  typeText(name);
  headless::key(console::kKeyEnter);
}
void leave() { escapeAndChoose(4); }
// Exit on text not saved: the question, answered "Drop it".
void leaveDropping() {
  leave();
  headless::call([] { EXPECT_TRUE(rowHas(11, "Not saved.")); });
  headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
}
// The question about a file that is there, which starts on "Go back" (3): 1 Replace,
// 2 Add at end.
void answerExisting(int choice) {
  headless::call([] { EXPECT_TRUE(rowHas(11, "File exists.")); });
  for (int i = choice; i < 3; ++i) headless::extended(console::kScanUp);
  headless::key(console::kKeyEnter);
}

// Each test queues its keys and checks first, then calls run(), which plays them against the memo
// screen; files and printer output are checked after that.
class Memo : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Fixes the clock, so the heading's date can be compared as "Mar 07, 1991".
    headless::setDateTime({1991, 3, 7, 9, 5, 0});
    setField(config.rightMargin, "60");
    setField(config.printMargin, " 5");
    setField(config.memoHeading, "N");
    corvalin::memoHeader = {"Ada Lovelace               ", "Engines Ltd                ",
                            "12 St James Sq             ", "London, UK  12345"};
    // Any nonzero request would do for run() to show that the screen sets it back to 0.
    corvalin::memoRequested = -1;
  }
  // The script must end by leaving the memo, through Exit or F10. A step left over means the
  // screen closed earlier than the test expected.
  void run() {
    corvalin::memoScreen();
    EXPECT_EQ(corvalin::memoRequested, 0);
    EXPECT_EQ(headless::stepsLeft(), 0u);
  }
};

TEST_F(Memo, WithoutHeadingStartsEmptyAndSavesWhatWasTyped) {
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "-=\xf0 Corvalin Editor \xf0=-"));
    EXPECT_EQ(headless::attrAt(5, 2), 0x17);
    int row0 = 0, col0 = 0;
    vpc::getCursor(0, row0, col0);
    EXPECT_EQ(row0 + 1, 5) << "the cursor in line 1";
  });
  typeText("Called about the engine.");
  headless::key(console::kKeyEnter);  // overwrite mode: no split, the next line
  headless::key(console::kKeyEnter);
  std::filesystem::create_directory("notes");
  saveAs("memo.txt");
  saveAs("notes/Second.txt");  // the memo stays open after a save
  leave();
  run();
  EXPECT_EQ(fileText("memo.txt"), "Called about the engine.\r\n") << "the name as typed";
  EXPECT_EQ(fileText("notes/Second.txt"), fileText("memo.txt"));
  EXPECT_FALSE(std::filesystem::exists("MEMO.TXT"));
  struct stat st {};
  ASSERT_EQ(::stat("memo.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Memo, HeadingHoldsTheDateToColumn51AndTheAddress) {
  setField(config.memoHeading, "Y");
  headless::call([] {
    EXPECT_EQ(headless::textAt(6, 41, 12), "Mar 07, 1991") << "text column 40 is screen column 41";
    EXPECT_EQ(headless::textAt(7, 2, 13), "Ada Lovelace ");
  });
  saveAs("HEAD.TXT");
  leave();
  run();
  const std::string pad60 = std::string(60, ' ');
  // Heading lines are saved filled with blanks to the right margin, 60: "Ada Lovelace" is 12
  // characters and gets 48 blanks. The date follows 39 blanks and so ends at column 51. A text
  // longer than 60 would make substr throw.
  auto padded = [&](const std::string& s) { return s + pad60.substr(s.size()); };
  EXPECT_EQ(fileText("HEAD.TXT"), "\r\n" + padded(std::string(39, ' ') + "Mar 07, 1991") + "\r\n" +
                                      padded("Ada Lovelace") + "\r\n" + padded("Engines Ltd") +
                                      "\r\n" + padded("12 St James Sq") + "\r\n" +
                                      padded("London, UK  12345") + "\r\n");
}

// The heading's lines stay apart at any margin, on the screen and in the file: each is
// laid out to the margin's width, the date moved left to end at a narrower margin.
struct HeadingCase {
  const char* what;
  const char* margin;          // the setting
  std::vector<std::string> typed;  // the margin dialogue's keys: "<" Left, ">" Right, "=" Escape
  int width;
  std::vector<std::string> lines;  // from line 2, unpadded
  std::vector<int> dragged = {};   // then the ruler's ◄ dragged to each margin in turn
};
void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.what; }

const std::vector<std::string> kWholeHeading = {
    std::string(28, ' ') + "Mar 07, 1991", "Ada Lovelace", "Engines Ltd", "12 St James Sq",
    "London, UK  12345"};

class MemoHeadingAt : public Memo, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(MemoHeadingAt, KeepsItsLinesApart) {
  const HeadingCase& c = GetParam();
  setField(config.memoHeading, "Y");
  setField(config.rightMargin, c.margin);
  if (!c.typed.empty()) headless::extended(console::kScanF2);
  for (const std::string& k : c.typed) {
    if (k == "<" || k == ">") headless::extended(k == "<" ? console::kScanLeft : console::kScanRight);
    else if (k == "=") headless::key(console::kKeyEscape);
    else typeText(k);
  }
  if (!c.typed.empty()) headless::key(console::kKeyEnter);
  // The ruler is row 4 and text column n screen column n + 1: the ◄ is at the margin + 1.
  int margin = std::atoi(c.margin);
  for (int to : c.dragged) {
    headless::mousePress(1, margin + 1, 4);
    headless::mouseMove(to + 1, 4);
    headless::mouseRelease(1, to + 1, 4);
    margin = to;
  }
  headless::call([&] {
    for (size_t i = 0; i < c.lines.size() && i < 16; ++i)
      EXPECT_EQ(headless::textAt(int(i) + 6, 2, int(c.lines[i].size())), c.lines[i]) << i;
  });
  typeText("Called.");
  saveAs("HEAD.TXT");
  leave();
  run();
  std::string want = "\r\n";
  for (const std::string& l : c.lines) want += l + std::string(size_t(c.width) - l.size(), ' ') + "\r\n";
  EXPECT_EQ(fileText("HEAD.TXT"), "Called.\r\n" + want.substr(2));
}

std::vector<std::string> withDateAt(int indent) {
  std::vector<std::string> lines = kWholeHeading;
  lines[0] = std::string(size_t(indent), ' ') + "Mar 07, 1991";
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoHeadingAt,
    ::testing::Values(
        HeadingCase{"Margin40", "40", {}, 40, withDateAt(28)},
        HeadingCase{"Margin10", "10", {}, 10,
                    {"Mar 07,", "1991", "Ada", "Lovelace", "Engines", "Ltd", "12 St", "James Sq",
                     "London, UK", "12345"}},
        HeadingCase{"Margin60TypedDownTo40", "60", {"=", "40"}, 40, withDateAt(28)},
        HeadingCase{"Margin60TypedUpTo70", "60", {"=", "70"}, 70, withDateAt(39)},
        HeadingCase{"Margin51ArrowsDownTo49", "51", {"<", "<"}, 49, withDateAt(37)},
        HeadingCase{"Margin45ArrowUpTo46", "45", {">"}, 46, withDateAt(34)},
        HeadingCase{"Margin60DraggedTo40", "60", {}, 40, withDateAt(28), {40}},
        HeadingCase{"Margin40DraggedTo70", "40", {}, 70, withDateAt(39), {70}},
        // Narrower than three lines, whose words go onto lines of their own, and back.
        HeadingCase{"Margin60DraggedTo12", "60", {}, 12,
                    {"Mar 07, 1991", "Ada Lovelace", "Engines Ltd", "12 St James", "Sq",
                     "London, UK", "12345"},
                    {12}},
        HeadingCase{"Margin60DraggedTo12AndBackTo50", "60", {}, 50, withDateAt(38), {12, 50}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Memo, AnEmptyMemoSavesAnEmptyFileAndReplacesTheOld) {
  std::ofstream("EMPTY.TXT") << "old contents";
  ::chmod("EMPTY.TXT", 0640);
  saveAs("EMPTY.TXT");
  answerExisting(1);
  leave();
  run();
  EXPECT_EQ(fileText("EMPTY.TXT"), "");
  struct stat st {};
  ASSERT_EQ(::stat("EMPTY.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's mode is kept";
}

TEST_F(Memo, AFailedSaveSaysWhyAndTheMemoStays) {
  std::filesystem::create_directory("FOLDER.D");
  typeText("kept");
  saveAs("NOWHERE/X.TXT");
  headless::call([] { EXPECT_TRUE(rowHas(25, "Not saved: the folder does not exist.")); });
  // The box is still open with Save highlighted, so a single Enter leads to the name prompt;
  // saveAs() would send an Escape first.
  headless::key(console::kKeyEnter);  // back in the options box: Save again
  typeText("FOLDER.D");
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_TRUE(rowHas(25, "Not saved: that is a folder.")); });
  headless::key(console::kKeyEnter);
  typeText("GOOD.TXT");
  headless::key(console::kKeyEnter);
  leave();
  run();
  EXPECT_EQ(fileText("GOOD.TXT"), "kept\r\n");
  EXPECT_TRUE(std::filesystem::is_directory("FOLDER.D"));
}

TEST_F(Memo, LinksAreFollowedAndTheProgramsOwnFilesRefused) {
  std::ofstream(corvalin::kCallLogFile) << "the log";
  std::filesystem::create_symlink(corvalin::kCallLogFile, "LOG.TXT");
  std::ofstream("REAL.TXT") << "old";
  std::filesystem::create_symlink("REAL.TXT", "LINK.TXT");
  typeText("note");
  std::ofstream(corvalin::kBackupFile) << "the backup";
  saveAs("LINK.TXT");
  answerExisting(1);
  saveAs(corvalin::kBackupFile);
  headless::call([] { EXPECT_TRUE(rowHas(12, "DOS filename.  Press any key")); });
  headless::key('k');  // the prompt again
  typeText("LOG.TXT");
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_TRUE(rowHas(12, "DOS filename.  Press any key")); });
  headless::extended(console::kScanF10);  // gives up this save
  leave();
  run();
  EXPECT_EQ(fileText(corvalin::kBackupFile), "the backup");
  EXPECT_EQ(fileText(corvalin::kCallLogFile), "the log");
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.TXT")) << "the link stays a link";
  EXPECT_EQ(fileText("REAL.TXT"), "note\r\n");
}

TEST_F(Memo, AnInvalidNameCanBeRetried) {
  typeText("x");
  saveAs("   ");  // nothing but blanks: no name
  headless::key('y');  // any key but F10: the prompt again
  typeText("OK.TXT");
  headless::key(console::kKeyEnter);
  leave();
  run();
  EXPECT_EQ(fileText("OK.TXT"), "x\r\n");
}

struct PrintCase {
  const char* what;
  const char* margin;
  std::string lead;
};

void PrintTo(const PrintCase& c, std::ostream* os) {
  *os << c.what << " (print margin \"" << c.margin << "\")";
}

class MemoPrint : public Memo, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(MemoPrint, LinesGoToTheFirstPrinterAfterTheMargin) {
  setField(config.printMargin, GetParam().margin);
  headless::attachPrinter(1);
  typeText("one");
  headless::extended(console::kScanDown);
  headless::extended(console::kScanDown);
  headless::extended(console::kScanHome);
  typeText("three");
  escapeAndChoose(2);
  leave();
  run();
  const std::string& m = GetParam().lead;
  EXPECT_EQ(headless::printed(1), " \b" + m + "one\r\n" + m + "\r\n" + m + "three\r\n");
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoPrint,
                         ::testing::Values(PrintCase{"a margin of 5 puts five blanks first", " 5",
                                                     "     "},
                                           PrintCase{"a negative margin puts none", "-5", ""},
                                           PrintCase{"a margin not a number puts none", "ab", ""}),
                         test_support::NamedByWhat());

// A printer that is a file is opened for each printout: one rotated away between two
// printouts is made afresh, and one that cannot be opened says why.
TEST_F(Memo, AFilePrinterIsOpenedForEachPrintout) {
  std::filesystem::create_directory("spool");
  vpc::setPrinter(0, vpc::makePrinter(path("spool/lpt1.txt")));
  typeText("one");
  escapeAndChoose(2);
  headless::call([&] { std::filesystem::rename(path("spool/lpt1.txt"), path("spool/lpt1.txt.1")); });
  escapeAndChoose(2);
  std::string first, second;
  headless::call([&] {
    first = fileText(path("spool/lpt1.txt.1"));
    second = fileText(path("spool/lpt1.txt"));
    std::filesystem::remove_all(path("spool"));
  });
  escapeAndChoose(2);
  headless::call([] {
    EXPECT_TRUE(rowHas(9, "Printer Is Not Ready"));
    EXPECT_TRUE(rowHas(25, "spool/lpt1.txt: No such file or directory"));
  });
  headless::key(console::kKeyEscape);
  leave();
  run();
  EXPECT_EQ(first, "     one\r\n");
  EXPECT_EQ(second, "     one\r\n");
}

// No printer is attached, so the readiness test fails. The file must exist all the same, since
// Both saves before it prints.
TEST_F(Memo, PrinterNotReadyGivesUpOnEscape) {
  typeText("x");
  escapeAndChoose(3);  // Both: saved, then the printer is not there
  typeText("BOTH.TXT");
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_TRUE(rowHas(9, "Printer Is Not Ready")); });
  headless::key(console::kKeyEscape);
  leave();
  run();
  EXPECT_EQ(fileText("BOTH.TXT"), "x\r\n");
}

// A refused line ends the printout there and row 25 says so, until a key; the editor
// then comes back.
TEST_F(Memo, RefusedLineStopsThePrintingWithAMessage) {
  headless::attachPrinter(1, [](int attempt) { return attempt >= 2 + 7; });  // the probe, "     on"
  typeText("one");
  headless::key(console::kKeyEnter);
  typeText("two");
  escapeAndChoose(2);
  headless::call([] { EXPECT_TRUE(rowHas(25, "Printing stopped: the printer did not take the text. Press a key.")); });
  headless::key('x');
  headless::call([] { EXPECT_TRUE(rowHas(2, "Corvalin Editor")); });
  leaveDropping();  // half a printout keeps nothing
  run();
  EXPECT_EQ(headless::printed(1), " \b     on");
}

TEST_F(Memo, MarginArrowsReflowAtOnceAndTypedNumbersAreChecked) {
  typeText("aaaa bbbb cccc");
  headless::extended(console::kScanF2);
  headless::extended(console::kScanLeft);
  headless::extended(console::kScanLeft);
  // Text column n stands at screen column n + 1: two steps left from 60 give 58, shown at 59.
  headless::call([] { EXPECT_EQ(headless::charAt(4, 59), 17) << "◄ moved to column 58"; });
  headless::key(console::kKeyEscape);  // type the margin instead
  typeText("70000");
  headless::key(console::kKeyEnter);  // refused: typed again
  typeText("10");
  headless::key(console::kKeyEnter);
  headless::call([] {
    EXPECT_EQ(headless::charAt(4, 11), 17);
    // "aaaa bbbb " fills the ten columns exactly, so "cccc" moves to the next line. The blank at
    // the break is not saved.
    EXPECT_EQ(headless::textAt(5, 2, 10), "aaaa bbbb ");
    EXPECT_EQ(headless::textAt(6, 2, 5), "cccc ");
    EXPECT_TRUE(rowHas(24, "F2-Change Margin")) << "the key bar is back";
  });
  saveAs("M.TXT");
  leave();
  run();
  EXPECT_EQ(fileText("M.TXT"), "aaaa bbbb\r\ncccc\r\n");
}

TEST_F(Memo, ARefusedLineIsSaidOnRow25) {
  // Insert mode makes Enter open a new line; in overwrite mode it would only move down and nothing
  // would be refused.
  headless::extended(console::kScanIns);
  for (int i = 0; i < 199; ++i) {
    headless::key('a');
    headless::key(console::kKeyEnter);
  }
  headless::key('z');
  headless::extended(console::kScanUp);
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_TRUE(rowHas(25, "The memo is full")); });
  headless::extended(console::kScanDown);
  headless::call([] { EXPECT_FALSE(rowHas(25, "The memo is full")); });
  saveAs("FULL.TXT");
  leave();
  run();
  const std::string saved = fileText("FULL.TXT");
  EXPECT_EQ(saved.substr(saved.size() - 3), "z\r\n") << "line 200 kept";
}

TEST_F(Memo, KeyBarPlacesActOnAFreshPressOnly) {
  headless::mousePress(1, 6, 24);  // still held from the screen before
  headless::deliver();
  headless::ticks(2);
  headless::call([] { EXPECT_FALSE(rowHas(12, "Memo Exit")); });
  headless::mouseRelease(1, 6, 24);
  press(6, 24);  // ESC-Quit
  headless::call([] { EXPECT_TRUE(rowHas(12, "Memo Exit")); });
  // The box is already open from the press, so only the three Downs to Exit are sent, without the
  // Escape of leave().
  for (int i = 1; i < 4; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
  run();
}

// The same spot opened the exit box in the test before; here the frame covers the key bar, so the
// press must not reach it.
TEST_F(Memo, PressOnTheMaximisedEditorsBottomFrameIsTheEditorsOnly) {
  press(80, 4);  // the maximise handle: the bottom frame comes onto the key bar's row
  headless::call([] { EXPECT_EQ(headless::charAt(24, 80), 4); });
  press(6, 24);  // where ESC-Quit is, under the frame
  headless::ticks(2);
  headless::call([] { EXPECT_FALSE(rowHas(12, "Memo Exit")); });
  leave();
  run();
}

// ---- A file that is there already ------------------------------------------------------

struct ExistingCase {
  const char* what;
  int choice;  // 1 Replace, 2 Add at end
  std::string after;
};
void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.what; }

class MemoOverAFile : public Memo, public ::testing::WithParamInterface<ExistingCase> {};

// Asked once per file: a file this memo made whole is replaced again without a question;
// one it was added to holds more than the memo, and is asked about again.
TEST_P(MemoOverAFile, AsksFirstThenReplacesOrAddsAtTheEnd) {
  std::ofstream("NOTES.TXT") << "Earlier call.\r\n";
  typeText("one");
  saveAs("NOTES.TXT");
  answerExisting(GetParam().choice);
  headless::key(console::kKeyEnter);
  typeText("two");
  saveAs("NOTES.TXT");
  if (GetParam().choice == 2) answerExisting(2);
  headless::call([] { EXPECT_TRUE(rowHas(2, "Corvalin Editor")); });
  leave();
  run();
  EXPECT_EQ(fileText("NOTES.TXT"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoOverAFile,
    ::testing::Values(ExistingCase{"Replace", 1, "one\r\ntwo\r\n"},
                      ExistingCase{"AddAtEnd", 2, "Earlier call.\r\none\r\none\r\ntwo\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Memo, GoBackReturnsToTheNameAndLeavesTheFileAlone) {
  std::ofstream("NOTES.TXT") << "Earlier call.\r\n";
  typeText("new");
  saveAs("NOTES.TXT");
  answerExisting(3);
  headless::call([] {
    EXPECT_TRUE(rowHas(10, "Enter PATH/FILENAME to save to:"));
    EXPECT_EQ(headless::textAt(12, 20, 9), "NOTES.TXT") << "the name stays to be changed";
  });
  for (int i = 0; i < 5; ++i) headless::extended(console::kScanDel);
  typeText("OTHER");
  headless::key(console::kKeyEnter);
  leave();
  run();
  EXPECT_EQ(fileText("NOTES.TXT"), "Earlier call.\r\n");
  EXPECT_EQ(fileText("OTHER.TXT"), "new\r\n");
}

// ---- Leaving, and F10 at a refused name -------------------------------------------------

TEST_F(Memo, LeavingUnsavedTextAsksAndGoBackKeepsIt) {
  typeText("unsaved words");
  leave();
  headless::call([] {
    EXPECT_TRUE(rowHas(11, "Not saved.  Go back"));
    EXPECT_TRUE(rowHas(12, "Leave it?   Drop it"));
  });
  headless::key(console::kKeyEnter);  // Go back: the options once more
  headless::call([] { EXPECT_TRUE(rowHas(12, "Memo Exit")); });
  headless::key(console::kKeyEnter);  // Save
  typeText("KEPT.TXT");
  headless::key(console::kKeyEnter);
  typeText(" more");  // changed again after the save
  leave();
  headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);  // Drop it
  run();
  EXPECT_EQ(fileText("KEPT.TXT"), "unsaved words\r\n");
}

TEST_F(Memo, F10AtARefusedNameGoesBackToTheEditorWithTheText) {
  typeText("kept");
  saveAs(corvalin::kDirectoryFile);
  headless::call([] { EXPECT_TRUE(rowHas(13, "to try again or F10 to abort.")); });
  headless::extended(console::kScanF10);
  headless::call([] {
    EXPECT_TRUE(rowHas(2, "Corvalin Editor"));
    EXPECT_EQ(headless::textAt(5, 2, 4), "kept");
  });
  escapeAndChoose(3);  // Both: F10 gives up the printing too
  typeText("   ");
  headless::key(console::kKeyEnter);
  headless::extended(console::kScanF10);
  saveAs("LATER.TXT");
  leave();
  run();
  EXPECT_EQ(fileText("LATER.TXT"), "kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(corvalin::kDirectoryFile));
}

// ---- Names ---------------------------------------------------------------------------------

struct OwnFileCase {
  std::string name;
  bool present;
};
void PrintTo(const OwnFileCase& c, std::ostream* os) {
  *os << c.name << (c.present ? " present" : " absent");
}

class MemoOverOwnFile : public Memo, public ::testing::WithParamInterface<OwnFileCase> {};

// The file the name reaches, however it is spelt, and whether or not it is there yet.
TEST_P(MemoOverOwnFile, IsRefusedAndLeftAsItWas) {
  const std::string& name = GetParam().name;
  std::filesystem::create_directory("notes");
  const std::string file = std::filesystem::path(name).lexically_normal().string();
  if (GetParam().present) std::ofstream(file) << "the program's";
  typeText("memo");
  saveAs(name);
  headless::call([] { EXPECT_TRUE(rowHas(12, "DOS filename.  Press any key")); });
  headless::extended(console::kScanF10);
  leaveDropping();
  run();
  if (GetParam().present)
    EXPECT_EQ(fileText(file), "the program's");
  else
    EXPECT_FALSE(std::filesystem::exists(file));
}

std::vector<OwnFileCase> ownFileCases() {
  std::vector<OwnFileCase> cases;
  std::vector<std::string> names(corvalin::kOwnFiles.begin(), corvalin::kOwnFiles.end());
  names.insert(names.end(), {"./corv.lck", "notes/../corv.log", ".corvalin-memo-1",
                             "notes/.corvalin-A1b2C3"});
  for (const std::string& name : names)
    for (bool present : {false, true}) cases.push_back({name, present});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoOverOwnFile, ::testing::ValuesIn(ownFileCases()));

TEST_F(Memo, AnExistingOwnFileIsRefusedThroughALink) {
  std::ofstream(corvalin::kFolderLockFile) << "4242\n";
  std::filesystem::create_directory("notes");
  std::filesystem::create_symlink("../corv.lck", "notes/lock.txt");
  std::filesystem::create_symlink("../corv.cfg", "notes/dangling.txt");  // no corv.cfg yet
  typeText("memo");
  for (const char* name : {"notes/lock.txt", "notes/dangling.txt"}) {
    saveAs(name);
    headless::call([] { EXPECT_TRUE(rowHas(12, "DOS filename.  Press any key")); });
    headless::extended(console::kScanF10);
  }
  leaveDropping();
  run();
  EXPECT_EQ(fileText(corvalin::kFolderLockFile), "4242\n");
  EXPECT_FALSE(std::filesystem::exists(corvalin::kConfigFile));
}

struct NameCase {
  std::string typed;  // code page 437, as the field holds it
  std::string file;   // UTF-8, as the file system names it
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.file; }

class MemoName : public Memo, public ::testing::WithParamInterface<NameCase> {};

TEST_P(MemoName, AnyNameTheFileSystemTakesIsAccepted) {
  std::filesystem::create_directory("notes");
  typeText("memo");
  saveAs(GetParam().typed);
  leave();
  run();
  EXPECT_EQ(fileText(GetParam().file), "memo\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoName,
    ::testing::Values(NameCase{"mueller note.txt", "mueller note.txt"}, NameCase{"A.B.C", "A.B.C"},
                      NameCase{"  trimmed  ", "trimmed"}, NameCase{".hidden", ".hidden"},
                      NameCase{"M\x81ller; 1+1=2 [a].txt", "M\xc3\xbcller; 1+1=2 [a].txt"},
                      NameCase{"notes/x y", "notes/x y"}, NameCase{"CORV.DIR", "CORV.DIR"}));

// ---- What is written ----------------------------------------------------------------------

TEST_F(Memo, TheSavedFileIsUtf8LikeAPrintout) {
  typeText("Gr\x81\xe1" "e \x9c" "5 \xab");  // Grüße £5 ½
  saveAs("UTF8.TXT");
  leave();
  run();
  EXPECT_EQ(fileText("UTF8.TXT"), "Gr\xc3\xbc\xc3\x9f" "e \xc2\xa3" "5 \xc2\xbd\r\n");
}

// A save killed between its scratch file and the rename left the memo's copy in the
// memo's folder; the next save there removes it, and leaves another copy's that runs.
TEST_F(Memo, ASaveRemovesTheScratchFileOfAKilledOne) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  std::filesystem::create_directory("notes");
  const std::string leftover = "notes/.corvalin-memo-" + std::to_string(dead);
  const std::string running = "notes/.corvalin-memo-" + std::to_string(::getppid());
  std::ofstream(leftover) << "private words";
  std::ofstream(running) << "being saved";
  typeText("memo");
  saveAs("notes/M.TXT");
  leave();
  run();
  EXPECT_EQ(fileText("notes/M.TXT"), "memo\r\n");
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("notes"), {}), 2);
}

// ---- Reading a file in ---------------------------------------------------------------------

void readIn(const std::string& name) {
  headless::key(0x0b);  // Ctrl-K
  headless::key('r');
  headless::call([] { EXPECT_TRUE(rowHas(25, "File to read in at the cursor:")); });
  typeText(name);
  headless::key(console::kKeyEnter);
}

// Ctrl-K R puts a file in at the cursor: UTF-8, or the PC's characters where the bytes are
// not UTF-8 (as in a memo of the old program), tabs to the next stop of 4.
TEST_F(Memo, CtrlKRReadsAFileInAtTheCursor) {
  std::ofstream("utf8 note.txt") << "Gr\xc3\xbc\xc3\x9f" "e\r\n\tzweite Zeile \xe2\x82\xac\n";
  std::ofstream("OLD.TXT") << "M\x81ller\r\n";
  headless::extended(console::kScanIns);
  typeText("abcd");
  headless::extended(console::kScanLeft);
  headless::extended(console::kScanLeft);
  readIn("utf8 note.txt");
  headless::call([] {
    EXPECT_TRUE(rowHas(25, "Read 2 lines of utf8 note.txt."));
    EXPECT_EQ(headless::textAt(5, 2, 8), "abGr\x81\xe1" "e ");
  });
  headless::key('!');
  headless::call([] { EXPECT_FALSE(rowHas(25, "Read 2 lines")) << "until the next key"; });
  headless::extended(console::kScanDown);
  headless::extended(console::kScanDown);
  headless::extended(console::kScanHome);
  readIn("OLD.TXT");
  saveAs("BOTH.TXT");
  leave();
  run();
  EXPECT_EQ(fileText("BOTH.TXT"),
            "ab!Gr\xc3\xbc\xc3\x9f" "e\r\n    zweite Zeile EURcd\r\nM\xc3\xbcller\r\n");
}

struct RefusedRead {
  const char* what;
  std::function<void()> make;
  int typedLines;  // lines of the memo typed before
  std::string message;
};
void PrintTo(const RefusedRead& c, std::ostream* os) { *os << c.what; }

class MemoReadRefused : public Memo, public ::testing::WithParamInterface<RefusedRead> {};

// Refused whole, with the reason on row 25: the memo is as it was.
TEST_P(MemoReadRefused, ChangesNothing) {
  GetParam().make();
  headless::extended(console::kScanIns);
  for (int i = 0; i < GetParam().typedLines; ++i) {
    headless::key('a');
    headless::key(console::kKeyEnter);
  }
  headless::extended(console::kScanUp);
  readIn("IN.TXT");
  const std::string message = GetParam().message;
  headless::call([message] { EXPECT_TRUE(rowHas(25, message)) << headless::rowText(25); });
  saveAs("M.TXT");
  leave();
  run();
  std::string want;
  for (int i = 0; i < GetParam().typedLines; ++i) want += "a\r\n";
  EXPECT_EQ(fileText("M.TXT"), want);
}

std::string numberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoReadRefused,
    ::testing::Values(
        RefusedRead{"MoreThan200Lines", [] { std::ofstream("IN.TXT") << numberedLines(201); }, 1,
                    "Not read: it holds more than a memo's 200 lines."},
        RefusedRead{"NotWithTheMemosLines", [] { std::ofstream("IN.TXT") << numberedLines(150); }, 60,
                    "Not read: IN.TXT does not fit in the memo's 200 lines."},
        RefusedRead{"Missing", [] {}, 1, "Not read: there is no such file."},
        RefusedRead{"AFolder", [] { std::filesystem::create_directory("IN.TXT"); }, 1,
                    "Not read: that is a folder."},
        RefusedRead{"AFifo", [] { ::mkfifo("IN.TXT", 0600); }, 1,
                    "Not read: it is not a regular file."}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace apptest
