// Main-menu item 2, " Add/Update Records": the record form "corv". Until the form editor
// comes, the form only shows and F10 goes back to the menu.
#include "app/formscreen.h"
#include "app/screens.h"

namespace corvalin {

void addUpdateRecords() {
  const OpenForm form = openForm("corv");
  waitForMenuKey(form);
  closeForm();
}

}  // namespace corvalin
