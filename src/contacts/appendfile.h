// Appends that land whole or not at all, for the call log and the directory: a torn log
// entry would misalign every later one, and a torn record would be a contact nobody
// stored.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace corvalin {

// Writes `size` bytes at `end`, the file's new tail, and flushes them to the disk. When
// either fails the file is cut back to `end`, and false comes back with `why` in plain
// words. A negative `end` is for a file without a length (a device, a pipe): the bytes go
// where it stands, with nothing to flush or cut back.
bool appendWhole(int fd, off_t end, const void* data, size_t size, std::string& why);
// Opens `path` to append (created 0600 when missing), appends `text` whole, and closes it.
bool appendWholeToFile(const char* path, std::string_view text, std::string& why);
// Creates an empty file (0600) where none is; one already there is only opened to read,
// so a file the user may not write is left as it is. A failure ends the program.
void createIfMissing(const char* path);

}  // namespace corvalin
