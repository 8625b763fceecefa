// A memo's text as a file and back: written in UTF-8 with CR LF line ends, as printouts
// of the same text go out; read from UTF-8, or the PC's character set where the bytes
// are not UTF-8.
#pragma once

#include <string>
#include <vector>

namespace corvalin {

// Lines of the PC's character set as the bytes of a file.
std::string memoFileBytes(const std::vector<std::string>& lines);

// The lines of the text file at path in the PC's character set: line ends CR LF, LF or
// CR, tabs as blanks to the next stop of `tabWidth`. False with `why` in plain words for
// what is no regular file, cannot be read, or has more than `maxLines` lines.
bool readMemoFile(const std::string& path, size_t maxLines, int tabWidth,
                  std::vector<std::string>& lines, std::string& why);

}  // namespace corvalin
