// Writing a whole file so that it is never left half written: the one safe-replace
// helper for files the user names.
#pragma once

#include <string>

namespace console {

// Writes bytes as the whole of the file at path. A regular file (or a new one) is
// written to a scratch file in the same folder, flushed and renamed over it, keeping the
// old file's mode (new files 0600); a symbolic link is followed, so it stays a link; a
// target that is no regular file (a device, a FIFO) is written directly. On failure
// returns false with `why` in plain words, and the old file is as it was.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& why);

// Whether the two names reach the same existing file (links followed).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace console
