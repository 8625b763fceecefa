// Shared set-up of the application tests: a fresh temporary folder as the current
// directory, the headless host, record builders, file readers, a pseudo-terminal standing
// in for the modem, and the mouse gestures of the scenarios.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contacts/calllog.h"
#include "contacts/directory.h"
#include "contacts/settings.h"
#include "app/state.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "platform/headless.h"
#include "../support/scratch_folder.h"

namespace apptest {

inline corvalin::ContactRecord contact(const std::string& name, const std::string& company = "",
                                       const std::string& phone = "5551234567", char ld = 'N',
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

// The records as the whole of corv.dir (0600, as the program makes it), in one write: a
// directory may hold more records than the program ever numbers.
inline void writeDirectory(const std::vector<corvalin::ContactRecord>& records) {
  const int fd = ::open(corvalin::kDirectoryFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const size_t size = records.size() * sizeof(corvalin::ContactRecord);
  EXPECT_EQ(::write(fd, records.data(), size), ssize_t(size));
  ::close(fd);
}

// corv.dir made (0600) or cut to `bytes`, sparse where it grows; false when the disk
// cannot hold it.
inline bool sizeDirectory(off_t bytes) {
  const int fd = ::open(corvalin::kDirectoryFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const bool sized = fd >= 0 && ::ftruncate(fd, bytes) == 0;
  if (fd >= 0) ::close(fd);
  return sized;
}

inline std::vector<std::string> directoryNames() {
  corvalin::Directory f = corvalin::Directory::open();
  std::vector<std::string> names;
  // Record by record: the list limit of 32,767 must not hide records stored past it.
  corvalin::ContactRecord r;
  for (int32_t n = 1; f.read(n, r); ++n) {
    std::string name = corvalin::fieldText(r.name);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  f.close();
  return names;
}

class AppTest : public test_support::InScratchFolder {
 protected:
  AppTest() : InScratchFolder("corvalin-app") {}
  void SetUp() override {
    InScratchFolder::SetUp();
    headless::start();
    int16_t mouse = 0;
    console::mouseReset(mouse);  // the screens run here without the start-up that does this
  }
  void TearDown() override {
    headless::stop();
    InScratchFolder::TearDown();
  }
  void setModemPort(char port) { corvalin::config.modemPort[0] = port; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

}  // namespace apptest

namespace apptest {

// Every step below is taken once the screen is at rest (headless.h), as a person acts.
inline void press(int col, int row) {
  headless::mousePress(1, col, row);
  headless::mouseRelease(1, col, row);
}
// A single click: late enough after the window was (re)entered not to count as the
// second half of a double click.
inline void click(int col, int row) {
  headless::ticks(10);
  press(col, row);
}
// A click on a place that repeats its action while the button is held: let go as soon
// as `acted` shows the first action.
inline void tap(int col, int row, std::function<bool()> acted) {
  headless::ticks(10);
  headless::mousePress(1, col, row);
  headless::until(std::move(acted));
  headless::mouseRelease(1, col, row);
}
// Two presses 3 ticks apart, the first one soon after the window was (re)entered.
inline void doubleClick(int col, int row) {
  press(col, row);
  headless::ticks(3);
  press(col, row);
}
inline bool rowHas(int row, const std::string& text) {
  return headless::rowBytes(row).find(text) != std::string::npos;
}
inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline mode_t fileMode(const std::string& name) {
  struct stat st{};
  if (::stat(name.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// A pseudo-terminal: the terminal host's serial port opens the slave as its modem; the
// test reads what was sent from the master and keeps a slave descriptor so the line
// settings stay readable.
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
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  std::string drain() const {
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
  }
};

}  // namespace apptest
