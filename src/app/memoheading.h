// The memo's heading: the date and the contact's address from line 2 on, each line as
// wide as the right margin exactly, so that the editor's word wrap keeps them apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/textedit.h"

namespace corvalin {

struct MemoHeading {
  std::vector<std::string> texts;   // the date, name, company, address, city line
  std::vector<std::string> placed;  // the lines as last put into the memo
  int16_t width = 0;                // the margin they were laid out for
};

// The heading of memoHeader and today's date, put into lines 2 on for `margin` (the
// Right margin setting).
MemoHeading placeHeading(textedit::TextLines& text, int16_t margin);

// Lays the heading out again for a new margin. Once the user has edited its lines they
// are the user's text, and are left as they are.
void refitHeading(MemoHeading& heading, textedit::TextLines& text, int16_t margin);

}  // namespace corvalin
