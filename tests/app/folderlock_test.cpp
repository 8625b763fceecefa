#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "contacts/folderlock.h"
#include "contacts/settings.h"
#include "platform/vpc_disk.h"
#include "app/screens.h"
#include "app_fixture.h"
#include "../support/no_override.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

using FolderLockTest = AppTest;

// Start-up meets a refused claim before the title screen and ends in order with it.
void expectStartUpRefused(const std::string& problem) {
  char name[] = "corvalin";
  char* argv[] = {name, nullptr};
  try {
    corvalin::runCorvalin(1, argv);
    ADD_FAILURE() << "a second copy ran";
  } catch (const headless::FatalExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.what(), problem);
  }
  EXPECT_EQ(headless::screenDump().find("Press Any Key"), std::string::npos);
}

TEST_F(FolderLockTest, OneHolderAtATimeAndTheSecondIsToldWhich) {
  { std::ofstream left(corvalin::kDeleteScratchFile); left << "a killed deletion's records"; }
  std::string problem;
  {
    corvalin::FolderLock first;
    ASSERT_TRUE(corvalin::claimDataFolder(first, problem)) << problem;
    EXPECT_FALSE(fs::exists(corvalin::kDeleteScratchFile));

    corvalin::FolderLock second;
    EXPECT_FALSE(corvalin::claimDataFolder(second, problem));
    EXPECT_EQ(problem, "the data folder " + fs::current_path().string() +
                           " is in use by another copy of the program (process " +
                           std::to_string(::getpid()) + ")");
    expectStartUpRefused(problem);
  }
  corvalin::FolderLock again;  // the holder is gone
  EXPECT_TRUE(corvalin::claimDataFolder(again, problem)) << problem;
}

// Where no lock file can be made or written, the lock on the folder itself still keeps
// a second writer out, and the kernel's list of locks names the first.
struct LockCase {
  const char* what;
  std::function<void()> arrange;  // in the case's own folder, with the test's full rights
  bool lockable;
};

std::ostream& operator<<(std::ostream& out, const LockCase& c) { return out << c.what; }

TEST_F(FolderLockTest, OneWriterWhetherOrNotALockFileCanBeMade) {
  const LockCase cases[] = {
      {"a read-only folder with a writable corv.dir",
       [] {
         writeDirectory({contact("Ann")});
         ::chmod(".", 0500);
       },
       true},
      {"a read-only corv.lck naming a process long gone",
       [] {
         { std::ofstream(corvalin::kFolderLockFile) << "1\n"; }
         ::chmod(corvalin::kFolderLockFile, 0400);
       },
       true},
      {"a folder where corv.lck should be", [] { fs::create_directory(corvalin::kFolderLockFile); },
       true},
      {"a folder that can be neither read nor written", [] { ::chmod(".", 0100); }, false},
  };
  int n = 0;
  for (const LockCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    // A name that would clear the screen reaches the message escaped.
    const std::string name = std::to_string(++n) + "\x1b[2J";
    const fs::path folder = dir_ / name;
    const std::string shown = dir_.string() + "/" + std::to_string(n) + "\\x1b[2J";
    fs::create_directory(folder);
    fs::current_path(folder);
    c.arrange();
    {
      const test_support::WithoutFileOverride asAUser;
      std::string problem;
      corvalin::FolderLock first;
      const bool claimed = corvalin::claimDataFolder(first, problem);
      if (c.lockable) {
        ASSERT_TRUE(claimed) << problem;
        corvalin::FolderLock second;
        EXPECT_FALSE(corvalin::claimDataFolder(second, problem));
        EXPECT_EQ(problem, "the data folder " + shown +
                               " is in use by another copy of the program (process " +
                               std::to_string(::getpid()) + ")");
      } else {
        EXPECT_FALSE(claimed);
        EXPECT_EQ(problem, "cannot lock the data folder " + shown +
                               ": permission denied, and cannot open corv.lck: permission denied");
      }
      expectStartUpRefused(problem);
    }
    ::chmod(".", 0700);
  }
  EXPECT_EQ(fileText(dir_ / "2\x1b[2J" / corvalin::kFolderLockFile), "1\n");
  EXPECT_FALSE(fs::exists(dir_ / "1\x1b[2J" / corvalin::kFolderLockFile));
}

// A store killed between its scratch file and the rename leaves the scratch file behind;
// the next start clears the data folder of every such file, and of nothing else.
TEST_F(FolderLockTest, StartUpClearsTheScratchFilesOfKilledChanges) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    vpc::diskFaults().beforeChange = [](const char* call) {
      if (std::strcmp(call, "rename") == 0) ::_exit(86);  // killed just before the rename
    };
    std::string why;
    corvalin::storeConfig(corvalin::blankConfig(), why);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 86) << status;
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(".")) left.insert(entry.path().filename());
  ASSERT_EQ(left.size(), 1u) << "the settings' scratch file";
  const std::string settingsScratch = *left.begin();
  EXPECT_TRUE(settingsScratch.starts_with(".corvalin-")) << settingsScratch;

  for (const char* name : {".corvalin-backup", corvalin::kDeleteScratchFile, ".corvalin-memo-1",
                           ".corvalin-abc12", "corvalin-abc123", "corv.bak"})
    std::ofstream(name) << "x";
  fs::create_directory(".corvalin-Dir123");
  corvalin::FolderLock held;
  std::string problem;
  ASSERT_TRUE(corvalin::claimDataFolder(held, problem)) << problem;
  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(".")) kept.insert(entry.path().filename());
  // Only the names the program makes up for its scratch files, and only files.
  EXPECT_EQ(kept, (std::set<std::string>{".corvalin-memo-1", ".corvalin-abc12", "corvalin-abc123",
                                          "corv.bak", ".corvalin-Dir123", corvalin::kFolderLockFile}));
}

}  // namespace
