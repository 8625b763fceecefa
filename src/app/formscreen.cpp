#include "app/formscreen.h"

#include <algorithm>
#include <vector>

#include "app/formkeys.h"
#include "app/keybar.h"
#include "app/state.h"
#include "console/datafiles.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "forms/formfiles.h"
#include "platform/host.h"
#include "platform/vpc.h"
#include "screens/library.h"

namespace corvalin {

namespace {

void showFormScreen(const std::string& formName) {
  const std::string fileName = formName + ".KSL";
  const std::string refused = fileName + " is not a Korba compatible library.";
  // One search for the whole screen: sizing and loading read the same file.
  const console::DataFile file(fileName);
  std::string name = file.name();
  const int32_t words = std::min(scrndisp::librarySize(name), scrndisp::kLargestLibraryWords);
  std::vector<uint16_t> library(size_t(std::max(words, 0)) + 1);
  int16_t status = -1;
  scrndisp::loadLibrary(name, library, status);
  if (status != 0) vpc::fatalExit(refused);
  std::string screenName = formName;
  int16_t mode = 0;
  scrndisp::showLibraryScreen(screenName, library, formColourMode(), mode, status);
  // A screen that did not show must not leave the form over the main menu.
  if (status != 0) vpc::fatalExit(refused);
}

void loadFormFile(OpenForm& form) {
  const std::string missing = "Can't find " + form.name + ".FRM";
  const console::DataFile file(form.name + ".Frm");
  const int16_t count = formedit::countFormFields(file.name());
  if (count < 1) vpc::fatalExit(missing);
  form.table.assign(size_t(count) + 1, formedit::FieldDef{});
  form.strings.assign(size_t(count) + 1, {});
  if (!formedit::loadForm(file.name(), 0, form.table, form.strings)) vpc::fatalExit(missing);
}

}  // namespace

OpenForm openForm(const std::string& formName) {
  OpenForm form;
  form.name = formName;
  showFormScreen(formName);
  loadFormFile(form);
  // The cursor and the pointer go to the first field, where editing will begin.
  const formedit::FieldDef& first = form.table[1];
  vpc::setCursor(vpc::activePage(), first.row - 1, first.leftCol - 1);
  console::mouseSetPosition(int16_t((first.leftCol - 1) * 8), int16_t((first.row - 1) * 8));
  return form;
}

void waitForMenuKey(const OpenForm& form) {
  FreshPress press;
  for (;;) {
    const int16_t key = console::getKey();
    MouseSample mouse = MouseSample::now();
    press.filter(mouse);
    if (key == console::kKeyF10 || console::keyBarHit(formKeyBar(form.name), mouse) == console::kKeyF10)
      return;
  }
}

void closeForm() {
  if (vpc::textRows() != 25) scrndisp::setScreenRows(25);
  vpc::setCursorShape(0x20, 0);  // the form editor showed it; the menu has none
}

}  // namespace corvalin
