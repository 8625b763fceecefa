// Shared set-up of the application scenarios: a fresh temporary folder as the current
// directory, the headless host, clear program-wide state, and contact helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/records.h"
#include "app/state.h"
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
  for (const auto& r : corvalin::readAllContacts(f)) {
    std::string n = corvalin::fieldText(r.name);
    n.erase(n.find_last_not_of(' ') + 1);
    names.push_back(n);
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
    corvalin::config = corvalin::blankConfig();
    corvalin::currentRecord = corvalin::blankContact();
    corvalin::memoHeader = {};
    corvalin::callRequested = corvalin::memoOnly = corvalin::memoRequested = 0;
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
