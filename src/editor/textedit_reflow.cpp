// Word wrap at the right margin: breaking a line that grew past it and carrying the
// overflow down, pulling words up into a line that shrank, and re-flowing whole texts.
#include <algorithm>
#include <string>

#include "console/text.h"
#include "editor/textedit_internal.h"

namespace textedit {

namespace {

// 1-based position of the first line-break mark, 0 when none (or no margin is set).
int16_t markIn(const std::string& s) {
  if (!ed.lineBreaks) return 0;
  const size_t at = s.find(lineBreakMark);
  return at == std::string::npos ? 0 : int16_t(at + 1);
}

// Whether the first `count` characters of s hold a space.
bool spaceWithin(const std::string& s, int count) {
  return count > 0 && s.find(' ') < size_t(count);
}

char at(const std::string& s, int p) { return p >= 1 && size_t(p) <= s.size() ? s[size_t(p - 1)] : '\0'; }

std::string trimLeftBlanks(const std::string& s) {
  const size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

// The break position of a line too long for the margin: the first character of the
// word that no longer fits, or the margin + 1 inside a word longer than the margin.
int16_t breakPosition(const std::string& s, int16_t margin) {
  const size_t space = s.rfind(' ', size_t(margin));
  int16_t b = space == std::string::npos ? int16_t(margin + 1) : int16_t(space + 1);
  while (at(s, b) == ' ') ++b;
  return b;
}

// The cursor goes with the text moved from line from - 1 to line to.
void carryCursor(int16_t from, int16_t b, int16_t to) {
  TextEditState& s = *ed.st;
  if (from != s.cursorLine || s.cursorColumn < b) return;
  s.cursorColumn = int16_t(s.cursorColumn - b + 1);
  s.viewColumn = int16_t((s.cursorColumn - 1) / s.columns * s.columns + 1);
  s.cursorLine = std::min(to, lineCount());
  s.viewLine = std::max<int16_t>(s.viewLine, int16_t(s.cursorLine - s.rows + 1));
}

}  // namespace

bool marginSet() { return ed.st->rightMargin != 0; }

int16_t fitCount(int16_t L, int16_t room) {
  const std::string& next = line(int16_t(L + 1));
  const int16_t m = len(next);
  if (room <= 0) return 0;
  if (m < room) return m;
  int p = room;
  if (at(next, p) != ' ') {
    const size_t space = next.rfind(' ', size_t(p - 1));
    p = space == std::string::npos ? 0 : int(space + 1);
  }
  while (p >= 1 && at(next, p) == ' ') --p;
  return int16_t(p);
}

void splitLongLine(int16_t L0) {
  TextEditState& s = *ed.st;
  const int16_t margin = s.rightMargin, N = lineCount();
  int16_t L = L0;
  int16_t mk = markIn(line(L));
  for (;;) {
    std::string work = line(L);
    int16_t length = len(work);
    if (mk >= 1 && mk == length && length <= margin + 1) {
      work.pop_back();
      setLine(L, std::move(work));
      return;
    }
    int16_t b;
    if (mk >= 1 && mk <= margin + 1) {
      b = mk;
      work.erase(size_t(mk - 1), 1);
      length = len(work);
      setLine(L, work);
    } else if (length <= margin) {
      return;
    } else {
      b = breakPosition(work, margin);
    }
    if (b > length) {  // only blanks lie past the margin: nothing to carry
      if (++L > N) return;
    } else {
      if (L + 1 > N) {
        s.errorCode = 2;
        return;
      }
      const std::string rest = work.substr(size_t(b - 1));
      const std::string& next = line(int16_t(L + 1));
      if (next.empty() || next[0] == lineBreakMark || next[0] == ' ') {
        if (!insertLine(int16_t(L + 1), rest)) return;  // line N holds text: keep the overflow
      } else {
        setLine(int16_t(L + 1), rest + std::string(size_t(sentenceGap(work)), ' ') + next);
      }
      carryCursor(L, b, int16_t(L + 1));
      setLine(L, withoutTrailingBlanks(work.substr(0, size_t(b - 1))));
      ++L;
      ed.fullRepaint = true;
    }
    mk = markIn(line(L));
  }
}

int16_t pullUpWords(int16_t L0) {
  TextEditState& s = *ed.st;
  const int16_t M = ed.formattedMargin, margin = s.rightMargin;
  int16_t L = L0;
  for (;;) {
    // Lines below the first may be too long after a margin change: break them too, so
    // that every line of the paragraph ends within the margin.
    if (L != L0 && len(line(L)) > margin) splitLongLine(L);
    const std::string& here = line(L);
    if (L >= s.lastLine || console::isBlank(here)) return L;
    std::string next = line(int16_t(L + 1));
    if (const int16_t mk = markIn(next)) {
      next.erase(size_t(mk - 1), 1);
      setLine(int16_t(L + 1), next);
    }
    if (at(next, 1) == ' ') return L;
    const int16_t g = sentenceGap(here);
    if (L == L0 && margin > M) {
      const int16_t take0 = fitCount(L, int16_t(M - len(here) - g + 1));
      if (take0 >= 1 && spaceWithin(next, take0 - 1)) return L;
    }
    const int16_t take = fitCount(L, int16_t(margin - len(here) - g + 1));
    if (take == 0) {
      ++L;
      continue;
    }
    if (L == L0 && margin <= M && (spaceWithin(next, take - 1) || take == len(next))) return L;
    setLine(L, here + std::string(size_t(g), ' ') + next.substr(0, size_t(take)));
    setLine(int16_t(L + 1), trimLeftBlanks(next.substr(size_t(take))));
    ed.fullRepaint = true;
    if (line(int16_t(L + 1)).empty()) {
      deleteLine(int16_t(L + 1));
    } else {
      ++L;
    }
  }
}

void reflowFrom(int16_t L0) {
  for (int16_t L = L0; L <= ed.st->lastLine;) {
    if (line(L).empty()) {
      ++L;
      continue;
    }
    splitLongLine(L);
    L = int16_t(pullUpWords(L) + 1);
  }
}

}  // namespace textedit
