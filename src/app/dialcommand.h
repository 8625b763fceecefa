// The dial command: CORVALIN_DIAL names a command that places calls instead of the modem
// (a softphone, a paired mobile phone, a tel: handler). Its words are split here, never
// by a shell, so a number cannot become anything but an argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvalin {

// The command as set in CORVALIN_DIAL; empty when it is unset or blank.
std::string dialCommandSetting();

// The argument vector: the setting split at blanks and tabs ('single' and "double"
// quotes keep blanks in a word, a backslash keeps the next character), then in every
// word {e164} becomes the E.164 number and {digits} the digits the modem would dial.
// A setting that names neither gets both appended as two arguments. False, with `why`
// for row 25, for an unclosed quote or a setting with no words.
bool dialCommandWords(std::string_view setting, const std::string& e164,
                      const std::string& digits, std::vector<std::string>& words,
                      std::string& why);

// What the command prints, as row 25 shows it: the newest line (a line ends at LF or
// at CR, with which progress displays rewrite theirs), with escape sequences and other
// controls removed, in the screen's code page, never empty while it has printed text.
struct CommandOutput {
  std::string last;     // the newest complete line with text, raw
  std::string partial;  // the line still being printed, raw
  void take(std::string_view bytes);
  std::string shown() const;  // empty until something with text was printed
};

}  // namespace corvalin
