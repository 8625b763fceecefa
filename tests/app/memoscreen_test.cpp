// The memo screen on the headless host: the heading, saving (what is written, names
// refused, failures), printing with the print margin, the margin dialogue, the editor's
// refusals on row 25 and the key bar under the mouse.
#include <sys/stat.h>

#include <filesystem>

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"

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

class Memo : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    headless::setDateTime({1991, 3, 7, 9, 5, 0});
    setField(config.rightMargin, "60");
    setField(config.printMargin, " 5");
    setField(config.memoHeading, "N");
    corvalin::memoHeader = {"Ada Lovelace               ", "Engines Ltd                ",
                            "12 St James Sq             ", "London, UK  12345"};
    corvalin::memoRequested = -1;
  }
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
  auto padded = [&](const std::string& s) { return s + pad60.substr(s.size()); };
  EXPECT_EQ(fileText("HEAD.TXT"), "\r\n" + padded(std::string(39, ' ') + "Mar 07, 1991") + "\r\n" +
                                      padded("Ada Lovelace") + "\r\n" + padded("Engines Ltd") +
                                      "\r\n" + padded("12 St James Sq") + "\r\n" +
                                      padded("London, UK  12345") + "\r\n");
}

TEST_F(Memo, AnEmptyMemoSavesAnEmptyFileAndReplacesTheOld) {
  std::ofstream("EMPTY.TXT") << "old contents";
  ::chmod("EMPTY.TXT", 0640);
  saveAs("EMPTY.TXT");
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
  saveAs(corvalin::kBackupFile);
  headless::call([] { EXPECT_TRUE(rowHas(12, "DOS filename.  Press any key")); });
  headless::key('k');  // the prompt again
  typeText("LOG.TXT");
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_TRUE(rowHas(12, "DOS filename.  Press any key")); });
  headless::extended(console::kScanF10);  // abandons the memo
  run();
  EXPECT_EQ(fileText(corvalin::kBackupFile), "the backup");
  EXPECT_EQ(fileText(corvalin::kCallLogFile), "the log");
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.TXT")) << "the link stays a link";
  EXPECT_EQ(fileText("REAL.TXT"), "note\r\n");
}

TEST_F(Memo, AnInvalidNameCanBeRetried) {
  typeText("x");
  saveAs("A.B.C");
  headless::key('y');  // any key but F10: the prompt again
  typeText("OK.TXT");
  headless::key(console::kKeyEnter);
  leave();
  run();
  EXPECT_EQ(fileText("OK.TXT"), "x\r\n");
}

struct PrintCase {
  const char* margin;
  std::string lead;
};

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
                         ::testing::Values(PrintCase{" 5", "     "}, PrintCase{"-5", ""},
                                           PrintCase{"ab", ""}));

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
  leave();
  run();
  EXPECT_EQ(headless::printed(1), " \b     on");
}

TEST_F(Memo, MarginArrowsReflowAtOnceAndTypedNumbersAreChecked) {
  typeText("aaaa bbbb cccc");
  headless::extended(console::kScanF2);
  headless::extended(console::kScanLeft);
  headless::extended(console::kScanLeft);
  headless::call([] { EXPECT_EQ(headless::charAt(4, 59), 17) << "◄ moved to column 58"; });
  headless::key(console::kKeyEscape);  // type the margin instead
  typeText("70000");
  headless::key(console::kKeyEnter);  // refused: typed again
  typeText("10");
  headless::key(console::kKeyEnter);
  headless::call([] {
    EXPECT_EQ(headless::charAt(4, 11), 17);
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
  for (int i = 1; i < 4; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
  run();
}

TEST_F(Memo, PressOnTheMaximisedEditorsBottomFrameIsTheEditorsOnly) {
  press(80, 4);  // the maximise handle: the bottom frame comes onto the key bar's row
  headless::call([] { EXPECT_EQ(headless::charAt(24, 80), 4); });
  press(6, 24);  // where ESC-Quit is, under the frame
  headless::ticks(2);
  headless::call([] { EXPECT_FALSE(rowHas(12, "Memo Exit")); });
  leave();
  run();
}

}  // namespace
}  // namespace apptest
