// What the two form screens share: the form's screen from its library, the form from
// its form file, the notices on row 25, and 25 rows again afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/keybar.h"
#include "console/builtin_screens.h"
#include "console/saveunder.h"
#include "forms/formedit.h"
#include "forms/formmodel.h"

namespace corvalin {

struct OpenForm {
  std::string name;  // "corv" or "configur"
  std::vector<uint16_t> library;  // the screen library, kept to show the screen again
  formedit::FieldTable table;
  formedit::FormStrings strings;
};

// Shows the form's screen and loads the form, the cursor and the pointer on its first
// field. A library or form file that is missing or refused ends the program with its
// one-line message.
OpenForm openForm(const std::string& formName);
// The form's screen drawn (again) from the library, over whatever covered it; left
// presses made before it are forgotten, so they do not act on the form.
void showFormScreen(const OpenForm& form);
// The text cursor and the mouse pointer on the form's first field.
void pointAtFirstField(const OpenForm& form);
// The record buffer is a stored record byte for byte: a form of another length would
// mix its fields up, so it ends the program with `refusal`.
void requireRecordLength(const OpenForm& form, size_t length, const std::string& refusal);
// The record form's fields are the contact's (kContactFields): the same names, offsets
// and widths, in order, over the 551 bytes; any other form ends the program, naming the
// first field that differs.
void requireContactFields(const OpenForm& form);

// A message across row 25 of a form until the next key, the row then put back.
class RowNotice {
 public:
  void show(const std::string& message);
  // Takes the notice down when a key came (keyCode not 0).
  void clearOnKey(int16_t keyCode);
  // The screen was drawn anew, so the saved row is stale.
  void forget() { saved_.reset(); }

 private:
  std::optional<console::SavedBlock> saved_;
};

// What a form screen keeps while it runs.
struct FormSession {
  explicit FormSession(OpenForm opened) : form(std::move(opened)) {}
  OpenForm form;
  formedit::FormEditState st;
  int16_t phase = 1;  // the editor's editPhase: 1 draws the form anew
  RowNotice notice;

  // One poll of the form editor; a key takes the notice down.
  void edit();
};

// A fresh left press on a place of the form's key bar types the place's key: the next
// editForm poll stores the field under the cursor (typed an instant before the press)
// and hands the key back, as for the key itself.
void keyBarPress(console::KeyBar keys, FreshPress& press);

// Back to 25 rows when the form's screen switched to more, the text cursor hidden.
void closeForm();

}  // namespace corvalin
