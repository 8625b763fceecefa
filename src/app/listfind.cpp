#include "app/listfind.h"

#include <algorithm>

#include "exchange/text.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"

namespace corvalin {
namespace {

constexpr int16_t kRows = 13;          // the list window's rows: one page
constexpr uint32_t kForgetTicks = 18;  // the application's second
constexpr size_t kNameWidth = 27;
constexpr int16_t kTextAttr = 0x70;

// The first entry of the page holding entry `choice`, as barMenu pages.
int16_t pageStart(int16_t choice) { return int16_t(1 + (choice - 1) / kRows * kRows); }

bool isTypedCharacter(int16_t code, bool space) {
  return (code > ' ' && code <= 0xFF && code != 0x7F) || (code == ' ' && space);
}

}  // namespace

int16_t firstNameWith(const RecordList& list, const std::string& typed) {
  for (int16_t k = 0; k < list.count; ++k) {
    const std::string_view line = list.line(k);
    // The name starts after the mark position.
    bool same = line.size() > typed.size();
    for (size_t i = 0; same && i < typed.size(); ++i)
      same = foldCase(line[i + 1]) == foldCase(typed[i]);
    if (same) return int16_t(k + 1);
  }
  return 0;
}

void ListFind::waitForInput() {
  while (!typed_.empty()) {
    if (console::peekKey() != 0) return;
    int16_t col, row, buttons;
    console::mouseState(col, row, buttons);
    if (buttons != 0) return;
    if (console::tickCount() - typedAt_ >= kForgetTicks) forget();
  }
}

bool ListFind::take(const RecordList& list, int16_t code, int16_t& choice, int16_t& firstShown) {
  const int16_t before = choice;
  if (code == console::kKeyHome) choice = 1;
  else if (code == console::kKeyEnd) choice = list.count;
  else if (code == console::kKeyPgUp) choice = int16_t(std::max(1, choice - kRows));
  else if (code == console::kKeyPgDn) choice = int16_t(std::min<int>(list.count, choice + kRows));
  else if (isTypedCharacter(code, spaceTypes_ && !typed_.empty()) ||
           (code == console::kKeyBackspace && !typed_.empty())) {
    // Keys typed ahead of a second's pause start afresh too.
    if (console::tickCount() - typedAt_ >= kForgetTicks && code != console::kKeyBackspace) typed_.clear();
    if (code == console::kKeyBackspace) typed_.pop_back();
    else if (typed_.size() < kNameWidth) typed_.push_back(char(code));
    typedAt_ = console::tickCount();
    if (typed_.empty()) forget();
    else show();
    if (const int16_t found = typed_.empty() ? 0 : firstNameWith(list, typed_)) choice = found;
  } else {
    if (code > 0 && !typed_.empty()) forget();  // a key the window uses ends the finding
    return false;
  }
  if (choice != before) firstShown = pageStart(choice);
  return true;
}

// The pointer is hidden while row 25 changes, so it is not drawn over.
void ListFind::show() {
  console::mouseHide();
  if (!row25_) row25_.emplace(25, 1, 25, 80);
  row25_->restore();
  console::printAt(" " + typed_ + " ", 25, 6, kTextAttr);
  console::mouseShow();
}

void ListFind::forget() {
  typed_.clear();
  console::mouseHide();
  if (row25_) row25_->restore();
  console::mouseShow();
  row25_.reset();
}

}  // namespace corvalin
