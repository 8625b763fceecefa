#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "contacts/folderlock.h"
#include "app/screens.h"
#include "app_fixture.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

using FolderLockTest = AppTest;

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
    // Start-up meets it before the title screen and ends in order.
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
  corvalin::FolderLock again;  // the holder is gone
  EXPECT_TRUE(corvalin::claimDataFolder(again, problem)) << problem;
}

}  // namespace
