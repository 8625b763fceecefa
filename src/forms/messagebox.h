// Module FORMEDIT, the help and message box: a framed box with a drop shadow just below
// the text cursor (above it near the screen's foot), centred on column 40. One box at a
// time; the screen under it is saved and put back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formedit {

// A non-empty text shows a box (taking down one still shown first); an empty text takes
// a shown box down. A carriage return (13) breaks the line. Returns the text's length.
int16_t showMessageBox(const std::string& text);

// The lines the box shows for a text: at most 4 of at most 64 characters, broken at
// carriage returns and else at the last blank (a longer word is cut hard). When more
// lines would be needed, the last one shown is the text after the last carriage return.
std::vector<std::string> messageLines(const std::string& text);

}  // namespace formedit
