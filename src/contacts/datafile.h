// The program's own files in the data folder (corv.cfg, corv.log, corv.lck, ...) as the
// plain files they must be: a folder, device or pipe of that name is refused in words
// that say what stands there, instead of a system error that names neither.
#pragma once

#include <sys/stat.h>

#include <string>

namespace corvalin {

// Why the program's file `path`, found to be `st`, cannot be used: "" for a regular
// file, else e.g. "corv.cfg is a folder, not a file" (short enough for the bottom row
// after what could not be done).
std::string dataFileProblem(const std::string& path, const struct stat& st);

// Opens one of the program's files (created 0600 with O_CREAT) without blocking on a
// pipe and without taking a terminal as the controlling one. -1 when it is no regular
// file (`problem` says what stands there) or cannot be opened (errno set; `problem` is
// left empty where nothing stands in the way but the system's error).
int openDataFile(const char* path, int flags, std::string& problem);

}  // namespace corvalin
