// The editor's line operations. Every change of the caller's lines goes through here, so
// lastLine and the text space in use stay right without summing the text on every key.
#include <algorithm>

#include "console/lines.h"
#include "console/timing.h"
#include "editor/textedit_internal.h"
#include "platform/vpc.h"

namespace textedit {

Editor ed;

namespace {

// A new machine finds no editor open.
const vpc::ResetHook resetEditor([] { ed = Editor{}; });

// The text space: one pool for every line, each line also costing a small descriptor,
// as the strings of the original took their space. Free space below 1280 bytes is short.
constexpr int32_t kTextSpace = 65536;
constexpr int32_t kLineOverhead = 4;

const std::string kEmpty;

}  // namespace

int16_t lineCount() {
  const size_t n = ed.text->size();
  return n < 2 ? 0 : int16_t(std::min<size_t>(n - 1, 32767));
}

const std::string& line(int16_t n) {
  return n >= 1 && n <= lineCount() ? (*ed.text)[size_t(n)] : kEmpty;
}

void setLine(int16_t n, std::string text) {
  if (n < 1 || n > lineCount()) return;
  std::string& target = (*ed.text)[size_t(n)];
  ed.textBytes += int32_t(text.size()) - int32_t(target.size());
  // Lines past lastLine stay empty: text written there (blanks padded by a join) extends it.
  if (!text.empty() && n > ed.st->lastLine) ed.st->lastLine = n;
  target = std::move(text);
}

bool insertLine(int16_t n, std::string text) {
  TextEditState& s = *ed.st;
  const int16_t N = lineCount();
  if (n < 1 || n > N) return false;
  if (n <= s.lastLine) {
    if (s.lastLine >= N) {  // line N holds text: it would be pushed out
      s.errorCode = 2;
      ++ed.insertRefusals;
      beep();
      return false;
    }
    s.lastLine = int16_t(s.lastLine + 1);
    // Line lastLine (new count) was empty: rotate it up to n.
    auto first = ed.text->begin() + n;
    std::rotate(first, ed.text->begin() + s.lastLine, ed.text->begin() + s.lastLine + 1);
  } else {
    s.lastLine = n;
  }
  setLine(n, std::move(text));
  return true;
}

void deleteLine(int16_t n) { deleteLines(n, 1); }

void deleteLines(int16_t n, int16_t count) {
  TextEditState& s = *ed.st;
  if (n < 1 || n > s.lastLine) return;
  count = std::min<int16_t>(count, int16_t(s.lastLine - n + 1));
  if (count < 1) return;
  for (int16_t k = n; k < n + count; ++k) setLine(k, std::string());
  auto first = ed.text->begin() + n;
  std::rotate(first, first + count, ed.text->begin() + s.lastLine + 1);
  s.lastLine = int16_t(s.lastLine - count);
}

void recountLastLine() {
  TextEditState& s = *ed.st;
  while (s.lastLine >= 1 && line(s.lastLine).empty()) --s.lastLine;
}

int32_t freeTextSpace() { return kTextSpace - ed.textBytes; }

void measureText() {
  int32_t bytes = 0;
  for (int16_t n = 1, N = lineCount(); n <= N; ++n)
    bytes += int32_t(line(n).size()) + kLineOverhead;
  ed.textBytes = bytes;
}

void rescanText() {
  const int16_t N = lineCount();
  ed.st->lastLine = N < 1 ? int16_t(0) : console::lastNonEmpty(&(*ed.text)[size_t(N)], N);
  measureText();
}

std::string slice(const std::string& s, int from, int count) {
  std::string out;
  if (count <= 0) return out;
  if (from >= 1 && size_t(from) <= s.size()) out = s.substr(size_t(from - 1), size_t(count));
  out.resize(size_t(count), ' ');
  return out;
}

int16_t len(const std::string& s) { return int16_t(std::min<size_t>(s.size(), 32767)); }

int16_t sentenceGap(const std::string& s) {
  if (s.empty() || s.back() == ' ') return 0;
  const char c = s.back();
  return c == '.' || c == '!' || c == '?' ? 2 : 1;
}

std::string withoutTrailingBlanks(std::string s) {
  const size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

void beep() { ed.beepPending = true; }

}  // namespace textedit
