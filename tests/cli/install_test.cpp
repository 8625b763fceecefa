// make install's rules into a scratch DESTDIR: the tree they make, the installed program
// run from another folder on its data, and make uninstall leaving no file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../support/run.h"
#include "contacts/records.h"

namespace {

namespace fs = std::filesystem;
using test_support::runArgs;
using test_support::waitFor;

// Installs the built program once per test into a scratch DESTDIR and checks the result from
// outside. SetUp runs the install rules, each test then looks at the tree under `installed`, and
// TearDown ends the terminal session before deleting the scratch folder. One test compares the
// tree with the build folder and uninstalls it; the other drives the installed program through
// tmux, sending a key only after the expected screen has appeared.
const fs::path kBuild = CORVALIN_BINARY_DIR;
const std::string kDataDir = CORVALIN_DATA_DIR;
// The data folder less its fixed tail gives the prefix: /usr/local/share/corvalin becomes
// /usr/local. The last match is taken, so a prefix that itself holds that text still works.
const std::string kPrefix = kDataDir.substr(0, kDataDir.rfind("/share/corvalin"));

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files below `root`, as paths relative to it.
std::set<std::string> filesBelow(const fs::path& root) {
  std::set<std::string> files;
  // The iterator throws when `root` does not exist, so callers make sure of the folder first.
  // Empty directories leave no trace in the result.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

class Install : public ::testing::Test {
 protected:
  // The process id keeps simultaneous runs apart, both in the scratch folder and in the tmux
  // socket name. The members below are built from this one, so their order matters.
  std::string tag = "corvalin-install-" + std::to_string(::getpid());
  fs::path scratch = fs::temp_directory_path() / tag;
  fs::path destdir = scratch / "dest";
  // Joined as strings because kPrefix is absolute: the path operator / would drop destdir and
  // point at the real prefix.
  fs::path installed = destdir.string() + kPrefix;

  void SetUp() override {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // DESTDIR is set through env for this one command, leaving the test's own environment alone.
    // The output is not looked at here; each test first asserts that what it needs exists.
    runArgs({"env", "DESTDIR=" + destdir.string(), "cmake", "--install", kBuild.string()});
  }
  void TearDown() override {
    runArgs({"tmux", "-L", tag, "kill-server"});
    fs::remove_all(scratch);
  }
  std::string tmux(std::vector<std::string> args) {
    // A socket of its own and an empty configuration keep the user's tmux sessions and settings
    // out of the test.
    args.insert(args.begin(), {"tmux", "-L", tag, "-f", "/dev/null"});
    return runArgs(args);
  }
  bool shows(const std::string& text) {
    return waitFor([&] {
      return tmux({"capture-pane", "-p", "-t", "main"}).find(text) != std::string::npos;
    });
  }
};

TEST_F(Install, TreeUnderDestdirAndUninstallRemovesIt) {
  std::set<std::string> wanted{"bin/corvalin", "share/man/man1/corvalin.1",
                               "share/doc/corvalin/README.md", "share/doc/corvalin/LICENSE"};
  std::vector<fs::path> forms;
  // The expected forms come from the build folder, so a form added there is expected in the
  // install without a change here.
  for (const auto& entry : fs::directory_iterator(kBuild)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".KSL" || ext == ".Frm") forms.push_back(entry.path());
  }
  for (const fs::path& form : forms) wanted.insert("share/corvalin/" + form.filename().string());
  ASSERT_TRUE(fs::exists(installed)) << "nothing was installed under " << destdir;
  // Compared as whole sets, so a file too many fails as well as a missing one.
  EXPECT_EQ(filesBelow(installed), wanted);
  for (const fs::path& form : forms)
    EXPECT_EQ(fileText(installed / "share/corvalin" / form.filename()), fileText(form)) << form;
  EXPECT_EQ(fs::status(installed / "bin/corvalin").permissions() & fs::perms::others_exec,
            fs::perms::others_exec);

  // Uninstall has to get the same DESTDIR and prefix as the install, or it would look for the
  // files elsewhere.
  runArgs({"make", "-s", "-C", std::string(TEST_SOURCE_DIR) + "/..", "uninstall",
           "DESTDIR=" + destdir.string(), "PREFIX=" + kPrefix});
  EXPECT_EQ(filesBelow(destdir), std::set<std::string>{});
}

// Started from an unrelated folder on a data folder given with --dir, the installed
// program shows that folder's contacts.
TEST_F(Install, InstalledProgramRunsFromAnotherFolderOnItsData) {
  if (runArgs({"tmux", "-V"}) == "\x7f") GTEST_SKIP() << "tmux is not installed";
  const fs::path program = installed / "bin/corvalin";
  ASSERT_TRUE(fs::exists(program));
  const fs::path data = scratch / "data", elsewhere = scratch / "elsewhere";
  fs::create_directories(data);
  fs::create_directories(elsewhere);
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Grace Hopper");
  corvalin::setField(r.phone, "5550001111");
  corvalin::setField(r.ld, "N");
  // The file is the record's raw bytes. The unnamed stream closes at the end of this statement, so
  // the data is on disk before the program starts.
  std::ofstream(data / "corv.dir", std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);

  // The status is echoed after a semicolon, so a failing exit shows too, and the sleep keeps the
  // pane open long enough to be read.
  const std::string command = "cd " + elsewhere.string() + " && env TERM=xterm-256color " +
                              "CORVALIN_SOUND=off " + program.string() + " --dir " +
                              data.string() + "; echo exit=$?; sleep 60";
  tmux({"new-session", "-d", "-s", "main", "-x", "80", "-y", "25", command});
  ASSERT_TRUE(shows("Press Any Key"));
  tmux({"send-keys", "-t", "main", "x"});
  ASSERT_TRUE(shows("Corvalin Main Menu"));
  tmux({"send-keys", "-t", "main", "Enter"});  // View Records
  EXPECT_TRUE(shows("Grace Hopper"));
  tmux({"send-keys", "-t", "main", "F10"});
  ASSERT_TRUE(shows("Corvalin Main Menu"));
  // Five steps down lead from View Records to Exit, so an entry added between them changes the
  // count.
  tmux({"send-keys", "-t", "main", "Down", "Down", "Down", "Down", "Down", "Enter"});  // Exit
  EXPECT_TRUE(shows("exit=0"));
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "the program wrote into the folder it was started in";
}

}  // namespace
