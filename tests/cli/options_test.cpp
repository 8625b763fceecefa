// The command line of the built program: what each option prints, on which stream, and
// with which exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "app/state.h"

namespace {

namespace fs = std::filesystem;

const std::string kBinary = std::string(CORVALIN_BINARY_DIR) + "/corvalin";

// A code of -1 means that the program gave no exit code: it was not started, or a signal ended it.
struct Outcome {
  std::string out, err;
  int code = -1;
};

// Reads to the end of the stream and closes it. The end comes only when no process holds the
// writing side open, which is why runProgram closes its own copies first; otherwise this read
// would wait for good.
std::string drain(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fd);
  return text;
}

// Runs the program with standard input from /dev/null and both output streams kept;
// `fileSizeLimit` bytes, when given, is the most any file it writes may hold (ulimit -f).
// A run that waits for good is ended after a while, and shows as code -1.
Outcome runProgram(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    if (fileSizeLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    ::alarm(30);
    std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome o;
  o.out = drain(out[0]);  // the outputs are a few lines, far below a pipe's buffer
  o.err = drain(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

enum class Stream { Out, Err };

// One command line and what it must give: the exit code, and the one stream that may carry text.
// The other stream has to stay empty.
struct OptionCase {
  std::vector<std::string> args;
  Stream stream;
  int code;
  std::string says;  // a part of what the stream shows
};

// Starting the full-screen program with output into a pipe is refused with this line,
// which tells a run apart from an option that printed something.
const std::string kRan = "standard output is not a terminal";

TEST(Options, EachOptionItsStreamAndExitCode) {
  const std::string folder = fs::temp_directory_path().string();
  const std::vector<OptionCase> cases = {
      {{"-h"}, Stream::Out, 0, "Usage: corvalin [--dir DIR] [/B]"},
      {{"--help"}, Stream::Out, 0, "Usage: corvalin [--dir DIR] [/B]"},
      {{"-V"}, Stream::Out, 0, "corvalin " CORVALIN_VERSION "\n"},
      {{"--version"}, Stream::Out, 0, "corvalin " CORVALIN_VERSION "\n"},
      {{"/B", "--help"}, Stream::Out, 0, "Usage:"},
      {{"--help", "--bogus"}, Stream::Out, 0, "Usage:"},
      {{"--bogus"}, Stream::Err, 2, "corvalin: unknown option '--bogus'\nUsage: corvalin"},
      {{"--bogus", "--help"}, Stream::Err, 2, "unknown option '--bogus'"},
      {{"-x"}, Stream::Err, 2, "unknown option '-x'"},
      {{"-"}, Stream::Err, 2, "unknown option '-'"},
      {{"-help"}, Stream::Err, 2, "unknown option '-help'"},
      {{"--dir"}, Stream::Err, 2, "option '--dir' needs a folder"},
      {{"--dir", "/no/such/folder"}, Stream::Err, 1,
       "corvalin: cannot use folder '/no/such/folder': No such file or directory\n"},
      {{"--dir=/no/such/folder"}, Stream::Err, 1, "cannot use folder '/no/such/folder'"},
      {{"--dir", ""}, Stream::Err, 1, "cannot use folder ''"},
      {{"--dir", kBinary}, Stream::Err, 1, "corvalin: '" + kBinary + "' is not a folder\n"},
      {{"--dir", folder}, Stream::Err, 2, kRan},
      {{"--dir=" + folder, "/b"}, Stream::Err, 2, kRan},
      {{}, Stream::Err, 2, kRan},
      {{"/B"}, Stream::Err, 2, kRan},
      {{"--", "--help"}, Stream::Err, 2, kRan},
      {{"--export"}, Stream::Err, 2, "option '--export' needs a value"},
      {{"--export", "xml"}, Stream::Err, 2, "option '--export' takes vcard or csv, not 'xml'"},
      {{"--export=csv", "--find", "x"}, Stream::Err, 2, "only one of --export, --import, --find and --sync"},
      {{"--sync"}, Stream::Err, 2, "option '--sync' needs a value"},
      {{"--force"}, Stream::Err, 2, "option '--force' goes with --sync"},
      {{"--sync", "/no/such/folder"}, Stream::Err, 2, "nothing synced: cannot use folder /no/such/folder"},
      {{"--dir", "/no/such/folder", "--sync", "x"}, Stream::Err, 2, "cannot use folder"},
      {{"--find"}, Stream::Err, 2, "option '--find' needs a value"},
      {{"--dir", "/no/such/folder", "--find", "x"}, Stream::Err, 2, "cannot use folder"},
      {{"--dir", "/no/such/folder", "--export", "csv"}, Stream::Err, 1, "cannot use folder"},
      {{"--dir", folder, "--import", "/no/such/file.vcf"}, Stream::Err, 1,
       "corvalin: cannot read /no/such/file.vcf: No such file or directory\n"},
      // Names holding escape codes are shown escaped, not sent to the terminal.
      {{"--dir", "/no/\x1b[2J\x07"}, Stream::Err, 1, "cannot use folder '/no/\\x1b[2J\\x07'"},
      {{"--dir=/no/\x9b" "0m"}, Stream::Err, 1, "cannot use folder '/no/\\x9b0m'"},
      {{"--dir", folder, "--import", "/no/\x1b]0;x\x07.vcf"}, Stream::Err, 1,
       "cannot read /no/\\x1b]0;x\\x07.vcf: No such file"},
      {{"--\x1b[31m"}, Stream::Err, 2, "unknown option '--\\x1b[31m'"},
      {{"--export", "\xc2\x9b" "2J"}, Stream::Err, 2, "not '\\xc2\\x9b2J'"},
  };
  for (const OptionCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    const Outcome o = runProgram(c.args);
    const std::string& wanted = c.stream == Stream::Out ? o.out : o.err;
    const std::string& other = c.stream == Stream::Out ? o.err : o.out;
    EXPECT_EQ(o.code, c.code) << "corvalin" << shown;
    EXPECT_NE(wanted.find(c.says), std::string::npos) << "corvalin" << shown << " printed:\n" << wanted;
    EXPECT_EQ(other, "") << "corvalin" << shown << " wrote on the other stream";
    EXPECT_EQ(wanted.find_first_of("\x1b\x07\x9b"), std::string::npos) << "corvalin" << shown;
  }
}

TEST(Options, HelpTellsHowToLeaveWhereDataLivesAndEveryVariable) {
  const std::string help = runProgram({"--help"}).out;
  for (const char* part :
       {"\"Exit This Program\"", "corv.dir", "corv.cfg", "corv.log", "corv.KSL", "configur.Frm",
        CORVALIN_DATA_DIR, "CORVALIN_LPT1", "CORVALIN_LPT2", "CORVALIN_LPT3", "CORVALIN_COM1",
        "CORVALIN_COM2", "CORVALIN_LOCK_DIR", "CORVALIN_DATA_DIR", "CORVALIN_SOUND", "NO_COLOR",
        "corvalin(1)"})
    EXPECT_NE(help.find(part), std::string::npos) << part << " is missing from:\n" << help;
  // Fits a terminal of the program's own width.
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

// The exchange options through the built program: a file named from where the command
// is given, whatever --dir names, and --find's exit status.
TEST(Options, ImportNamesItsFileFromTheCurrentFolderAndFindTellsByExitStatus) {
  const fs::path old = fs::current_path();
  char tmpl[] = "/tmp/corvalin-options-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path here = tmpl;
  fs::create_directory(here / "data");
  { std::ofstream(here / "in.vcf") << "BEGIN:VCARD\nFN:Ann Lee\nTEL:212 555 0199\nEND:VCARD\n"; }
  fs::current_path(here);
  const Outcome imported = runProgram({"--dir", "data", "--import", "in.vcf"});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "1 contact added, 0 updated, 0 unchanged, 0 fields cut, 0 characters "
            "transliterated, 0 entries skipped\n");
  EXPECT_EQ(fs::file_size(here / "data" / "corv.dir"), 551u);
  EXPECT_EQ(runProgram({"--dir=data", "--find", "555-0199"}).code, 0);
  EXPECT_EQ(runProgram({"--dir=data", "--find", "nobody"}).code, 1);
  const Outcome exported = runProgram({"--dir=data", "--export=csv"});
  EXPECT_NE(exported.out.find("\r\nAnn Lee,,,,,,(212) 555-0199,"), std::string::npos) << exported.out;
  fs::current_path(old);
  fs::remove_all(here);
}

// Option values are not the application's arguments: a folder name holding "/b" leaves
// the colours alone, while "/b" given beside the options still counts.
TEST(Options, OnlyPlainArgumentsReachTheMonochromeSwitch) {
  struct Case {
    std::vector<std::string> args;
    bool mono;
  } cases[] = {
      {{"--dir", "/home/bob"}, false},
      {{"--dir=/home/bob"}, false},
      {{"--dir", "/home/bob", "x/b"}, true},
      {{"/B", "--dir", "/tmp"}, true},
      {{"--", "-/b"}, true},
  };
  for (const Case& c : cases) {
    // Stands in for argv[0]. `owned` has to be complete before any pointer into it is taken below,
    // since a later insertion could move the strings.
    std::vector<std::string> owned{"corvalin"};
    owned.insert(owned.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    const corvalin::CommandLine line = corvalin::parseCommandLine(int(argv.size()), argv.data());
    ASSERT_EQ(line.action, corvalin::CommandAction::Run);
    ASSERT_EQ(line.programArgs.back(), nullptr);
    // The closing null is not an argument, so it is left out of the count, as in main's argc.
    const int argc = int(line.programArgs.size()) - 1;
    // `line` is const and would give only pointers that cannot be reassigned; the copy gives a
    // plain char** to pass on.
    std::vector<char*> programArgs = line.programArgs;
    EXPECT_EQ(corvalin::monochromeSwitch(argc, programArgs.data()), c.mono) << owned[1];
  }
}

// A folder of the test's own, made the current one, with a file of vCards beside it.
class InDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char tmpl[] = "/tmp/corvalin-options-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    here_ = tmpl;
    fs::create_directory(here_ / "data");
    fs::current_path(here_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(here_);
  }
  static std::string cards(int first, int count) {
    std::string text;
    for (int n = first; n < first + count; ++n)
      text += "BEGIN:VCARD\nFN:Person " + std::to_string(n) + "\nEND:VCARD\n";
    return text;
  }
  static std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path here_;

 private:
  fs::path old_;
};

// An import can be undone, byte for byte, and the undo undone; with no backup there is
// nothing to undo, and the exit status says so.
TEST_F(InDataFolder, UndoPutsBackTheDirectoryBeforeTheImportAndAgainRedoesIt) {
  const Outcome none = runProgram({"--dir", "data", "--undo"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "corvalin: nothing restored: there is no corv.bak: no deletion or import to undo\n");
  EXPECT_EQ(none.out, "");
  std::ofstream("first.vcf") << cards(1, 2);
  std::ofstream("second.vcf") << cards(3, 3);
  ASSERT_EQ(runProgram({"--dir", "data", "--import", "first.vcf"}).code, 0);
  const std::string before = fileText("data/corv.dir");
  ASSERT_EQ(runProgram({"--dir", "data", "--import", "second.vcf"}).code, 0);
  const std::string after = fileText("data/corv.dir");
  ASSERT_EQ(after.size(), 5 * 551u);

  const Outcome undone = runProgram({"--dir", "data", "--undo"});
  EXPECT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(fileText("data/corv.dir"), before);
  EXPECT_TRUE(undone.out.starts_with("Restored corv.dir as it was before the import of ")) << undone.out;
  EXPECT_TRUE(undone.out.ends_with(": 2 contacts. The 5 contacts it held are kept in corv.bak: "
                                   "--undo again puts them back.\n"))
      << undone.out;
  const Outcome redone = runProgram({"--dir=data", "--undo"});
  EXPECT_EQ(redone.code, 0) << redone.err;
  EXPECT_EQ(fileText("data/corv.dir"), after);
  EXPECT_TRUE(redone.out.starts_with("Restored corv.dir as it was after the import of ")) << redone.out;
  EXPECT_EQ(runProgram({"--undo", "--find", "x"}).code, 2) << "--undo goes alone";
}

// A write past the file-size limit is refused as a full disk is: the import adds nothing,
// says why, and the directory is as it was.
TEST_F(InDataFolder, AnImportPastTheFileSizeLimitAddsNothingAndSaysSo) {
  std::ofstream("few.vcf") << cards(1, 3);
  std::ofstream("many.vcf") << cards(4, 10);
  ASSERT_EQ(runProgram({"--dir", "data", "--import", "few.vcf"}).code, 0);
  const std::string before = fileText("data/corv.dir");
  const std::string backup = fileText("data/corv.bak");
  const Outcome o = runProgram({"--dir", "data", "--import", "many.vcf"}, 4096);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "corvalin: nothing added: cannot write corv.dir: the file-size limit is reached\n");
  EXPECT_EQ(fileText("data/corv.dir"), before);
  EXPECT_EQ(fileText("data/corv.bak"), backup) << "the backup of the import that was done";
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator("data")) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"corv.dir", "corv.bak", "corv.und", "corv.lck", "corv.uid",
                                          "corv.ubk"}));
}

// A pipe where corv.dir should be is refused at once, naming it, by every command.
TEST_F(InDataFolder, APipeForCorvDirHangsNoCommand) {
  ASSERT_EQ(::mkfifo("data/corv.dir", 0600), 0);
  std::ofstream("one.vcf") << cards(1, 1);
  const std::string refused = "corvalin: corv.dir is a named pipe, not a file\n";
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"--find", "x"}, 2},
      {{"--export", "vcard"}, 1},
      {{"--import", "one.vcf"}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--dir", "data"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = runProgram(args);
    EXPECT_EQ(o.code, c.code) << c.args[0];
    EXPECT_EQ(o.err, refused) << c.args[0];
  }
}

}  // namespace
