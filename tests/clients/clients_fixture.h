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

namespace clientstest {

namespace fs = std::filesystem;

inline const std::string kCorvalin = std::string(CORVALIN_BINARY_DIR) + "/corvalin";
inline const std::string kSamples = std::string(TEST_SOURCE_DIR) + "/exchange/samples/";
// The Debian interpreter, which has python3-vobject, whatever python3 comes first in PATH.
inline const std::string kPython = "/usr/bin/python3";

struct Outcome {
  std::string out, err;
  int code = -1;
};

inline std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string drain(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fd);
  return text;
}

// Runs `args` with `env` added, standard input from `input` (/dev/null when empty). The
// error stream goes to a file, so a chatty program cannot fill a pipe and stall.
inline Outcome run(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env = {},
                   const std::string& input = "") {
  int out[2];
  if (::pipe(out) != 0) return {};
  char errName[] = "/tmp/corvalin-client-err-XXXXXX";
  const int err = ::mkstemp(errName);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    ::close(out[0]);
    ::close(out[1]);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome o;
  o.out = drain(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.err = fileText(errName);
  ::close(err);
  ::unlink(errName);
  return o;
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
