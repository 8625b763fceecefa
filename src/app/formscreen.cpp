#include "app/formscreen.h"

#include <algorithm>
#include <vector>

#include "app/state.h"
#include "contacts/fields.h"
#include "console/datafiles.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "forms/formfiles.h"
#include "platform/vpc.h"
#include "screens/library.h"

namespace corvalin {

namespace {

std::string refusedLibrary(const OpenForm& form) {
  return form.name + ".KSL is not a Korba compatible library.";
}

void loadLibraryFile(OpenForm& form) {
  // One search for the whole screen: sizing and loading read the same file.
  const console::DataFile file(form.name + ".KSL");
  std::string name = file.name();
  const int32_t words = std::min(scrndisp::librarySize(name), scrndisp::kLargestLibraryWords);
  form.library.assign(size_t(std::max(words, 0)) + 1, 0);
  int16_t status = -1;
  scrndisp::loadLibrary(name, form.library, status);
  if (status != 0) vpc::fatalExit(refusedLibrary(form));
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
  loadLibraryFile(form);
  showFormScreen(form);
  loadFormFile(form);
  pointAtFirstField(form);
  return form;
}

void showFormScreen(const OpenForm& form) {
  // Those made on the screen before (the double click that chose this one) are not for
  // the form.
  console::forgetPresses();  // the form editor counts the presses since the last ask
  std::string screenName = form.name;
  int16_t mode = 0, status = -1;
  scrndisp::showLibraryScreen(screenName, form.library, formColourMode(), mode, status);
  // A screen that did not show must not leave the form over the screen before it.
  if (status != 0) vpc::fatalExit(refusedLibrary(form));
}

void pointAtFirstField(const OpenForm& form) {
  const formedit::FieldDef& first = form.table[1];
  vpc::setCursor(vpc::activePage(), first.row - 1, first.leftCol - 1);
  console::mouseSetPosition(int16_t((first.leftCol - 1) * 8), int16_t((first.row - 1) * 8));
}

void requireRecordLength(const OpenForm& form, size_t length, const std::string& refusal) {
  if (formedit::formHeader(form.table[0]).recordLength != int16_t(length)) vpc::fatalExit(refusal);
}

namespace {

std::string formFieldName(const formedit::FieldDef& def) {
  std::string name(def.fieldName, sizeof def.fieldName);
  name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
  return name;
}

bool sameField(const formedit::FieldDef& def, const ContactField& field) {
  return formFieldName(def) == field.formName && size_t(def.bufferPos - 1) == field.offset &&
         size_t(def.storedLength) == field.width;
}

}  // namespace

void requireContactFields(const OpenForm& form) {
  const std::string refusal = "corv.FRM does not describe the 551-byte contacts of corv.dir";
  requireRecordLength(form, sizeof(ContactRecord), refusal);
  const int16_t count = formedit::formHeader(form.table[0]).fieldCount;
  for (size_t k = 0; k < kContactFields.size(); ++k) {
    const ContactField& field = kContactFields[k];
    if (int16_t(k) < count && sameField(form.table[k + 1], field)) continue;
    vpc::fatalExit(refusal + ": its field " + std::to_string(k + 1) + " should be " +
                   std::string(field.formName) + ", " + std::to_string(field.width) +
                   (field.width == 1 ? " byte" : " bytes") + " at byte " +
                   std::to_string(field.offset + 1));
  }
}

void FormSession::edit() {
  formedit::editForm(form.strings, form.table, st, screenColours, phase);
  notice.clearOnKey(st.keyCode);
}

void keyBarPress(console::KeyBar keys, FreshPress& press) {
  MouseSample mouse = MouseSample::now();
  press.filter(mouse);
  const int16_t place = console::keyBarHit(keys, mouse);
  if (place == 0) return;
  press.used();
  console::stuffKeys(console::keyBytes(place));
  // The editor must not also take the press for a click beside the fields: that leaves
  // the field and takes down the help F1 brings.
  console::forgetPresses();  // the form editor counts the presses since the last ask
}

void closeForm() {
  if (vpc::textRows() != 25) scrndisp::setScreenRows(25);
  vpc::hideCursor();  // the form editor showed it; the menu has none
}

void RowNotice::show(const std::string& message) {
  if (!saved_) saved_.emplace(int16_t(25), int16_t(1), int16_t(25), int16_t(80));
  showBottomMessage(message);
}

void RowNotice::clearOnKey(int16_t keyCode) {
  if (!saved_ || keyCode == 0) return;
  saved_->restore();
  saved_.reset();
}

}  // namespace corvalin
