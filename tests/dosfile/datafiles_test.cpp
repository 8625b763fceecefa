// The data-file search: its order, and paths longer than the file layer's names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/datafiles.h"
#include "console/dosfile.h"

namespace {

namespace fs = std::filesystem;

// Works in a folder "here" inside a new scratch folder, so the current folder is known and the
// search folders made by folder() lie beside it, not inside it.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char tmpl[] = "/tmp/corvalin-data-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "here");
    fs::current_path(root_ / "here");
  }
  void TearDown() override {
    // The process steps out of the scratch folder before it is deleted.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  fs::path folder(const std::string& name) {
    fs::create_directories(root_ / name);
    return root_ / name;
  }
  static void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  fs::path old_, root_;
};

TEST_F(DataFiles, TheCurrentFolderFirstThenTheOthersInOrder) {
  const fs::path a = folder("a"), b = folder("b");
  put(b / "corv.KSL", "b");
  {
    // The empty string stands for the current folder. Neither it nor `a` has the file yet, so the
    // search goes on to `b`.
    const console::DataFile f("corv.KSL", {"", a.string(), b.string()});
    EXPECT_TRUE(f.found());
    EXPECT_EQ(f.name(), (b / "corv.KSL").string());
  }
  put(a / "corv.KSL", "a");
  // Now all three folders hold the file. The current one wins and gives the bare name, without a
  // folder; when it is not listed, as in the check after that, its copy is passed over and `a`
  // wins.
  put("corv.KSL", "here");
  EXPECT_EQ(console::DataFile("corv.KSL", {"", a.string(), b.string()}).name(), "corv.KSL");
  EXPECT_EQ(console::DataFile("corv.KSL", {a.string(), b.string()}).name(),
            (a / "corv.KSL").string());
  // Letter case is kept exactly: corv.ksl is another file.
  const console::DataFile other("corv.ksl", {"", a.string()});
  EXPECT_FALSE(other.found());
  EXPECT_EQ(other.name(), "corv.ksl");
}

TEST_F(DataFiles, ALongPathStillReachesTheFileLayer) {
  // The folder name alone is longer than the 64 characters the file layer accepts, so name() has
  // to give a shorter name for the same file.
  const fs::path deep = folder(std::string(70, 'd'));
  put(deep / "corv.Frm", "twelve bytes");
  ASSERT_GT((deep / "corv.Frm").string().size(), 64u);
  const console::DataFile f("corv.Frm", {deep.string()});
  ASSERT_TRUE(f.found());
  EXPECT_LE(f.name().size(), 64u);
  EXPECT_EQ(console::fileSize(f.name()), 12);
  int16_t handle = -1;
  console::fileOpen(f.name(), handle);
  ASSERT_GE(handle, 0);
  // The length of the string sets how many bytes are read, so it is sized to the whole file.
  std::string text(12, '\0');
  console::fileReadString(handle, text);
  console::fileClose(handle);
  EXPECT_EQ(text, "twelve bytes");
}

TEST_F(DataFiles, TheProgramsFoldersAreHereBesideTheProgramThenInstalled) {
  // The search looks beside the running program, which here is the test program itself.
  const std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
  ::unsetenv("CORVALIN_DATA_DIR");
  EXPECT_EQ(console::dataFolders(),
            (std::vector<std::string>{"", exe, exe + "/../share/corvalin", CORVALIN_DATA_DIR}));
  ::setenv("CORVALIN_DATA_DIR", "/opt/forms", 1);
  // The variable's folder goes in third place, after the program's own folder and before the
  // installed ones; it adds to the list and replaces nothing.
  EXPECT_EQ(console::dataFolders(), (std::vector<std::string>{"", exe, "/opt/forms",
                                                             exe + "/../share/corvalin",
                                                             CORVALIN_DATA_DIR}));
  ::unsetenv("CORVALIN_DATA_DIR");
}

}  // namespace
