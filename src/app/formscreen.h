// What the two form screens share: the form's screen from its library, the form from
// its form file, the key bar's F10 back to the menu, and 25 rows again afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "forms/formmodel.h"

namespace corvalin {

struct OpenForm {
  std::string name;  // "corv" or "configur"
  formedit::FieldTable table;
  formedit::FormStrings strings;
};

// Shows the form's screen and loads the form. A library or form file that is missing or
// refused ends the program with its one-line message.
OpenForm openForm(const std::string& formName);

// Polls until F10, or a left click on the F10 place of the form's key bar.
void waitForMenuKey(const OpenForm& form);

// Back to 25 rows when the form's screen switched to more, the text cursor hidden.
void closeForm();

}  // namespace corvalin
