// A folder, a device or a named pipe where one of the program's own files should be:
// refused without waiting, in words that say what stands there (the screens that list or
// store contacts end with them, as start-up does for the settings).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "app/screens.h"
#include "app_fixture.h"
#include "contacts/calllog.h"
#include "contacts/settings.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

struct Planted {
  const char* kind;  // as the message names it
  std::function<void(const char* name)> plant;
};

std::ostream& operator<<(std::ostream& out, const Planted& p) { return out << p.kind; }

const Planted kPlanted[] = {
    {"a folder", [](const char* name) { fs::create_directory(name); }},
    {"a device", [](const char* name) { fs::create_symlink("/dev/null", name); }},
    {"a named pipe", [](const char* name) { ::mkfifo(name, 0600); }},
};

using DataFiles = AppTest;

// Each is tried in a folder of its own, since an open pipe would hold the next case up.
TEST_F(DataFiles, AFolderDeviceOrPipeIsNamedForWhatItIs) {
  int n = 0;
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(testing::PrintToString(p));
    const std::string is = std::string(" is ") + p.kind + ", not a file";
    const auto freshFolder = [&] {
      fs::create_directory(dir_ / std::to_string(++n));
      fs::current_path(dir_ / std::to_string(n));
    };
    const auto expectFatal = [](const std::function<void()>& run, const std::string& message) {
      try {
        run();
        ADD_FAILURE() << "went on";
      } catch (const headless::FatalExit& e) {
        EXPECT_EQ(e.what(), message);
        EXPECT_EQ(e.code, 1);
      }
    };
    freshFolder();
    p.plant(corvalin::kConfigFile);
    expectFatal([] { corvalin::readConfig(); },
                std::string("cannot read the settings: ") + corvalin::kConfigFile + is);

    freshFolder();
    p.plant(corvalin::kCallLogFile);
    std::string why;
    EXPECT_FALSE(corvalin::appendCallLogEntry(contact("Ann"), why));
    EXPECT_EQ(why, corvalin::kCallLogFile + is);
    EXPECT_TRUE(headless::tunes().empty());
    headless::attachPrinter(1);
    expectFatal([] { corvalin::printCallLog(); }, corvalin::kCallLogFile + is);
    EXPECT_EQ(headless::printed(1), "");

    freshFolder();
    p.plant(corvalin::kDirectoryFile);
    for (void (*screen)() : {corvalin::viewRecords, corvalin::deleteRecords, corvalin::addUpdateRecords})
      expectFatal(screen, corvalin::kDirectoryFile + is);
  }
}

}  // namespace
