// The manual page says what the README's user part says, and the version numbers of the
// manual page and the Debian package follow the program's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "app/commandline.h"

namespace {

const std::string kSource = std::string(TEST_SOURCE_DIR) + "/../";

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// roff as the reader sees it, as far as names go: "\-" is a dash, font changes vanish.
std::string plainRoff(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

// The names a user types or looks for: options, variables and file names.
std::set<std::string> names(const std::string& text) {
  static const std::regex kName(
      R"(--?[a-z][a-z]*|/B|CORVALIN_[A-Z0-9_]+|NO_COLOR|[a-z]+\.(dir|bak|und|cfg|log|tmp|KSL|Frm))");
  std::set<std::string> found;
  std::string word;
  for (const char c : text + " ") {
    if (std::string_view(" \n\t`()[],;:=\"'*|<>").find(c) == std::string_view::npos) {
      word += c;
      continue;
    }
    while (!word.empty() && word.back() == '.') word.pop_back();  // the end of a sentence
    if (std::regex_match(word, kName)) found.insert(word);
    word.clear();
  }
  return found;
}

std::string readmeUserPart() {
  const std::string readme = fileText(kSource + "README.md");
  const size_t from = readme.find("\n# Using Corvalin");
  const size_t to = readme.find("\n# ", from + 1);
  EXPECT_NE(from, std::string::npos) << "README.md has no part \"# Using Corvalin\"";
  return readme.substr(from, to - from);
}

TEST(Manual, NamesTheSameOptionsVariablesAndFilesAsTheReadmeAndTheHelp) {
  const std::string manual = plainRoff(fileText(kSource + "doc/corvalin.1"));
  const std::string readme = readmeUserPart();
  const std::set<std::string> inManual = names(manual), inReadme = names(readme);
  for (const std::string& name : inReadme)
    EXPECT_TRUE(inManual.count(name)) << name << " is in the README's user part, not in corvalin.1";
  for (const std::string& name : inManual)
    EXPECT_TRUE(inReadme.count(name)) << name << " is in corvalin.1, not in the README's user part";
  for (const std::string& name : names(corvalin::helpText()))
    EXPECT_TRUE(inManual.count(name)) << name << " is in --help, not in corvalin.1";
  EXPECT_TRUE(inManual.count("--dir") && inManual.count("CORVALIN_DATA_DIR"));
}

TEST(Manual, EveryScreenOfTheReadmeHasItsKeysInTheManual) {
  const std::string manual = plainRoff(fileText(kSource + "doc/corvalin.1"));
  const std::string readme = readmeUserPart();
  const std::regex screen(R"(\n- \*\*([^*]+)\*\*)");
  int screens = 0;
  for (std::sregex_iterator it(readme.begin(), readme.end(), screen), end; it != end; ++it, ++screens)
    EXPECT_NE(manual.find((*it)[1].str()), std::string::npos) << (*it)[1] << " has no keys in corvalin.1";
  EXPECT_GE(screens, 5);
}

TEST(Manual, ManualAndPackageCarryTheProgramsVersion) {
  EXPECT_NE(fileText(kSource + "doc/corvalin.1").find("\"corvalin " CORVALIN_VERSION "\""),
            std::string::npos);
  EXPECT_EQ(fileText(kSource + "debian/changelog").rfind("corvalin (" CORVALIN_VERSION ")", 0), 0u);
}

}  // namespace
