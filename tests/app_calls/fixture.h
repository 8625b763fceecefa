// Shared pieces of the call and printing tests: a scratch working directory, the
// headless host, a pseudo-terminal standing in for the modem, and record builders.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/calllog.h"
#include "app/recordfile.h"
#include "platform/headless.h"

namespace calls_test {

// Runs the test in a fresh directory (the program's files live in the current one) on
// the headless host.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvalin-calls-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    headless::start();
  }
  void TearDown() override {
    headless::stop();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline mode_t fileMode(const std::string& name) {
  struct stat st{};
  if (::stat(name.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// A pseudo-terminal: the program opens the slave as its modem; the test reads what it
// sent from the master and keeps a slave descriptor so the line settings stay readable.
struct Pty {
  int master = -1, slave = -1;
  std::string slaveName;
  Pty() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) slaveName = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  std::string drain() const {
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
  }
};

inline corvalin::ContactRecord contact(const std::string& name, const std::string& company,
                                       const std::string& phone, char ld,
                                       const std::string& custom = "") {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, name);
  corvalin::setField(r.company, company);
  corvalin::setField(r.phone, phone);
  r.ld[0] = ld;
  corvalin::setField(r.customDial, custom);
  return r;
}

inline corvalin::ConfigRecord modemConfig(char port, const std::string& setup = "",
                                          const std::string& wait = "  0",
                                          const std::string& local = "",
                                          const std::string& longDistance = "",
                                          char mode = 'T') {
  corvalin::ConfigRecord c = corvalin::blankConfig();
  c.modemPort[0] = port;
  c.dialingMode[0] = mode;
  corvalin::setField(c.dialWait, wait);
  corvalin::setField(c.modemSetup, setup);
  corvalin::setField(c.localPrefix, local);
  corvalin::setField(c.longDistancePrefix, longDistance);
  return c;
}

}  // namespace calls_test
