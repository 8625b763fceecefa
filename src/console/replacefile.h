// Writing a whole file so that it is never left half written: the one safe-replace
// helper (scratch file, flush, rename, flush the folder).
#pragma once

#include <functional>
#include <string>

namespace console {

// Writes the new contents into the scratch file's descriptor (open to read as well);
// false (errno set) when it could not.
using FileFiller = std::function<bool(int fd)>;
// Runs once the new contents are on the disk, just before they take the file's place
// (where a second name for the old file can be made); false (errno set) calls it off.
using BeforeRename = std::function<bool()>;

// Makes `fill`'s output the whole of the file at path. A regular file (or a new one) is
// written to a scratch file in the same folder, flushed and renamed over it, keeping the
// old file's mode (new files 0600); a symbolic link is followed, so it stays a link; a
// target that is no regular file (a device, a FIFO) is written directly. A file that
// cannot be written is refused, not replaced behind its owner's back. The scratch file
// is created afresh, never through a name already there: `scratchName` names it (it must
// not exist), else a unique name is made. On failure returns false with `why` in plain
// words; the old file is as it was and no scratch file remains.
bool replaceFile(const std::string& path, const FileFiller& fill, std::string& why,
                 const std::string& scratchName = "", const BeforeRename& beforeRename = {});
// The same with the whole contents in memory.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& why);

// How the program's scratch files begin, wherever they are made.
inline constexpr const char* kScratchPrefix = ".corvalin-";
// Whether a name is one replaceFile makes up (the prefix and six letters or digits).
bool isMadeUpScratchName(const std::string& name);

// How a save meets the file already there: replacing it, or adding after what it holds.
enum class SaveMode { Replace, Append };
// replaceFile for a file in a folder of the user's (a memo's), which no start-up clean-up
// reaches: the scratch file is named after this process, and one that a killed save left
// there, its process ended, is removed first. Append keeps the old contents before
// `bytes`, in the same one step.
bool saveUserFile(const std::string& path, const std::string& bytes, SaveMode mode,
                  std::string& why);

// The file a name stands for once its links are followed; dangling links included.
std::string followLinks(const std::string& path);

// Whether the two names reach the same existing file (links followed).
bool sameFile(const std::string& a, const std::string& b);

// A failed file call's errno in plain words for the screen ("the disk is full").
std::string fileFailureReason(int err);

}  // namespace console
