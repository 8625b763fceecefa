/*
 * Turns the program's arguments into one CommandLine, builds the usage and help texts, and moves
 * the process into the folder asked for. parseCommandLine reads argv once from left to right,
 * handing options that carry a value to optionValue and the pieces of work to takeWorkOption; what
 * is no option goes on in programArgs. Mistakes are neither printed nor fatal here: they come back
 * as the action BadUsage with the wording in problem. The parser just records the folder of --dir,
 * and the process stays where it is until enterFolder is called.
 */
#include "app/commandline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/text.h"

namespace corvalin {

namespace {

constexpr std::string_view kDirOption = "--dir";

// The first lines of both the short usage and the help text.
constexpr const char* kUsageLines =
    "Usage: corvalin [--dir DIR] [/B]\n"
    "       corvalin [--dir DIR] --export vcard|csv|FOLDER/ | --import FILE|FOLDER |\n"
    "                --find TEXT\n"
    "       corvalin [--dir DIR] --undo\n"

    "       corvalin [--dir DIR] --sync FOLDER [--force]\n";

// The options that run one piece of work instead of the full screen, each with a value.
constexpr std::pair<std::string_view, CommandAction> kWorkOptions[] = {
    {"--export", CommandAction::Export},
    {"--import", CommandAction::Import},
    {"--find", CommandAction::Find},
    {"--sync", CommandAction::Sync},
};

}  // namespace

// A slash anywhere is enough, so "out/" counts although no such folder exists yet, while plain
// "out" counts only when a directory of that name is there. The lookup starts from the folder that
// is current during the parse.
bool namesAFolder(const std::string& value) {
  struct stat st {};
  return value.find('/') != std::string::npos || (::stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

namespace {

// Starts from a new CommandLine, so whatever was parsed before the mistake is dropped. programArgs
// is left without the closing null that a finished parse adds.
CommandLine badUsage(std::string problem) {
  CommandLine line;
  line.action = CommandAction::BadUsage;
  line.problem = std::move(problem);
  return line;
}

// "--find TEXT" or "--find=TEXT", `i` moved past a separate value; false when `arg` is
// not `option`. `value` stays empty when the value is missing.
bool optionValue(std::string_view arg, std::string_view option, int& i, int argc, char** argv,
                 std::optional<std::string>& value) {
  // The next argument is taken as the value whatever it looks like: "--find --undo" searches for
  // the text "--undo". Moving `i` on keeps the caller's loop from reading that value as an
  // argument of its own.
  if (arg == option) {
    if (i + 1 < argc) value = argv[++i];
    return true;
  }
  // The length test comes first because it keeps the index of '=' inside `arg`. The '=' test turns
  // away longer words with the same start, such as "--finder".
  if (arg.size() <= option.size() || !arg.starts_with(option) || arg[option.size()] != '=')
    return false;
  // "--find=" gives an empty string, which is a value that was given; only a separate value that
  // is not there leaves the optional unset.
  value = std::string(arg.substr(option.size() + 1));
  return true;
}

// One of kWorkOptions: false when `arg` is none of them; `problem` says what is wrong.
bool takeWorkOption(CommandLine& line, std::string_view arg, int& i, int argc, char** argv,
                    std::string& problem) {
  constexpr const char* kOnlyOne =
      "only one of --export, --import, --find and --sync can be given, and --undo only alone";
  // Run means that no piece of work has been chosen yet, so a second --undo is refused just like
  // --undo after --find.
  if (arg == "--undo") {
    if (line.action != CommandAction::Run) problem = kOnlyOne;
    line.action = CommandAction::Undo;
    return true;
  }
  for (const auto& [option, action] : kWorkOptions) {
    std::optional<std::string> value;
    // A mismatch leaves `i` where it was, so the next option in the table is tried on the same
    // argument.
    if (!optionValue(arg, option, i, argc, argv, value)) continue;
    // One problem at most is reported, the missing value before a clash with earlier work.
    if (!value) problem = "option '" + std::string(option) + "' needs a value";
    else if (line.action != CommandAction::Run)
      problem = kOnlyOne;
    else if (action == CommandAction::Export && *value != "vcard" && *value != "csv" &&
             !namesAFolder(*value))
      problem = "option '--export' takes vcard or csv, not '" + console::printableText(*value) +
                "' (a folder: '" + console::printableText(*value) + "/')";
    // Set even when there is a problem, which does no harm: the caller then returns badUsage and
    // drops this line. The result is still true, since false would have the option reported as
    // unknown.
    line.action = action;
    line.value = value.value_or("");
    return true;
  }
  return false;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  // argc may be 0, and then a fixed name takes the first place so that the arguments proper still
  // start at index 1. The entries are pointers, not copies, and this literal must not be written
  // through.
  line.programArgs.push_back(argc > 0 ? argv[0] : const_cast<char*>("corvalin"));
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    // The empty test guards arg[0]. "/B" passes through here, as does everything after "--". A
    // lone "-" does not: it is accepted as the value of --import but is an unknown option by
    // itself.
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      line.programArgs.push_back(argv[i]);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, so "--help --bogus" shows the help, while "--bogus --help" has already
      // ended as bad usage.
      line.action = CommandAction::Help;
      return line;
    } else if (arg == "-V" || arg == "--version") {
      line.action = CommandAction::Version;
      return line;
    } else if (arg == "--force") {
      line.force = true;
    } else if (std::optional<std::string> folder;
               optionValue(arg, kDirOption, i, argc, argv, folder)) {
      if (!folder) return badUsage("option '--dir' needs a folder");
      // When --dir is given twice, the last one wins.
      line.folder = std::move(folder);
    } else {
      std::string problem;
      // False means the option is not known at all; a known option used wrongly returns true and
      // fills `problem`.
      if (!takeWorkOption(line, arg, i, argc, argv, problem))
        return badUsage("unknown option '" + console::printableText(arg) + "'");
      if (!problem.empty()) return badUsage(problem);
    }
  }
  // Checked after the loop because --force may stand before --sync.
  if (line.force && line.action != CommandAction::Sync) return badUsage("option '--force' goes with --sync");
  // Ends the list as argv itself ends, so its size is one more than the number of arguments.
  line.programArgs.push_back(nullptr);
  return line;
}

std::string usageText() {
  return std::string(kUsageLines) +
         "       corvalin --help | --version\n"
         "Try 'corvalin --help' for more information.\n";
}

// The data folder shown is the CORVALIN_DATA_DIR the program was compiled with; the environment
// variable of that name is not consulted.
std::string helpText() {
  return std::string(kUsageLines) +
         std::string(
             "A full-screen telephone and address directory for the terminal.\n"
             "\n"
             "Options:\n"
             "  /B             monochrome colours (any letter case, anywhere on the line)\n"
             "  --dir DIR      run in folder DIR instead of the current folder\n"
             "  -h, --help     show this text and exit\n"
             "  -V, --version  show the version and exit\n"
             "\n"
             "Contacts in and out, without the full screen:\n"
             "  --export vcard write every contact to standard output as vCard 3.0\n"
             "  --export csv   or as CSV with a header row of the field names (UTF-8)\n"
             "  --export FOLDER/\n"
             "                 or one vCard a contact into FOLDER, named by its UID (a\n"
             "                 name with a / in it, or a folder that exists)\n"
             "  --import FILE  add the contacts of a vCard (2.1, 3.0, 4.0) or CSV file (-\n"
             "                 for standard input), or of every .vcf of a folder, to\n"
             "                 corv.dir, updating those whose UID is there, and print a\n"
             "                 summary; a file that would pass 32,767 contacts adds nothing\n"
             "  --find TEXT    print the contacts that hold every word of TEXT in the name,\n"
             "                 company, city or remarks (any order, letter case and accents\n"
             "                 ignored) or, for a number, in the phone; exit status 0 when\n"
             "                 one is found, 1 when none, 2 when corv.dir cannot be read\n"
             "  --undo         put corv.dir back as it was before the last deletion or\n"
             "                 import (kept as corv.bak), and say what it holds; a second\n"
             "                 --undo puts back what the first took away\n"
             "  --sync FOLDER  one two-way pass between corv.dir and a folder of vCards (one\n"
             "                 .vcf a contact, as vdirsyncer keeps with a CardDAV server);\n"
             "                 exit status 0 when all went through, 1 when something needs\n"
             "                 a look (a conflict, cards left alone), 2 when it was refused\n"
             "  --force        with --sync: go on although a side that held contacts at\n"
             "                 the last sync holds none now\n"
             "\n"
             "In the selection and deletion windows, typing the start of a name jumps to\n"
             "it; Home, End, PgUp and PgDn go to the ends and by a page.\n"
             "\n"
             "To leave, choose the last item of the main menu, \"Exit This Program\".\n"
             "\n"
             "Files: the contacts (corv.dir, and corv.bak as it was before the last\n"
             "deletion or import), the settings (corv.cfg), the call log (corv.log) and\n"
             "the memos live in the current folder, or in DIR. The form files (corv.KSL,\n"
             "corv.Frm, configur.KSL, configur.Frm) are looked for there, then beside the\n"
             "program, then in the data folder:\n  ") +
         CORVALIN_DATA_DIR +
         "\n"
         "\n"
         "Environment:\n"
         "  CORVALIN_LPT1, CORVALIN_LPT2, CORVALIN_LPT3\n"
         "                 the printers: a file or device path, or |command, for example\n"
         "                 CORVALIN_LPT1='|lpr'; LPT1 not set is the spooler, |lp, when lp\n"
         "                 is installed; a port not set is not ready\n"
         "  CORVALIN_PRINT_ENCODING=cp437|utf-8\n"
         "                 what printouts are sent in (by default UTF-8 to a file or a\n"
         "                 command, code page 437 to a device such as a printer port)\n"
         "  CORVALIN_COM1, CORVALIN_COM2\n"
         "                 the modem's serial devices (default /dev/ttyS0, /dev/ttyS1)\n"
         "  CORVALIN_LOCK_DIR\n"
         "                 the folder of the serial port lock files (default /var/lock)\n"
         "  CORVALIN_DATA_DIR\n"
         "                 the data folder of the form files, in place of the one above\n"
         "  CORVALIN_SOUND=off\n"
         "                 silences the speaker (otherwise a tune rings the bell)\n"
         "  NO_COLOR       set and not empty: the monochrome display\n"
         "\n"
         "Exit status: 0 when left through the menu, 1 when a folder or data file cannot\n"
         "be used (or --undo finds nothing to restore), 2 for a bad command line or a\n"
         "terminal that cannot show the screen (for --find and --sync as above).\n"
         "See corvalin(1) for the keys of each screen and the file formats.\n";
}

// No value means success; a string is the message for the user. The change holds for the whole
// process: relative paths used afterwards start in the new folder, and a second call with the same
// relative name would look for it inside the first.
std::optional<std::string> enterFolder(const std::string& folder) {
  // For the messages only; the system calls get the name as it was given.
  const std::string shown = console::printableText(folder);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0)
    return "cannot use folder '" + shown + "': " + std::strerror(errno);
  // stat follows symbolic links, so a link to a folder is accepted.
  if (!S_ISDIR(st.st_mode)) return "'" + shown + "' is not a folder";
  // Can still fail for a folder that exists, for example when the user has no search permission on
  // it.
  if (::chdir(folder.c_str()) != 0)
    return "cannot enter folder '" + shown + "': " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace corvalin
