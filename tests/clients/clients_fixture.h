// The real address books of the tests (khard, abook, python3-vobject, as Debian installs
// them) beside the built program: running each without a shell, in a folder of the test's
// own, with the environment it needs.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "contacts/directory.h"
#include "contacts/records.h"
#include "../support/contacts.h"
#include "../support/run.h"

namespace clientstest {

namespace fs = std::filesystem;

inline const std::string kCorvalin = std::string(CORVALIN_BINARY_DIR) + "/corvalin";
inline const std::string kSamples = std::string(TEST_SOURCE_DIR) + "/exchange/samples/";
// The Debian interpreter, which has python3-vobject, whatever python3 comes first in PATH.
inline const std::string kPython = "/usr/bin/python3";

using test_support::Outcome;

inline std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `args` as runToEnd does, with `env` added and standard input from `input`.
inline Outcome run(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env = {},
                   const std::string& input = "") {
  return test_support::runToEnd(args, env, input);
}

using test_support::contact;

class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvalin-clients-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // corv.dir of the data folder holding `records` (and their new UIDs).
  void writeDirectory(const std::vector<corvalin::ContactRecord>& records) {
    const fs::path old = fs::current_path();
    fs::current_path(dir_ / "data");
    {
      corvalin::Directory directory = corvalin::Directory::open();
      std::string why;
      EXPECT_TRUE(directory.appendAll(records, why)) << why;
    }
    fs::current_path(old);
  }

  // The program on the data folder (or `folder`).
  Outcome corvalin(std::vector<std::string> args, const std::string& input = "",
                   const std::string& folder = "") {
    args.insert(args.begin(), {kCorvalin, "--dir", folder.empty() ? (dir_ / "data").string() : folder});
    return run(args, {}, input);
  }

  // khard with a configuration of its own whose one address book is `book`.
  Outcome khard(const std::vector<std::string>& args, const fs::path& book) {
    fs::create_directories(dir_ / "config/khard");
    std::ofstream(dir_ / "config/khard/khard.conf")
        << "[addressbooks]\n[[book]]\npath = " << book.string() << "\n"
        << "[general]\ndefault_action = list\neditor = /bin/false\nmerge_editor = /bin/false\n";
    std::vector<std::string> all = {"khard"};
    all.insert(all.end(), args.begin(), args.end());
    return run(all, {{"XDG_CONFIG_HOME", (dir_ / "config").string()}, {"HOME", dir_.string()}});
  }

  fs::path dir_;
};

}  // namespace clientstest
