#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "contacts/folderlock.h"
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

}  // namespace
