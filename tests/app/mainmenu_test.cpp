#include <sys/stat.h>

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/video.h"

namespace {

using namespace apptest;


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
    headless::call([item] {
      EXPECT_TRUE(rowHas(6, "Corvalin Main Menu"));
      EXPECT_EQ(highlighted(), item) << headless::screenDump();
    });
  }
};

TEST_F(MainMenu, OnlyEnterOrADoubleClickChoosesAndTheHighlightComesBackToItemOne) {
  headless::key('x');  // leaves the title
  expectMenu(1);
  headless::key(console::kKeyEscape);
  headless::extended(console::kScanF10);
  headless::extended(console::kScanUp);
  headless::extended(console::kScanLeft);
  expectMenu(1);
  headless::extended(console::kScanDown);
  headless::extended(console::kScanDown);
  expectMenu(3);
  click(30, 13);  // a single click moves the bar without choosing
  expectMenu(5);
  headless::extended(console::kScanUp);
  headless::extended(console::kScanUp);
  headless::extended(console::kScanUp);
  headless::key(console::kKeyEnter);  // Add/Update: its form shows until F10
  headless::extended(console::kScanF10);
  expectMenu(1);
  doubleClick(30, 14);  // Exit
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(headless::rowBytes(12), std::string(80, ' '));
  EXPECT_EQ(headless::attrAt(12, 40), 0x07);
}

TEST_F(MainMenu, TitleWaitsForAKeyOrTheLeftButtonAlone) {
  headless::mousePress(2, 10, 10);
  headless::mousePress(1, 10, 10);  // both buttons: the title stays
  headless::call([] { EXPECT_TRUE(rowHas(17, "Press Any Key")); });
  headless::mouseRelease(2, 10, 10);  // the left button alone leaves it
  headless::mouseRelease(1, 10, 10);
  // The button still held as the menu opens picks the item under the pointer, which the
  // menu has put on row 11.
  expectMenu(3);
  for (int i = 0; i < 3; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_F(MainMenu, ViewWithoutDirectoryShowsTheNoticeUntilAKey) {
  headless::key('x');
  headless::call([] { EXPECT_TRUE(rowHas(10, " Add/Update Records")); });  // on the menu
  headless::key(console::kKeyEnter);  // View Records on a missing corv.dir
  headless::call([] {
    EXPECT_TRUE(rowHas(8, "There are no directories"));
    EXPECT_TRUE(rowHas(10, "use Add/Update Records")) << "the menu item by its name";
  });
  headless::mousePress(1, 40, 18);  // a button does not end the notice
  headless::mouseRelease(1, 40, 18);
  headless::call([] { EXPECT_TRUE(rowHas(18, "Press any key to continue")); });
  headless::key('k');
  expectMenu(1);
  for (int i = 0; i < 5; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
  EXPECT_EQ(run(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(corvalin::kDirectoryFile, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MainMenu, ACallAskedForOnTheViewingScreenRunsAfterItReturns) {
  writeDirectory({contact("Ann")});
  headless::key('x');
  headless::key(console::kKeyEnter);  // View Records
  headless::key(console::kKeyEnter);  // Ann
  headless::extended(console::kScanF2);  // a blank corv.cfg is a modem with no port to dial
  headless::call([] {
    EXPECT_TRUE(rowHas(24, "F3-Log Call"));
    EXPECT_TRUE(rowHas(25, "No modem port is set: give the Modem port (1, 2 or N) under Configuration."))
        << headless::rowText(25);
    EXPECT_EQ(corvalin::callRequested, 0);
  });
  headless::extended(console::kScanF4);  // F4 asks for a memo, which the loop takes up
  headless::call([] { EXPECT_TRUE(rowHas(2, "Corvalin Editor")); });
  headless::key(console::kKeyEscape);  // the memo's options: Exit
  for (int i = 0; i < 3; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
  expectMenu(1);
  headless::call([] { EXPECT_EQ(corvalin::memoRequested, 0); });
  headless::key(console::kKeyEnter);
  headless::key(console::kKeyEnter);
  headless::extended(console::kScanF10);  // nothing asked for: straight back to the menu
  expectMenu(1);
  for (int i = 0; i < 5; ++i) headless::extended(console::kScanDown);
  headless::key(console::kKeyEnter);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

// Every cache of the console (display detection, the mouse driver's answer) starts afresh
// with a new machine, so a colour visit after a monochrome one sees a colour PC.
TEST_F(MainMenu, AColourVisitAfterAMonochromeOneSeesAFreshColourPc) {
  const auto visit = [this] {
    headless::key('x');
    expectMenu(1);
    for (int i = 0; i < 5; ++i) headless::extended(console::kScanDown);
    headless::key(console::kKeyEnter);
    EXPECT_EQ(run(), 0);
  };
  headless::start({.adapter = vpc::Adapter::Monochrome});
  visit();
  EXPECT_EQ(console::videoState().displayType, 1);
  EXPECT_EQ(corvalin::screenColours.attribute[0], 0x70);

  headless::start({.mouse = false});
  EXPECT_EQ(console::videoState().displayType, 0);
  EXPECT_EQ(console::mousePresent, 0);
  EXPECT_EQ(corvalin::screenColours.displayType, 0);
  visit();
  EXPECT_EQ(console::videoState().displayType, 7);
  EXPECT_EQ(console::videoState().videoSegment, 0xB800);
  EXPECT_EQ(corvalin::screenColours.attribute[0], 0x30);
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

namespace {

// The second press of the double click that chose View Records may still be held as the
// list opens and puts the pointer on its seventh line: the bar must stay on the first.
TEST_F(MainMenu, APressHeldFromTheMenuDoesNotMoveTheListsBar) {
  std::vector<corvalin::ContactRecord> people;
  for (char c = 'A'; c <= 'J'; ++c) people.push_back(contact(std::string(1, c) + " Person", "Co"));
  writeDirectory(people);
  headless::key('x');
  click(30, 9);
  headless::ticks(3);
  headless::mousePress(1, 30, 9);
  headless::ticks(8);
  headless::mouseRelease(1, 39, 13);  // where the list put the pointer
  headless::key(console::kKeyEnter);
  headless::call([] { EXPECT_EQ(headless::textAt(5, 31, 8), "A Person") << headless::screenDump(); });
  headless::extended(console::kScanF10);
  expectMenu(1);
  doubleClick(30, 14);
  EXPECT_EQ(run(), 0);
}

}  // namespace

namespace {

// A screen left by a click on its key bar's F10 place returns while the button is still
// down; the menu put its pointer on " Delete Records" and the bar followed the held
// button there. After every screen the bar is back on " View Records".
struct F10Place {
  const char* screen;
  char modemPort;
  std::function<void()> reach;  // from the main menu to the screen
  int col;                      // on row 24, inside the screen's "F10-..." text
};

std::ostream& operator<<(std::ostream& out, const F10Place& place) { return out << place.screen; }

TEST_F(MainMenu, AClickOnAnyF10PlaceComesBackToTheFirstItem) {
  const auto enter = [](int downs) {
    for (int i = 0; i < downs; ++i) headless::extended(console::kScanDown);
    headless::key(console::kKeyEnter);
  };
  const std::vector<F10Place> places = {
      {"the selection window", 'N', [&] { enter(0); }, 8},
      {"record viewing with a modem", '1', [&] { enter(0); enter(0); }, 46},
      {"record viewing without a modem", 'N', [&] { enter(0); enter(0); }, 55},
      {"the call screen", '1',
       [&] { enter(0); enter(0); headless::extended(console::kScanF2); }, 55},
      {"the record form", 'N', [&] { enter(1); }, 66},
      {"the update window", 'N', [&] { enter(1); headless::extended(console::kScanF3); }, 8},
      {"the deletion window", 'N', [&] { enter(2); }, 8},
      {"the configuration form", 'N', [&] { enter(3); }, 62},
  };
  writeDirectory({contact("Ann")});
  for (const F10Place& place : places) {
    SCOPED_TRACE(testing::PrintToString(place));
    headless::start();
    std::string why;
    ASSERT_TRUE(corvalin::storeConfig(apptest::modemConfig(place.modemPort, "", "  0"), why)) << why;
    headless::key('x');
    place.reach();
    headless::call([] { EXPECT_FALSE(rowHas(6, "Corvalin Main Menu")); });
    click(place.col, 24);
    expectMenu(1);
    // As the user would go on: the third Down now reaches " Configuration".
    enter(3);
    headless::call([] { EXPECT_TRUE(rowHas(24, "F2-Store The Configuration")); });
    headless::extended(console::kScanF10);
    expectMenu(1);
    enter(5);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(headless::stepsLeft(), 0u);
  }
}

}  // namespace
