#include "app/memoheading.h"

#include <algorithm>

#include "app/state.h"
#include "contacts/recordtext.h"

namespace corvalin {

namespace {

constexpr size_t kFirstLine = 2;
constexpr size_t kDateIndent = 39;  // the date line ends in column 51

std::string trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(' ') - start + 1));
}

// The width the editor wraps at for the setting: 0 none, else 10-255.
int16_t wrapWidth(int16_t margin) {
  return margin == 0 ? int16_t(0) : std::clamp<int16_t>(margin, 10, 255);
}

// `text` in lines of exactly `width` characters, broken after whole words (a word longer
// than the width is cut): no line is full enough to take a word from the next, none so
// long that it gives one.
void fitInto(std::vector<std::string>& lines, std::string text, size_t width) {
  for (;;) {
    if (text.size() <= width) {
      text.resize(width, ' ');
      lines.push_back(text);
      return;
    }
    const size_t space = text.rfind(' ', width);
    const size_t cut = space == std::string::npos || space == 0 ? width : space;
    lines.push_back(text.substr(0, cut));
    lines.back().resize(width, ' ');
    const size_t next = text.find_first_not_of(' ', cut);
    if (next == std::string::npos) return;
    text.erase(0, next);
  }
}

std::vector<std::string> layout(const MemoHeading& heading, int16_t width) {
  if (width == 0) {  // no word wrap: the lines as they are
    std::vector<std::string> lines = heading.texts;
    lines[0].insert(0, kDateIndent, ' ');
    return lines;
  }
  std::vector<std::string> lines;
  // The date moves left for a margin narrower than column 51, to end at the margin.
  const size_t w = size_t(width), date = heading.texts[0].size();
  fitInto(lines, std::string(std::min(kDateIndent, w > date ? w - date : 0), ' ') + heading.texts[0], w);
  for (size_t i = 1; i < heading.texts.size(); ++i) fitInto(lines, heading.texts[i], w);
  return lines;
}

// Replaces `count` lines from line 2 with `lines`; false, changing nothing, when the
// memo's last lines hold text that more lines would push out.
bool replaceLines(textedit::TextLines& text, size_t count, const std::vector<std::string>& lines) {
  const size_t size = text.size();
  if (lines.size() > count &&
      std::any_of(text.end() - std::ptrdiff_t(lines.size() - count), text.end(),
                  [](const std::string& l) { return !l.empty(); }))
    return false;
  text.erase(text.begin() + kFirstLine, text.begin() + std::ptrdiff_t(kFirstLine + count));
  text.insert(text.begin() + kFirstLine, lines.begin(), lines.end());
  text.resize(size);
  return true;
}

}  // namespace

MemoHeading placeHeading(textedit::TextLines& text, int16_t margin) {
  MemoHeading heading;
  heading.texts = {longDateText(), trimmed(memoHeader.name), trimmed(memoHeader.company),
                   trimmed(memoHeader.address), trimmed(memoHeader.cityStateZip)};
  heading.width = wrapWidth(margin);
  heading.placed = layout(heading, heading.width);
  replaceLines(text, 0, heading.placed);
  return heading;
}

void refitHeading(MemoHeading& heading, textedit::TextLines& text, int16_t margin) {
  const int16_t width = wrapWidth(margin);
  if (heading.placed.empty() || width == heading.width) return;
  const size_t count = heading.placed.size();
  if (text.size() < kFirstLine + count ||
      !std::equal(heading.placed.begin(), heading.placed.end(), text.begin() + kFirstLine)) {
    heading.placed.clear();  // edited: the user's own text now
    return;
  }
  std::vector<std::string> lines = layout(heading, width);
  if (!replaceLines(text, count, lines)) return;
  heading.placed = std::move(lines);
  heading.width = width;
}

}  // namespace corvalin
