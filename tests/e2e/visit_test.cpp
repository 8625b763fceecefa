// A whole visit on a real terminal: tmux runs the built program on a prepared directory,
// a pseudo-terminal stands in for the modem on COM1 and LPT1 prints into a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/run.h"
#include "contacts/calllog.h"
#include "contacts/records.h"

namespace {

namespace fs = std::filesystem;
using test_support::runArgs;
using test_support::waitFor;

const std::string kBinary = std::string(CORVALIN_BINARY_DIR) + "/corvalin";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class Visit : public ::testing::Test {
 protected:
  std::string tag = "corvalin-visit-" + std::to_string(::getpid());
  fs::path dir = fs::temp_directory_path() / tag;
  int modem = -1, modemSlave = -1;
  std::string modemBytes;

  std::string tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", tag, "-f", "/dev/null"});
    return runArgs(args);
  }
  std::string screen() { return tmux({"capture-pane", "-p", "-t", "main"}); }
  bool shows(const std::string& text) {
    return waitFor([&] { return screen().find(text) != std::string::npos; });
  }
  void keys(std::vector<std::string> names) {
    names.insert(names.begin(), {"send-keys", "-t", "main"});
    tmux(names);
  }
  // A left click as the terminal reports it (1-based column and row), held as long as a
  // person holds it: the program reads the button's state, not its presses.
  void click(int col, int row) {
    const std::string at = std::to_string(col) + ";" + std::to_string(row);
    tmux({"send-keys", "-t", "main", "-l", "\x1b[<0;" + at + "M"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    tmux({"send-keys", "-t", "main", "-l", "\x1b[<0;" + at + "m"});
  }
  // Collects what the program sent to the modem so far.
  const std::string& modemOutput() {
    char buf[512];
    pollfd p{modem, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(modem, buf, sizeof buf);
      if (n <= 0) break;
      modemBytes.append(buf, size_t(n));
    }
    return modemBytes;
  }

  void prepareDirectory() {
    corvalin::ContactRecord r = corvalin::blankContact();
    corvalin::setField(r.name, "Ada Lovelace");
    corvalin::setField(r.company, "Engines Ltd");
    corvalin::setField(r.phone, "5551234567");
    corvalin::setField(r.ld, "N");
    std::ofstream(dir / "corv.dir", std::ios::binary)
        .write(reinterpret_cast<const char*>(&r), sizeof r);
    corvalin::ConfigRecord c = corvalin::blankConfig();
    corvalin::setField(c.modemPort, "1");
    corvalin::setField(c.dialingMode, "T");
    corvalin::setField(c.dialWait, "  1");
    corvalin::setField(c.modemSetup, "ATZ");
    corvalin::setField(c.memoHeading, "N");
    corvalin::setField(c.rightMargin, "40");
    std::ofstream(dir / "corv.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(&c), sizeof c);
  }

  void SetUp() override {
    if (runArgs({"tmux", "-V"}) == "\x7f") GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(kBinary)) GTEST_SKIP() << kBinary << " is not built";
    fs::remove_all(dir);
    fs::create_directories(dir);
    prepareDirectory();
    ASSERT_EQ(::openpty(&modem, &modemSlave, nullptr, nullptr, nullptr), 0);
    const std::string env = "CORVALIN_COM1=" + std::string(::ptsname(modem)) +
                            " CORVALIN_LOCK_DIR=" + dir.string() +
                            " CORVALIN_LPT1=" + (dir / "printer.out").string() +
                            " CORVALIN_SOUND=off TERM=xterm-256color";
    // The terminal settings before and after the run show that it was restored.
    const std::string command = "cd " + dir.string() + " && stty -g > stty.before && env " + env +
                                " " + kBinary + "; echo $? > exit.code; stty -g > stty.tmp; mv stty.tmp stty.after; sleep 60";
    tmux({"new-session", "-d", "-s", "main", "-x", "80", "-y", "25", command});
  }
  void TearDown() override {
    tmux({"kill-server"});
    if (modem >= 0) ::close(modem);
    if (modemSlave >= 0) ::close(modemSlave);
    fs::remove_all(dir);
  }
};

TEST_F(Visit, ViewDialLogPrintAndLeave) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  keys({"x"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Enter"});  // View Records
  ASSERT_TRUE(shows("Ada Lovelace")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(shows("Corvalin Record Viewing")) << screen();
  EXPECT_TRUE(shows("(555) 123-4567"));
  keys({"F2"});
  // The setup line, then the local number: the last 11 characters of the stored Phone.
  EXPECT_TRUE(waitFor([&] {
    return modemOutput().find("ATDT1234567    \r\n") != std::string::npos;
  })) << modemOutput();
  EXPECT_EQ(modemOutput().find("ATZ\r\n"), 0u) << modemOutput();
  ASSERT_TRUE(shows("F3-Log Call")) << screen();
  keys({"F3"});
  EXPECT_TRUE(waitFor([&] { return count(fileText(dir / "corv.log"), "\r\n") == 3; }));
  EXPECT_NE(fileText(dir / "corv.log").find("Ada Lovelace"), std::string::npos);
  keys({"F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Down", "Enter"});  // Print Call Log
  EXPECT_TRUE(waitFor([&] {
    const std::string printed = fileText(dir / "printer.out");
    return printed.find("Corvalin Call Log As Of") != std::string::npos &&
           printed.find("Ada Lovelace") != std::string::npos;
  })) << fileText(dir / "printer.out");
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Down", "Down", "Enter"});  // Exit This Program
  // The shell creates stty.after before stty writes it: wait for its line.
  ASSERT_TRUE(waitFor([&] { return !fileText(dir / "stty.after").empty(); })) << screen();
  EXPECT_EQ(fileText(dir / "exit.code"), "0\n");
  EXPECT_EQ(fileText(dir / "stty.after"), fileText(dir / "stty.before"));
  EXPECT_EQ(tmux({"display-message", "-p", "-t", "main", "#{alternate_on}#{cursor_flag}"}), "01\n");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_NE(entry.path().filename().string().rfind("LCK..", 0), 0u) << "lock left behind";
}

// After the call is logged, a memo is written in the editor, word-wrapped at the
// configured margin, and saved under the name typed.
TEST_F(Visit, LogCallWriteMemoAndSaveIt) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  keys({"x"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(shows("Ada Lovelace")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(shows("Corvalin Record Viewing")) << screen();
  keys({"F2"});
  ASSERT_TRUE(shows("F3-Log Call")) << screen();
  keys({"F3"});
  EXPECT_TRUE(waitFor([&] { return count(fileText(dir / "corv.log"), "\r\n") == 3; }));
  keys({"F4"});
  ASSERT_TRUE(shows("Corvalin Editor")) << screen();
  // A person types slower than a paste: a few keys at a time, each seen on the screen.
  for (const std::string text : {"Asked about ", "the engine ", "plans; she will", " call back on ",
                                 "Friday with ", "the notes."}) {
    keys({"-l", text});
    const size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
    ASSERT_TRUE(shows(text.substr(from, to - from + 1))) << screen();
  }
  keys({"Escape"});
  ASSERT_TRUE(shows("Memo Exit")) << screen();
  keys({"Enter"});  // Save
  ASSERT_TRUE(shows("Enter PATH/FILENAME to save to:")) << screen();
  keys({"-l", "call.txt"});
  keys({"Enter"});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "call.txt"); })) << screen();
  EXPECT_EQ(fileText(dir / "call.txt"),
            "Asked about the engine plans; she will\r\ncall back on Friday with the notes.\r\n");
  keys({"Escape"});
  ASSERT_TRUE(shows("Memo Exit")) << screen();
  keys({"Down", "Down", "Down", "Enter"});  // Exit
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "stty.after"); })) << screen();
  EXPECT_EQ(fileText(dir / "exit.code"), "0\n");
}

// A key the program answers with a change drawn only after another poll (the deletion
// window toggles its mark, reads the mouse, then redraws) must still show at once.
TEST_F(Visit, DeletionMarkShowsWithoutAnotherKey) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  keys({"x"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Enter"});  // Delete Records
  ASSERT_TRUE(shows("Corvalin Deletion Window")) << screen();
  ASSERT_TRUE(shows("Ada Lovelace")) << screen();
  keys({"Space"});
  EXPECT_TRUE(shows("\u221AAda Lovelace")) << screen();
  keys({"F10"});
  EXPECT_TRUE(shows("Corvalin Main Menu")) << screen();
}

// The two forms, found beside the program (the visit runs in another folder): each shows
// its screen, and leaves with F10 or with a click on the F10 place of its key bar.
TEST_F(Visit, FormScreensShowAndGoBack) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  keys({"x"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Enter"});  // Add/Update Records
  ASSERT_TRUE(shows("Corvalin Add/Update Records")) << screen();
  EXPECT_TRUE(shows("F2-Store The Record"));
  keys({"F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Enter"});  // Configuration
  ASSERT_TRUE(shows("Long-distance prefix:")) << screen();
  // A press made while the screen still opens does not count, as for a person.
  ASSERT_TRUE(shows("F2-Store The Configuration")) << screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  click(66, 24);  // F10-Main Menu
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Enter"});
  ASSERT_TRUE(shows("F3-Update a Record")) << screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  click(70, 24);
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Down", "Down", "Enter"});  // Exit This Program
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "stty.after"); })) << screen();
  EXPECT_EQ(fileText(dir / "exit.code"), "0\n");
}

// A contact typed on the record form and stored with F2 is in the list at once, and
// its number goes to the modem.
TEST_F(Visit, AddAContactFindItAndDialIt) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  keys({"x"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Enter"});  // Add/Update Records
  ASSERT_TRUE(shows("F2-Store The Record")) << screen();
  keys({"-l", "Grace Hopper"});
  ASSERT_TRUE(shows("Grace Hopper")) << screen();
  keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});  // to Phone
  keys({"-l", "2125550000"});
  ASSERT_TRUE(shows("(212) 555-0000")) << screen();
  keys({"-l", "y"});  // the full Phone field went on to LD
  ASSERT_TRUE(shows("LD(Y/N):[Y]")) << screen();
  keys({"F2"});
  ASSERT_TRUE(waitFor([&] { return fs::file_size(dir / "corv.dir") == 2 * sizeof(corvalin::ContactRecord); }))
      << screen();
  EXPECT_TRUE(shows("Stored: Grace Hopper. The directory holds 2 contacts.")) << screen();
  const auto formRows = [&] {  // all but row 25, which says what was stored
    const std::string s = screen();
    return s.substr(0, s.find("Stored: "));
  };
  EXPECT_TRUE(waitFor([&] { return formRows().find("Grace Hopper") == std::string::npos; }))
      << "the form is empty again\n" << screen();
  keys({"F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Enter"});  // View Records
  ASSERT_TRUE(shows("Grace Hopper")) << screen();
  keys({"Down", "Enter"});  // after Ada Lovelace
  ASSERT_TRUE(shows("Corvalin Record Viewing")) << screen();
  EXPECT_TRUE(shows("(212) 555-0000")) << screen();
  keys({"F2"});
  EXPECT_TRUE(waitFor([&] {
    return modemOutput().find("ATDT12125550000    \r\n") != std::string::npos;
  })) << modemOutput();
  ASSERT_TRUE(shows("F3-Log Call")) << screen();
  keys({"F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "stty.after"); })) << screen();
  EXPECT_EQ(fileText(dir / "exit.code"), "0\n");
}

// The settings typed on the configuration form and stored with F2 rule the very next
// screen: with the modem port changed to N, the viewing screen logs a call with F3 and
// nothing goes to the modem.
TEST_F(Visit, ChangeThePortToNThenLogACall) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  keys({"x"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Down", "Down", "Down", "Enter"});  // Configuration
  ASSERT_TRUE(shows("Long-distance prefix:")) << screen();
  EXPECT_TRUE(shows("ATZ")) << "the present settings are shown";
  keys({"Tab", "Tab"});
  keys({"-l", "n"});  // Modem port, in capitals
  ASSERT_TRUE(shows("Modem port:            [N]")) << screen();
  keys({"F1"});
  ASSERT_TRUE(shows("T for tone dialing")) << screen();  // the next field's help
  keys({"F2"});
  ASSERT_TRUE(waitFor([&] { return fileText(dir / "corv.cfg").substr(4, 1) == "N"; })) << screen();
  EXPECT_EQ(fileText(dir / "corv.cfg").size(), 55u);
  keys({"F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  keys({"Enter"});  // View Records
  ASSERT_TRUE(shows("Ada Lovelace")) << screen();
  keys({"Enter"});
  ASSERT_TRUE(shows("F3-Log Call")) << screen();
  keys({"F3"});
  EXPECT_TRUE(waitFor([&] { return count(fileText(dir / "corv.log"), "\r\n") == 3; }));
  keys({"F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu")) << screen();
  EXPECT_EQ(modemOutput(), "") << "no modem port: nothing dialled";
  keys({"Down", "Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "stty.after"); })) << screen();
  EXPECT_EQ(fileText(dir / "exit.code"), "0\n");
}

}  // namespace

namespace {

// Two copies in one folder would lose changes: the second ends before its title screen
// with one line naming the first, which runs on undisturbed.
TEST_F(Visit, ASecondCopyInTheSameFolderEndsNamingTheFirst) {
  ASSERT_TRUE(shows("Press Any Key")) << screen();
  pid_t first = 0;
  ASSERT_TRUE(std::ifstream(dir / "corv.lck") >> first);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(first) + "/exe"), fs::path(kBinary));
  tmux({"new-window", "-d", "-t", "main", "-n", "second",
        "cd " + dir.string() + " && TERM=xterm-256color " + kBinary + "; echo rc=$?; sleep 60"});
  const auto second = [&] { return tmux({"capture-pane", "-p", "-J", "-t", "main:second"}); };
  EXPECT_TRUE(waitFor([&] { return second().find("rc=1") != std::string::npos; })) << second();
  EXPECT_NE(second().find("corvalin: the data folder " + dir.string() +
                          " is in use by another copy of the program (process " +
                          std::to_string(first) + ")\nrc=1"),
            std::string::npos)
      << second();
  EXPECT_EQ(second().find("Press Any Key"), std::string::npos);
  keys({"x"});
  EXPECT_TRUE(shows("Corvalin Main Menu")) << screen();
}

}  // namespace

namespace {

// In a folder its user may not write no lock file can be made, yet the folder itself is
// locked: a second copy still ends naming the first, and an import beside it adds
// nothing. Root writes anywhere, so as root the two copies run as the user nobody.
TEST_F(Visit, InAReadOnlyFolderTheSecondCopyAndAnImportAreKeptOut) {
  const fs::path folder = dir / "read-only";
  fs::create_directory(folder);
  const bool root = ::geteuid() == 0;
  for (const char* name : {"corv.dir", "corv.cfg"}) {
    fs::copy_file(dir / name, folder / name);
    if (root) {
      ASSERT_EQ(::chown((folder / name).c_str(), 65534, 65534), 0);
    }
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  std::ofstream(dir / "card.vcf") << "BEGIN:VCARD\nFN:Bob\nEND:VCARD\n";
  const std::string user = std::string(root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                           "env TERM=xterm-256color CORVALIN_SOUND=off ";
  const std::string in = "cd " + folder.string() + " && ";
  tmux({"new-window", "-d", "-t", "main", "-n", "first",
        in + "echo $$ > ../first.pid && exec " + user + kBinary});
  const auto window = [&](const std::string& name) {
    return tmux({"capture-pane", "-p", "-J", "-t", "main:" + name});
  };
  ASSERT_TRUE(waitFor([&] { return window("first").find("Press Any Key") != std::string::npos; }))
      << window("first");
  EXPECT_FALSE(fs::exists(folder / "corv.lck"));
  const std::string first = fileText(dir / "first.pid");
  const std::string held = "the data folder " + folder.string() +
                           " is in use by another copy of the program (process " +
                           first.substr(0, first.find('\n')) + ")";
  tmux({"new-window", "-d", "-t", "main", "-n", "second",
        in + user + kBinary + "; echo rc=$?; sleep 60"});
  // The import as the test's own user: even root, who may write there, is kept out.
  tmux({"new-window", "-d", "-t", "main", "-n", "import",
        in + kBinary + " --import ../card.vcf; echo rc=$?; sleep 60"});
  EXPECT_TRUE(waitFor([&] { return window("second").find("rc=") != std::string::npos; }));
  EXPECT_NE(window("second").find("corvalin: " + held + "\nrc=1"), std::string::npos)
      << window("second");
  EXPECT_TRUE(waitFor([&] { return window("import").find("rc=") != std::string::npos; }));
  EXPECT_NE(window("import").find("corvalin: nothing added: " + held + "\nrc=1"), std::string::npos)
      << window("import");
  EXPECT_EQ(fs::file_size(folder / "corv.dir"), sizeof(corvalin::ContactRecord));
  tmux({"send-keys", "-t", "main:first", "x"});
  EXPECT_TRUE(waitFor([&] { return window("first").find("Corvalin Main Menu") != std::string::npos; }))
      << window("first");
  ::chmod(folder.c_str(), 0755);
}

// Under a file-size limit (prlimit, as ulimit -f) a store that would pass it is refused as
// on a full disk: row 25 says why, the form keeps what was typed, corv.dir is as it was
// and the program goes on.
TEST_F(Visit, AStorePastTheFileSizeLimitIsRefusedAndTheProgramGoesOn) {
  const fs::path folder = dir / "limited";
  fs::create_directory(folder);
  for (const char* name : {"corv.dir", "corv.cfg"}) fs::copy_file(dir / name, folder / name);
  const std::string before = fileText(folder / "corv.dir");
  tmux({"new-window", "-d", "-t", "main", "-n", "limited",
        "cd " + folder.string() + " && prlimit --fsize=1000 env TERM=xterm-256color " +
            "CORVALIN_SOUND=off " + kBinary + "; echo rc=$?; sleep 60"});
  const auto window = [&] { return tmux({"capture-pane", "-p", "-t", "main:limited"}); };
  const auto windowShows = [&](const std::string& text) {
    return waitFor([&] { return window().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(windowShows("Press Any Key")) << window();
  tmux({"send-keys", "-t", "main:limited", "x"});
  ASSERT_TRUE(windowShows("Corvalin Main Menu")) << window();
  tmux({"send-keys", "-t", "main:limited", "Down", "Enter"});  // Add/Update Records
  ASSERT_TRUE(windowShows("F2-Store The Record")) << window();
  tmux({"send-keys", "-t", "main:limited", "-l", "Grace Hopper"});
  ASSERT_TRUE(windowShows("Grace Hopper")) << window();
  tmux({"send-keys", "-t", "main:limited", "F2"});
  EXPECT_TRUE(windowShows("Not stored: the file-size limit is reached. The form keeps what was typed."))
      << window();
  EXPECT_EQ(fileText(folder / "corv.dir"), before);
  EXPECT_NE(window().find("Grace Hopper"), std::string::npos) << "the form keeps the name";
  tmux({"send-keys", "-t", "main:limited", "F10"});
  EXPECT_TRUE(windowShows("Corvalin Main Menu")) << window();
  EXPECT_EQ(window().find("rc="), std::string::npos) << window();
}

}  // namespace
