#include <sys/stat.h>

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keyboard.h"

namespace {

using namespace apptest;

constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kF10 = 0x44;

class MainMenu : public AppTest {
 protected:
  int run(std::vector<std::string> args = {"corvalin"}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return corvalin::runCorvalin(int(argv.size()), argv.data());
  }
  // The highlighted item, from the bar's attribute in the menu panel.
  static int highlighted() {
    for (int row = 9; row <= 14; ++row)
      if (headless::attrAt(row, 28) == 0x70) return row - 8;
    return 0;
  }
  void expectMenu(int item) {
    settle();
    headless::call([item] {
      EXPECT_TRUE(rowHas(6, "Corvalin Main Menu"));
      EXPECT_EQ(highlighted(), item) << headless::screenDump();
    });
  }
};

TEST_F(MainMenu, OnlyEnterOrADoubleClickChoosesAndTheHighlightComesBackToItemOne) {
  headless::key('x');  // leaves the title
  expectMenu(1);
  headless::key(27);
  headless::extended(kF10);
  headless::extended(kUp);
  headless::extended(kLeft);
  expectMenu(1);
  headless::extended(kDown);
  headless::extended(kDown);
  expectMenu(3);
  click(30, 13);  // a single click moves the bar without choosing
  expectMenu(5);
  headless::extended(kUp);
  headless::extended(kUp);
  headless::extended(kUp);
  headless::key(13);  // Add/Update returns at once
  expectMenu(1);
  doubleClick(30, 14);  // Exit
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(headless::rowBytes(12), std::string(80, ' '));
  EXPECT_EQ(headless::attrAt(12, 40), 0x07);
}

TEST_F(MainMenu, TitleWaitsForAKeyOrTheLeftButtonAlone) {
  idle(2);
  headless::mousePress(2, 10, 10);
  headless::mousePress(1, 10, 10);  // both buttons: the title stays
  idle();
  headless::call([] { EXPECT_TRUE(rowHas(17, "Press Any Key")); });
  headless::mouseRelease(2, 10, 10);  // the left button alone leaves it
  idle();
  headless::mouseRelease(1, 10, 10);
  // The button still held as the menu opens picks the item under the pointer, which the
  // menu has put on row 11.
  expectMenu(3);
  for (int i = 0; i < 3; ++i) headless::extended(kDown);
  headless::key(13);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_F(MainMenu, ViewWithoutDirectoryShowsTheNoticeUntilAKey) {
  headless::key('x');
  headless::key(13);  // View Records on a missing corv.dir
  headless::call([] { EXPECT_TRUE(rowHas(8, "There are no directories")); });
  headless::mousePress(1, 40, 18);  // a button does not end the notice
  idle();
  headless::mouseRelease(1, 40, 18);
  headless::call([] { EXPECT_TRUE(rowHas(18, "Press any key to continue")); });
  headless::key('k');
  expectMenu(1);
  for (int i = 0; i < 5; ++i) headless::extended(kDown);
  headless::key(13);
  EXPECT_EQ(run(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(corvalin::kDirectoryFile, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MainMenu, ACallAskedForOnTheViewingScreenRunsAfterItReturns) {
  writeDirectory({contact("Ann")});
  headless::key('x');
  headless::key(13);  // View Records
  headless::key(13);  // Ann
  headless::extended(0x3C);  // F2: a blank corv.cfg counts as a modem, with no port to dial
  settle();
  headless::call([] {
    EXPECT_TRUE(rowHas(24, "F3-Log Call"));
    EXPECT_EQ(corvalin::callRequested, 0);
  });
  headless::extended(0x3E);  // F4 asks for a memo, which the loop takes up
  expectMenu(1);
  headless::call([] { EXPECT_EQ(corvalin::memoRequested, 0); });
  headless::key(13);
  headless::key(13);
  headless::extended(kF10);  // nothing asked for: straight back to the menu
  expectMenu(1);
  for (int i = 0; i < 5; ++i) headless::extended(kDown);
  headless::key(13);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST(ScreenColours, MonochromeSetBySwitchOrDisplay) {
  struct Case {
    std::vector<std::string> args;
    int16_t display;
    int16_t firstAttribute, scanLine;
  };
  const std::vector<Case> cases = {
      {{"corvalin"}, 7, 0x30, 12},          {{"corvalin", "/B"}, 7, 0x70, 12},
      {{"corvalin", "x/b"}, 7, 0x70, 12},   {{"corvalin", "a", "-b/Bz"}, 8, 0x70, 12},
      {{"corvalin", "/ b"}, 7, 0x30, 12},   {{"corvalin"}, 1, 0x70, 12},
      {{"corvalin"}, 3, 0x30, 7},           {{"corvalin"}, 4, 0x70, 7},
      {{"corvalin"}, 10, 0x70, 12},         {{"/B"}, 11, 0x30, 12},  // the program name is not read
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    corvalin::setScreenColours(c.display, corvalin::monochromeSwitch(int(argv.size()), argv.data()));
    EXPECT_EQ(corvalin::screenColours.displayType, c.display);
    EXPECT_EQ(corvalin::screenColours.attribute[0], c.firstAttribute) << c.args.back();
    EXPECT_EQ(corvalin::screenColours.scanLine, c.scanLine) << c.display;
  }
  EXPECT_EQ(corvalin::screenColours.attribute[6], 0x1E);
}

}  // namespace
