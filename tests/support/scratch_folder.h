// A folder made afresh for one test and made the current one, so the program's files
// land there; the test's own folder comes back and the scratch one goes at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

namespace test_support {

class InScratchFolder : public ::testing::Test {
 protected:
  // `prefix` names the folder under /tmp, so a folder left by a crashed run says whose.
  explicit InScratchFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::string tmpl = "/tmp/" + prefix_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;

 private:
  std::string prefix_;
  std::filesystem::path old_;
};

}  // namespace test_support
