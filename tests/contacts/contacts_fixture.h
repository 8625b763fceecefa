// Shared set-up of the contact-model tests: a fresh folder as the current directory on
// the headless host (so a fault the program would end on is a FatalExit), records built
// from a name, and the files read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "contacts/records.h"
#include "platform/headless.h"
#include "platform/vpc_disk.h"
#include "../support/scratch_folder.h"

namespace contactstest {

inline corvalin::ContactRecord named(const std::string& name) {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, name);
  return r;
}

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the records of corv.dir as its bytes hold them, a partial record's start too.
inline std::string namesInFile() {
  const std::string bytes = fileText(corvalin::kDirectoryFile);
  std::string names;
  for (size_t at = 0; at < bytes.size(); at += sizeof(corvalin::ContactRecord)) {
    std::string name = bytes.substr(at, 27);
    names += (names.empty() ? "" : ",") + name.erase(name.find_last_not_of(' ') + 1);
  }
  return names;
}

class InFolder : public test_support::InScratchFolder {
 protected:
  InFolder() : InScratchFolder("corvalin-contacts") {}
  void SetUp() override {
    InScratchFolder::SetUp();
    headless::start();
  }
  void TearDown() override {
    headless::stop();
    InScratchFolder::TearDown();
  }
};

}  // namespace contactstest
