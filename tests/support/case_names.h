// Names of parameterised test cases taken from what each case says it tests, so a case
// keeps its name from build to build and can be picked with --gtest_filter. GoogleTest
// allows letters, digits and underscores only: "Ctrl-Y deletes the line" becomes
// CtrlYDeletesTheLine.
#pragma once

#include <cctype>
#include <string>

namespace test_support {

inline std::string caseName(const std::string& what) {
  std::string name;
  bool wordStart = true;
  for (const unsigned char c : what) {
    if (!std::isalnum(c)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? char(std::toupper(c)) : char(c);
    wordStart = false;
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P, over a parameter with a `what` text.
struct NamedByWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.what);
  }
};

}  // namespace test_support
