// A screen reader or braille display follows the terminal's cursor. On every screen of
// the built program it rests on the focus: the first letter of the highlighted item of a
// menu or list (the text cursor hidden), the field typed in and the editor's text cursor
// (shown). tmux runs the program; capture-pane -e gives the cells with their colours,
// display the cursor.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run.h"

namespace {

namespace fs = std::filesystem;
using test_support::runArgs;
using test_support::waitFor;

const std::string kBinary = std::string(CORVALIN_BINARY_DIR) + "/corvalin";

// ---- The pane as cells with their looks -----------------------------------------------

struct Look {
  int fg = -1, bg = -1, flags = 0;  // -1: the terminal's default colour
  bool operator==(const Look&) const = default;
};

struct Cell {
  std::string ch;  // one UTF-8 character
  Look look;
};

using Grid = std::vector<std::vector<Cell>>;

// Applies one SGR parameter list as tmux writes it (8, 16 and 256 colours, the flags).
void applySgr(const std::vector<int>& ps, Look& look) {
  for (size_t i = 0; i < ps.size(); ++i) {
    const int p = ps[i];
    if (p == 0) look = Look{};
    else if (p >= 1 && p <= 9) look.flags |= 1 << p;
    else if (p == 22) look.flags &= ~(1 << 1 | 1 << 2);  // neither bold nor dim
    else if (p >= 23 && p <= 29) look.flags &= ~(1 << (p - 20));
    else if (p >= 30 && p <= 37) look.fg = p - 30;
    else if (p >= 90 && p <= 97) look.fg = p - 90 + 8;
    else if (p == 39) look.fg = -1;
    else if (p >= 40 && p <= 47) look.bg = p - 40;
    else if (p >= 100 && p <= 107) look.bg = p - 100 + 8;
    else if (p == 49) look.bg = -1;
    else if ((p == 38 || p == 48) && i + 2 < ps.size() && ps[i + 1] == 5) {
      (p == 38 ? look.fg : look.bg) = ps[i + 2];
      i += 2;
    }
  }
}

// capture-pane -e: the looks carry on from cell to cell and from line to line.
Grid parseCapture(const std::string& text) {
  Grid grid(1);
  Look look;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      grid.emplace_back();
      ++i;
    } else if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      std::vector<int> ps{0};
      for (; j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == ';'); ++j) {
        if (text[j] == ';') ps.push_back(0);
        else ps.back() = ps.back() * 10 + (text[j] - '0');
      }
      if (j < text.size() && text[j] == 'm') applySgr(ps, look);
      i = j + 1;
    } else {
      const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      grid.back().push_back({text.substr(i, len), look});
      i += len;
    }
  }
  return grid;
}

std::string textOf(const std::vector<Cell>& row, size_t from, size_t to) {
  std::string s;
  for (size_t c = from; c < to && c < row.size(); ++c) s += row[c].ch;
  return s;
}

size_t utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char b : s) n += (b & 0xC0) != 0x80;
  return n;
}

// ---- The cases -----------------------------------------------------------------------

// Keys (tmux key names, one word each), then the text to wait for before the next step.
struct Step {
  std::string keys, until;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  bool cursorShown;
  std::string at;      // the text from the cursor on: the highlighted item, all in its colours
  std::string before;  // the text just before the cursor (a field's label, typed text)
  std::string other;   // an item of the same menu not highlighted: its colours differ
  const char* env = "";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Step kMenu{"x", "Arrow Keys To Hi-Lite"};
const Step kSelection{"Enter", "Selection Window"};
const Step kDeletion{"Down Down Enter", "Deletion Window"};
const Step kForm{"Down Enter", "Add/Update Records"};
const Step kMemo{"Enter", "Record Viewing"}, kEditor{"F4", "Corvalin Editor"};

const Case kCases[] = {
    {"MainMenuFirstItem", {kMenu}, false, "View Records", "", "Add/Update Records"},
    {"MainMenuDown", {kMenu, {"Down", ""}}, false, "Add/Update Records", "", "View Records"},
    {"MainMenuRightToTheLast", {kMenu, {"Right", ""}}, false, "Exit This Program", "", "View Records"},
    {"MainMenuMonochrome", {kMenu, {"Down Down", ""}}, false, "Delete Records", "", "View Records", "NO_COLOR=1"},
    {"SelectionFirst", {kMenu, kSelection}, false, "Adams, Di", "", "Brown, Cy"},
    {"SelectionDownTwo", {kMenu, kSelection, {"Down Down", ""}}, false, "Evans, Ed", "", "Adams, Di"},
    {"SelectionTypedLetter", {kMenu, kSelection, {"n", ""}}, false, "Nash, Ned", "", "Adams, Di"},
    {"SelectionEndScrolls", {kMenu, kSelection, {"End", ""}}, false, "Smith, Ann", "", "Quinn, Quy"},
    {"DeletionDown", {kMenu, kDeletion, {"Down", ""}}, false, "Brown, Cy", "", "Adams, Di"},
    {"DeletionMarked", {kMenu, kDeletion, {"Space", "√"}}, false, "√Adams, Di", "", "Brown, Cy"},
    {"PickingWindow", {kMenu, kForm, {"F3", "Selection Window"}, {"Down", ""}}, false, "Brown, Cy", "",
     "Adams, Di"},
    {"RecordFormFirstField", {kMenu, kForm}, true, "", "Name:   [", ""},
    {"RecordFormTab", {kMenu, kForm, {"Tab", ""}}, true, "", "Company:[", ""},
    // The keys still go to the field under a help box: the shown cursor stays there.
    {"RecordFormHelpBox", {kMenu, kForm, {"Tab F1", "The company or organisation"}}, true, "", "Company:[", ""},
    {"ConfigurationForm", {kMenu, {"Down Down Down Enter", "Configuration"}}, true, "", "Print margin:          [", ""},
    {"EditorTyping", {kMenu, kSelection, kMemo, kEditor, {"H e l l o", "Hello"}}, true, "", "│Hello", ""},
    {"MemoExitBox", {kMenu, kSelection, kMemo, kEditor, {"Escape", "Memo Exit"}}, false, "Save", "", "Print"},
    {"MemoExitBoxDown", {kMenu, kSelection, kMemo, kEditor, {"Escape", "Memo Exit"}, {"Down", ""}}, false,
     "Print", "", "Save"},
};

// Sorted: Adams, Brown, Evans ... Quinn, Smith; sixteen, more than the 13 rows of a list.
const char* const kNames[] = {"Smith, Ann", "Jones, Bob", "Brown, Cy",  "Adams, Di",  "Evans, Ed", "Fox, Flo",
                              "Gray, Gus",  "Hill, Hal",  "Irwin, Ida", "King, Kay",  "Lee, Lou",  "Moss, Max",
                              "Nash, Ned",  "Owens, Ola", "Price, Pat", "Quinn, Quy"};

class Focus : public ::testing::TestWithParam<Case> {
 protected:
  std::string tag = "corvalin-focus-" + std::to_string(::getpid()) + "-" + GetParam().name;
  fs::path dir = fs::temp_directory_path() / tag;

  std::string tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", tag, "-f", "/dev/null"});
    return runArgs(args);
  }
  std::string screen() { return tmux({"capture-pane", "-p", "-t", "main"}); }

  void SetUp() override {
    if (runArgs({"sh", "-c", "command -v tmux"}).empty()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(dir);
    std::ofstream records(dir / "corv.dir", std::ios::binary);
    for (const char* name : kNames) {
      std::string record(551, ' ');
      record.replace(0, std::string(name).size(), name);
      record.replace(27, 4, "Acme");
      record.replace(120, 10, "2125550199");
      records << record;
    }
    // No modem port: the record viewing screen offers the memo (F4), which starts empty.
    std::string settings = "0565NT005" + std::string(45, ' ') + "N";
    std::ofstream(dir / "corv.cfg", std::ios::binary) << settings;
    records.close();
    tmux({"new-session", "-d", "-s", "main", "-x", "80", "-y", "25", "-c", dir.string(),
          "env -i PATH=/usr/bin:/bin HOME=" + dir.string() + " TERM=xterm-256color " + GetParam().env + " " +
              kBinary});
  }
  void TearDown() override {
    tmux({"kill-server"});
    fs::remove_all(dir);
  }

  // What is wrong with the cursor against the case, or "" when it is on the focus.
  std::string problem(const Case& c) {
    std::istringstream where(tmux({"display", "-p", "-t", "main", "#{cursor_x} #{cursor_y} #{cursor_flag}"}));
    size_t x = 0, y = 0;
    int shown = -1;
    if (!(where >> x >> y >> shown)) return "no cursor position";
    const Grid grid = parseCapture(tmux({"capture-pane", "-p", "-e", "-t", "main"}));
    std::ostringstream out;
    out << "cursor at column " << x + 1 << ", row " << y + 1 << (shown ? " (shown)" : " (hidden)") << ": ";
    if (shown != int(c.cursorShown)) return out.str() + "wrong visibility";
    if (y >= grid.size()) return out.str() + "below the screen";
    const std::vector<Cell>& row = grid[y];
    const size_t atLength = utf8Length(c.at), beforeLength = utf8Length(c.before);
    if (textOf(row, x, x + atLength) != c.at) return out.str() + "\"" + textOf(row, x, x + 20) + "\" from it";
    if (x < beforeLength || textOf(row, x - beforeLength, x) != c.before)
      return out.str() + "\"" + textOf(row, x < 20 ? 0 : x - 20, x) + "\" before it";
    if (c.other.empty()) return "";
    const Look bar = row[x].look;
    for (size_t k = x; k < x + atLength; ++k)
      if (!(row[k].look == bar)) return out.str() + "the item is not all in the highlight's colours";
    for (const std::vector<Cell>& r : grid)
      for (size_t k = 0; k + utf8Length(c.other) <= r.size(); ++k)
        if (textOf(r, k, k + utf8Length(c.other)) == c.other)
          return r[k].look == bar ? out.str() + "\"" + c.other + "\" has the same colours" : "";
    return out.str() + "\"" + c.other + "\" is not on the screen";
  }
};

TEST_P(Focus, TheTerminalsCursorIsOnTheFocus) {
  const Case& c = GetParam();
  ASSERT_TRUE(waitFor([&] { return screen().find("Corvalin") != std::string::npos; })) << screen();
  for (const Step& step : c.steps) {
    std::vector<std::string> args{"send-keys", "-t", "main"};
    std::istringstream keys(step.keys);
    for (std::string key; keys >> key;) args.push_back(key);
    tmux(args);
    if (!step.until.empty()) {
      ASSERT_TRUE(waitFor([&] { return screen().find(step.until) != std::string::npos; }))
          << step.until << "\n" << screen();
    }
  }
  // The screen settles (transitions, the list's find text) within the wait.
  waitFor([&] { return problem(c).empty(); });
  EXPECT_EQ(problem(c), "") << screen();
}

INSTANTIATE_TEST_SUITE_P(Screens, Focus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
