// Main-menu item 4, " Configuration": the configuration form "configur". Until the form
// editor comes, the form only shows and F10 goes back to the menu.
#include "app/formscreen.h"
#include "app/screens.h"

namespace corvalin {

void configurationScreen() {
  const OpenForm form = openForm("configur");
  waitForMenuKey(form);
  closeForm();
}

}  // namespace corvalin
