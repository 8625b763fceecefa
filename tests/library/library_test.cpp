// Screen libraries: sizing, the checks of loadLibrary, the name search, and showing a
// screen at its rows with its shadow on the headless host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/mouse.h"
#include "console/video.h"
#include "platform/headless.h"
#include "platform/vpc.h"
#include "screens/library.h"

namespace {

using scrndisp::findLibraryScreen;
using scrndisp::librarySize;
using scrndisp::loadLibrary;
using scrndisp::showLibraryScreen;

// The three attributes differ, so one look at a cell tells box, old screen and shadow apart.
constexpr uint8_t kBoxAttr = 0x1F, kOldAttr = 0x1E, kShadow = 0x08;

// A box of one character as run escapes of at most 256 cells.
std::vector<uint8_t> boxImage(int top, int left, int bottom, int right, uint8_t ch = 'X') {
  std::vector<uint8_t> bytes{uint8_t(top), uint8_t(left), uint8_t(bottom), uint8_t(right)};
  // A run is the byte 7, the cell count less one, the character and the attribute. The count byte
  // limits a run to 256 cells, so a full screen of 2000 needs eight runs: seven of 256 and one of
  // 208.
  for (int cells = (bottom - top + 1) * (right - left + 1); cells > 0; cells -= 256)
    bytes.insert(bytes.end(), {7, uint8_t(std::min(cells, 256) - 1), ch, kBoxAttr});
  return bytes;
}

struct Entry {
  std::string name;  // at most 8 characters, NUL-padded
  uint8_t transition = 0, rows = 25;
  std::vector<uint8_t> image;
};

// Stores the low byte first. Masking lets a value such as 0x8000 through, which reads as negative
// when taken as a signed word.
void put16(std::string& s, size_t at, int v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}

// The file: 7-byte header, words (count, signature, five unused, the directory, the
// images), the end-of-file mark.
std::string libraryBytes(const std::vector<Entry>& entries, int signature = 26) {
  const size_t count = entries.size();
  // Seven words of header and seven for each entry come first, zero-filled; that also pads short
  // names with NULs.
  std::string words(2 * (7 + 7 * count), '\0');
  put16(words, 0, int(count));
  put16(words, 2, signature);
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> image = entries[i].image;
    // The directory gives lengths in words, so an odd image needs one more byte.
    if (image.size() % 2) image.push_back(0);
    const size_t at = 14 * (i + 1);
    // The start is taken before the image is appended, when the end of the words so far is just
    // where it will go. With one entry this is word 14. Starts count from 0 and leave out the
    // 7-byte header.
    put16(words, at, int(words.size() / 2));
    put16(words, at + 2, int(image.size() / 2));
    words[at + 4] = char(entries[i].transition);
    words[at + 5] = char(entries[i].rows);
    // An entry is 14 bytes, of which six come before the name. A name of more than eight
    // characters would run into the next entry or the image.
    for (size_t k = 0; k < entries[i].name.size(); ++k) words[at + 6 + k] = entries[i].name[k];
    words.append(image.begin(), image.end());
  }
  return std::string(7, '\0') + words + '\x1a';
}

class LibraryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the finished name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/corvalin-lib-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& bytes, const std::string& name = "test.KSL") {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anyone loads it. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Takes its own copy of the path, since the library calls may add ".KSL" to the string they are
  // given. The 99 shows whether a status was stored at all.
  int16_t load(std::string path, size_t arrayWords = 40000) {
    std::vector<uint16_t> library(arrayWords);
    int16_t status = 99;
    loadLibrary(path, library, status);
    return status;
  }
  std::string dir_;
};

TEST_F(LibraryFiles, SizeIsWordsOfTheFileAndTheArrayMustHoldThemAll) {
  std::string bytes = libraryBytes({{"CORV", 0, 25, boxImage(1, 1, 25, 80)}});
  // The zeros go in before the end-of-file mark, which must stay last. Without the header and the
  // mark, 1008 - 8 = 1000 bytes remain, or 500 words.
  bytes.insert(bytes.size() - 1, 1008 - bytes.size(), '\0');  // a 1008-byte file
  std::string name = write(bytes);
  EXPECT_EQ(librarySize(name), 500);
  EXPECT_EQ(load(name, 500), -1);  // highest index 499
  EXPECT_EQ(load(name, 501), 0);
}

TEST_F(LibraryFiles, ANameWithoutADotGetsKslInTheCallersVariable) {
  write(libraryBytes({}), "lib.KSL");
  std::string name = dir_ + "/lib";
  // A library with no entries still has its seven header words.
  EXPECT_EQ(librarySize(name), 7);
  EXPECT_EQ(name, dir_ + "/lib.KSL");
  std::string missing = dir_ + "/none";
  EXPECT_EQ(librarySize(missing), 0);
  EXPECT_EQ(load(missing), -1);
}

TEST_F(LibraryFiles, DamagedFilesAreRefused) {
  const std::vector<uint8_t> box = boxImage(5, 10, 8, 20);
  // Words count from 0 after the 7-byte header: 0 is the entry count, 7 the first entry's start
  // and 8 its length.
  auto withWord = [](std::string bytes, size_t word, int value) {
    put16(bytes, 7 + 2 * word, value);
    return bytes;
  };
  // The box has 44 cells in one run, so its image is 8 bytes or 4 words, at words 14 to 17. That
  // is why a count of 3 needs more directory than the file holds, a start of 10 falls inside the
  // directory, and a length of 3 words cuts the run short.
  const std::string good = libraryBytes({{"CORV", 4, 25, box}});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"signature 27", libraryBytes({{"CORV", 4, 25, box}}, 27)},
      {"12 bytes: no room for words 2-6", good.substr(0, 11) + '\x1a'},
      {"11 bytes", good.substr(0, 10) + '\x1a'},
      {"N past the directory", withWord(good, 0, 3)},
      {"negative N", withWord(good, 0, 0x8000)},
      {"start inside the directory", withWord(good, 7, 10)},
      {"image past the end", withWord(good, 8, 40)},
      {"length 0", withWord(good, 8, 0)},
      {"rows byte 30", libraryBytes({{"CORV", 4, 30, box}})},
      {"bottom row 51", libraryBytes({{"CORV", 4, 50, boxImage(40, 1, 51, 10)}})},
      {"right column 81", libraryBytes({{"CORV", 4, 25, boxImage(1, 70, 2, 81)}})},
      {"top below bottom", libraryBytes({{"CORV", 4, 25, {9, 1, 8, 1, 'X', 7}}})},
      {"cell stream longer than its entry", withWord(good, 8, 3)},
  };
  // The undamaged file must load first; otherwise the refusals below would prove nothing about the
  // damage.
  EXPECT_EQ(load(write(good)), 0);
  for (const auto& c : cases) EXPECT_EQ(load(write(c.bytes)), -1) << c.what;
}

TEST(LibrarySearch, NamesMatchOnTheirFirstEightCharacters) {
  std::vector<uint16_t> library(7 + 7 * 3, 0);
  library[0] = 3;
  const char* names[] = {"CORV", "CONFIGUR", "CORV"};
  // The name starts three words into an entry, after start, length and the transition and rows
  // bytes. It is written as bytes because it is stored in byte order.
  for (int i = 0; i < 3; ++i)
    for (size_t k = 0; names[i][k]; ++k)
      reinterpret_cast<uint8_t*>(&library[size_t(7 * (i + 1) + 3)])[k] = uint8_t(names[i][k]);
  // The result counts from 1, and 0 means not found. Of the two CORV entries the first wins.
  // Trailing blanks are ignored and a ninth character is cut off, but a shorter name is no match.
  // Case matters here; showLibraryScreen does the trimming and upper-casing itself.
  const struct {
    const char* given;
    int16_t found;
  } cases[] = {{"CORV", 1},      {"COR", 0},      {"CORV  ", 1}, {"CORVX", 0},
               {"CONFIGUR", 2},  {"CONFIGURX", 2}, {"CONFIGU", 0}, {"corv", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(findLibraryScreen(c.given, library), c.found) << c.given;
  library[0] = 40;  // a count past the array stops at its end
  EXPECT_EQ(findLibraryScreen("NONE", library), 0);
}

// ---- Showing ------------------------------------------------------------------------

class ShowLibraryScreen : public ::testing::Test {
 protected:
  void SetUp() override { start(vpc::Adapter::VgaColour); }
  void TearDown() override { headless::stop(); }
  void start(vpc::Adapter adapter) {
    // Stopping first lets a test call start() again for another adapter or a fresh screen.
    headless::stop();
    headless::start({.adapter = adapter});
    int16_t result = 0;
    console::mouseReset(result);
    uint8_t* cells = vpc::pageMemory(0);
    // Fills the page to its full height, not just 25 rows, so the lower rows hold known cells too.
    for (int k = 0; k < vpc::kMaxRows * vpc::kCols; ++k) {
      cells[2 * k] = '.';
      cells[2 * k + 1] = kOldAttr;
    }
  }
  // The library of one entry as the words loadLibrary would leave.
  static std::vector<uint16_t> words(const Entry& e) {
    const std::string bytes = libraryBytes({e});
    // Leaves out the seven header bytes and the final mark, eight in all. The raw copy relies on a
    // host that stores the low byte first, as put16 does.
    std::vector<uint16_t> w((bytes.size() - 8) / 2);
    std::memcpy(w.data(), bytes.data() + 7, w.size() * 2);
    return w;
  }
  // mode is a reference because showLibraryScreen reads it and stores the screen's setting back;
  // tests that call show() again can see or reset it.
  int16_t show(const Entry& e, int16_t& mode, std::string name = "corv") {
    int16_t status = 99;
    showLibraryScreen(name, words(e), 0, mode, status);
    return status;
  }
};

TEST_F(ShowLibraryScreen, ShowsTheNamedScreenAndHandsBackItsSetting) {
  std::string name = "  corv ";
  int16_t mode = 0, status = 99;
  showLibraryScreen(name, words({"CORV", 4, 25, boxImage(1, 1, 25, 80)}), 0, mode, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(name, "CORV");
  // The setting is rows * 256 + transition: 25 * 256 + 4 = 6404.
  EXPECT_EQ(mode, 6404);
  EXPECT_EQ(headless::charAt(13, 40), 'X');
  mode = 0;
  EXPECT_EQ(show({"CORV", 4, 25, boxImage(1, 1, 25, 80)}, mode, "other"), 1);
  EXPECT_EQ(mode, 0);
}

TEST_F(ShowLibraryScreen, RowsComeFromWhatTheDisplayCanGive) {
  start(vpc::Adapter::Cga);
  int16_t mode = 0;
  // The entry asks for 43 rows, but this display stays at 25 and the box reaches row 30, so the
  // status is 2. The next box ends at row 25 and is shown despite the same request.
  EXPECT_EQ(show({"CORV", 0, 43, boxImage(20, 1, 30, 80)}, mode), 2);
  EXPECT_EQ(headless::charAt(20, 1), '.');  // nothing drawn
  EXPECT_EQ(show({"CORV", 0, 43, boxImage(1, 1, 25, 80)}, mode), 0);
  EXPECT_EQ(vpc::textRows(), 25);

  start(vpc::Adapter::VgaColour);
  // Reset because a shown screen leaves its own setting in mode, which the next call would take as
  // its request.
  mode = 0;
  EXPECT_EQ(show({"CORV", 0, 43, boxImage(1, 1, 43, 80)}, mode), 0);
  EXPECT_EQ(vpc::textRows(), 43);
  EXPECT_EQ(headless::charAt(43, 80), 'X');
  mode = 0;  // enough rows already: no switch
  EXPECT_EQ(show({"CORV", 0, 25, boxImage(1, 1, 25, 80)}, mode), 0);
  EXPECT_EQ(vpc::textRows(), 43);
  mode = -1;  // always set
  EXPECT_EQ(show({"CORV", 0, 25, boxImage(1, 1, 25, 80)}, mode), 0);
  EXPECT_EQ(vpc::textRows(), 25);
}

TEST_F(ShowLibraryScreen, ShadowAlongTheRightAndBottomEdges) {
  const struct {
    int16_t mode;
    int right;
    // The side shadow is two columns wide, so a box ending at column 79 or 80 has no room for it
    // and gets just the bottom one. Modes -2 and -3 turn both off.
    bool side, bottom;
  } cases[] = {{0, 52, true, true}, {-1, 52, true, true}, {-2, 52, false, false},
               {-3, 52, false, false}, {0, 79, false, true}, {0, 80, false, true}};
  for (const auto& c : cases) {
    start(vpc::Adapter::VgaColour);
    int16_t mode = c.mode;
    ASSERT_EQ(show({"CORV", 0, 25, boxImage(10, 27, 15, c.right)}, mode), 0);
    const uint8_t side = c.side ? kShadow : kOldAttr, below = c.bottom ? kShadow : kOldAttr;
    std::string where = "mode " + std::to_string(c.mode) + " right " + std::to_string(c.right);
    // For the two cases at the right edge, column right + 2 would be off the screen.
    if (c.right < 79) {
      EXPECT_EQ(headless::attrAt(10, c.right + 1), kOldAttr) << where;  // none beside the top
      EXPECT_EQ(headless::attrAt(11, c.right + 1), side) << where;
      EXPECT_EQ(headless::attrAt(16, c.right + 2), side) << where;
    }
    // The bottom shadow starts two columns in from the left edge: the box starts at column 27, so
    // 28 is clear and 29 is dark.
    EXPECT_EQ(headless::attrAt(16, 28), kOldAttr) << where;
    EXPECT_EQ(headless::attrAt(16, 29), below) << where;
    EXPECT_EQ(headless::attrAt(16, c.right), below) << where;
    EXPECT_EQ(headless::charAt(16, 29), '.') << where;  // characters stay
  }
}

TEST_F(ShowLibraryScreen, AnImageThatCannotBeDrawnIsNotReportedShown) {
  std::vector<uint16_t> library = words({"CORV", 0, 25, boxImage(1, 1, 25, 80)});
  // Two words are the last run of four bytes, while the directory still gives the full length. The
  // seven whole runs before it cover the first cell, so finding '.' there shows that nothing was
  // drawn before the refusal.
  library.resize(library.size() - 2);  // the cell stream cut short
  std::string name = "CORV";
  int16_t mode = 0, status = 0;
  showLibraryScreen(name, library, 0, mode, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(headless::charAt(1, 1), '.');
}

}  // namespace
