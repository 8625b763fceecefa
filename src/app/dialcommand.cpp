/*
 * Turns the text of an environment variable into an argument vector with the number filled in, and
 * reduces what a command prints to one line for the screen. Splitting comes before substitution,
 * so blanks or quotes in a number never make a new word. CommandOutput stores raw characters and
 * cleans them only when a line ends or is shown.
 */
#include "app/dialcommand.h"

#include <cstdlib>

#include "exchange/text.h"

namespace corvalin {

std::string dialCommandSetting() {
  const char* value = std::getenv("CORVALIN_DIAL");
  if (!value) return "";
  const std::string_view trimmed = trimBlanks(value);
  return std::string(trimmed);
}

namespace {

// The search resumes after the inserted value, so a value that contains the name is not expanded
// again and the loop ends.
void replaceAll(std::string& word, std::string_view name, const std::string& value) {
  for (size_t at = word.find(name); at != std::string::npos; at = word.find(name, at + value.size()))
    word.replace(at, name.size(), value);
}

// Escape sequences (colours, cursor moves) go whole; other control characters go.
std::string withoutControls(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == 0x1B) {
      if (i + 1 < raw.size() && raw[i + 1] == '[') {
        // The inner loop stops on the final byte, 0x40 to 0x7E, and the outer ++i steps past it:
        // ESC[31mOK leaves OK.
        i += 2;
        while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7E)) ++i;
      } else {
        ++i;  // a two-character sequence
      }
      continue;
    }
    if (c == '\t') out += ' ';
    else if (c >= 0x20 && c != 0x7F) out += char(c);
  }
  return out;
}

std::string cleaned(std::string_view raw) {
  return std::string(trimBlanks(withoutControls(raw)));
}

}  // namespace

bool dialCommandWords(std::string_view setting, const std::string& e164,
                      const std::string& digits, std::vector<std::string>& words,
                      std::string& why) {
  words.clear();
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < setting.size(); ++i) {
    const char c = setting[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    // Set before the character is looked at, so a quoted empty string still counts as a word.
    inWord = true;
    if (c == '\\' && i + 1 < setting.size()) {
      word += setting[++i];
    } else if (c == '\'' || c == '"') {
      const size_t close = setting.find(c, i + 1);
      if (close == std::string_view::npos) {
        why = "CORVALIN_DIAL has a quote that is not closed";
        return false;
      }
      word += setting.substr(i + 1, close - i - 1);
      i = close;
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  if (words.empty()) {
    why = "CORVALIN_DIAL names no command";
    return false;
  }
  bool named = false;
  for (std::string& w : words) {
    // Checked before the replacements, which remove the names.
    named = named || w.find("{e164}") != std::string::npos || w.find("{digits}") != std::string::npos;
    replaceAll(w, "{e164}", e164);
    replaceAll(w, "{digits}", digits);
  }
  if (!named) {
    words.push_back(e164);
    words.push_back(digits);
  }
  return true;
}

void CommandOutput::take(std::string_view bytes) {
  for (char c : bytes) {
    if (c != '\r' && c != '\n') {
      if (partial.size() < 1024) partial += c;
      continue;
    }
    // The LF of a CR LF pair ends an empty line, which must not displace the text before it.
    if (!cleaned(partial).empty()) last = partial;
    partial.clear();
  }
}

std::string CommandOutput::shown() const {
  std::string text = cleaned(partial);
  if (text.empty()) text = cleaned(last);
  TextCounts counts;
  return utf8ToCp437(text, counts);
}

}  // namespace corvalin
