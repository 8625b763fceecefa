// Shared pieces of the exchange tests: records built from a few fields, a record's fields
// read back without padding, and a fresh folder as the current directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "exchange/commands.h"
#include "exchange/text.h"
#include "contacts/records.h"
#include "../support/scratch_folder.h"

namespace exchangetest {

inline const std::string kSamples = std::string(TEST_SOURCE_DIR) + "/exchange/samples/";

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <size_t N>
std::string trimmed(const char (&field)[N]) {
  return std::string(corvalin::trimPadding(std::string_view(field, N)));
}

// The plan of a sample file, with its records.
inline corvalin::ImportPlan planOf(const std::string& sample) {
  return corvalin::planImport(fileText(kSamples + sample));
}

// What a FILE* the commands wrote to holds.
inline std::string written(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

class InFolder : public test_support::InScratchFolder {
 protected:
  InFolder() : InScratchFolder("corvalin-exchange") {}
  // A new empty folder inside the test's own, made the current one.
  void enterNewFolder(const std::string& name) {
    std::filesystem::create_directory(dir_ / name);
    std::filesystem::current_path(dir_ / name);
  }
};

}  // namespace exchangetest
