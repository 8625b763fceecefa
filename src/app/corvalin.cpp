// Start-up, the main menu and shutdown: the only loop from which the screens are entered.
#include <array>
#include <string>

#include "contacts/directory.h"
#include "contacts/folderlock.h"
#include "contacts/settings.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/barmenu.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace corvalin {
namespace {

constexpr int kMenuItems = 6;
constexpr int kMenuWidth = 25;
constexpr int16_t kMenuTop = 9, kMenuLeft = 28, kNormalAttr = 31, kBarAttr = 112;

std::array<std::string, kMenuItems> menuItems() {
  std::array<std::string, kMenuItems> items{" View Records",  " Add/Update Records",
                                            " Delete Records", " Configuration",
                                            " Print Call Log", " Exit This Program"};
  for (std::string& item : items) item.resize(kMenuWidth, ' ');
  return items;
}

// The title stays until a key (consumed) or the left button alone.
void waitOnTitle() {
  for (;;) {
    int16_t col = 0, row = 0, buttons = 0;
    console::mouseState(col, row, buttons);
    if (buttons == 1) return;
    if (console::getKey() != 0) return;
  }
}

void startUp(int argc, char** argv) {
  int16_t mouse = 0;
  console::mouseReset(mouse);
  monochromeRequested = monochromeSwitch(argc, argv);
  setScreenColours(console::detectDisplay(), monochromeRequested);
  vpc::hideCursor();
  showBuiltInScreen(console::titleScreen);
  waitOnTitle();
  console::mouseSetCursorStyle(15, 4);
  console::mouseShow();
  config = readConfig();
}

// A screen left by a click on its key bar returns while the button is still down: until
// it is let go, the bar would follow it onto the item under the pointer (row 11, item 3)
// instead of staying on the first.
void letGoOfItsClick(const std::array<std::string, kMenuItems>& items) {
  if (console::MouseSample::now().buttons == 0) return;
  console::showBarMenu(items.data(), 1, 1, kMenuItems, kNormalAttr, kBarAttr, kMenuItems, 1, 0,
                       kMenuTop, kMenuLeft);
  while (console::MouseSample::now().buttons != 0) {
  }
}

// Shows the main menu until an item is chosen with Enter or a double click; after an
// item (`returning`), a button still held from it is let go first.
int16_t chooseMenuItem(bool returning) {
  const std::array<std::string, kMenuItems> items = menuItems();
  int16_t choice = 1;
  vpc::setCursor(vpc::activePage(), 0, 0);
  showBuiltInScreen(console::mainMenuScreen);
  console::mouseSetPosition(304, 80);
  if (returning) letGoOfItsClick(items);
  int16_t firstShown = 1, code = 0;
  do {
    int16_t topRow = kMenuTop, leftCol = kMenuLeft;
    console::barMenu(items.data(), choice, firstShown, kMenuItems, code, kNormalAttr, kBarAttr,
                     kMenuItems, 1, 0, topRow, leftCol);
  } while (code != 13 && code != console::kMenuDoubleClick);
  return choice;
}

void runMenuItem(int16_t choice) {
  switch (choice) {
    case 1: viewRecords(); break;
    case 2: addUpdateRecords(); break;
    case 3: deleteRecords(); break;
    case 4: configurationScreen(); break;
    case 5: printCallLog(); break;
    default: break;
  }
}

void shutDown() {
  console::mouseHide();
  console::blankScreen(0);
  // Colours 7 on 0 and a cleared screen, as the shell expects to find it.
  uint8_t* cells = vpc::pageMemory(vpc::activePage());
  for (int k = 0; k < vpc::textRows() * vpc::kCols; ++k) {
    cells[2 * k] = ' ';
    cells[2 * k + 1] = 0x07;
  }
  vpc::setCursor(vpc::activePage(), 0, 0);
}

}  // namespace

int runCorvalin(int argc, char** argv) {
  FolderLock folder;
  std::string problem;
  if (!claimDataFolder(folder, problem)) vpc::fatalExit(problem);
  keepIdentitiesInStep();
  startUp(argc, argv);
  for (int16_t choice = chooseMenuItem(false); choice != kMenuItems;
       choice = chooseMenuItem(true)) {
    runMenuItem(choice);
    if (callRequested) callScreen();
    if (memoRequested) memoScreen();
  }
  shutDown();
  return 0;
}

}  // namespace corvalin
