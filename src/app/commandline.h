// The command line: the options a terminal program is expected to take, in front of the
// full-screen program's own "/B" switch.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvalin {

enum class CommandAction { Run, Help, Version, BadUsage, Export, Import, Find, Undo, Sync };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  std::optional<std::string> folder;  // --dir
  std::string value;                  // --export's format, --import's file, --find's text,
                                      // --sync's folder
  bool force = false;                 // --force, with --sync
  std::string problem;                // what was wrong, for BadUsage
  // argv[0] and the arguments the application reads for "/B", ending in a null pointer.
  // Options and their values are left out: "--dir /home/bob" is no monochrome switch.
  std::vector<char*> programArgs;
};

// Reads the options from left to right; help or version ends the reading where it
// stands, as does the first bad option.
CommandLine parseCommandLine(int argc, char** argv);

// An --export value that names a folder rather than a format: one with a "/" in it, or
// a folder that is there.
bool namesAFolder(const std::string& value);

// The --help text, and the short form printed with a bad option.
std::string helpText();
std::string usageText();

// Makes `folder` the current folder; on failure, the reason in one line.
std::optional<std::string> enterFolder(const std::string& folder);

}  // namespace corvalin
