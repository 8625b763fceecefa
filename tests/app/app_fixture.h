// Shared set-up of the application scenarios: a fresh temporary folder as the current
// directory, the headless host, clear program-wide state, and contact helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/calllog.h"
#include "app/recordfile.h"
#include "app/state.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "platform/headless.h"

namespace apptest {

inline corvalin::ContactRecord contact(const std::string& name, const std::string& company = "",
                                       const std::string& phone = "5551234567") {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, name);
  corvalin::setField(r.company, company);
  corvalin::setField(r.phone, phone);
  corvalin::setField(r.ld, "N");
  return r;
}

inline void writeDirectory(const std::vector<corvalin::ContactRecord>& records) {
  corvalin::RecordFile f = corvalin::openRecordFile(corvalin::kDirectoryFile,
                                                    corvalin::kContactRecordLength);
  for (size_t i = 0; i < records.size(); ++i) corvalin::writeContact(f, int32_t(i + 1), records[i]);
  corvalin::closeRecordFile(f);
}

inline std::vector<std::string> directoryNames() {
  corvalin::RecordFile f = corvalin::openRecordFile(corvalin::kDirectoryFile,
                                                    corvalin::kContactRecordLength);
  std::vector<std::string> names;
  // Record by record: the list limit of 32,767 must not hide records stored past it.
  corvalin::ContactRecord r;
  for (int32_t n = 1; corvalin::readContact(f, n, r); ++n) {
    std::string name = corvalin::fieldText(r.name);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  corvalin::closeRecordFile(f);
  return names;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/corvalin-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    headless::start();
    int16_t mouse = 0;
    console::mouseReset(mouse);  // the screens run here without the start-up that does this
  }
  void TearDown() override {
    headless::stop();
    std::filesystem::current_path(oldCwd_);
    std::filesystem::remove_all(dir_);
  }
  void setModemPort(char port) { corvalin::config.modemPort[0] = port; }

  std::filesystem::path dir_;

 private:
  std::filesystem::path oldCwd_;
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

}  // namespace apptest
