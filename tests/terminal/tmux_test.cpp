// The built program on a real terminal: tmux runs it, send-keys types, capture-pane reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/run.h"

namespace {

using test_support::runArgs;
using test_support::waitFor;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Gone, or a zombie waiting for a parent that is no more to reap it.
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  if (!(stat >> pidText >> name >> state)) return true;
  return state == "Z";
}

const std::string kBinary = std::string(CORVALIN_BINARY_DIR) + "/corvalin";
const std::string kPattern = std::string(CORVALIN_BINARY_DIR) + "/corvalin_pattern";

// One private tmux server and session per test, so parallel runs never meet.
class OnTmux : public ::testing::Test {
 protected:
  std::string tag = "corvalin-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string dir = std::filesystem::temp_directory_path() / tag;
  std::string tmux = "tmux -L " + tag + " -f /dev/null ";
  std::string tmuxDo(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", tag, "-f", "/dev/null"});
    return runArgs(args);
  }

  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories(dir);
    tmuxDo({"new-session", "-d", "-s", "main", "-x", "100", "-y", "30", "-c", dir,
            "env -i PATH=/usr/bin:/bin HOME=" + dir + " PS1='prompt> ' sh"});
    ASSERT_TRUE(waitFor([&] { return screen().find("prompt>") != std::string::npos; }));
  }
  void TearDown() override {
    run(tmux + "kill-server 2>/dev/null");
    std::filesystem::remove_all(dir);
  }

  std::string screen() { return run(tmux + "capture-pane -p -t main"); }
  // A mouse report on screen cell (col, row), 1-based: the 80 x 25 screen is centred in
  // the 100 x 30 pane, 10 columns and 2 rows in.
  static std::string mouse(int button, int col, int row, char end) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 10) + ";" +
           std::to_string(row + 2) + end;
  }
  void keys(const std::string& k) { tmuxDo({"send-keys", "-t", "main", k}); }
  void type(const std::string& text) { tmuxDo({"send-keys", "-t", "main", "-l", text}); }
  std::string flags() { return run(tmux + "display -p -t main '#{alternate_on}#{mouse_any_flag}'"); }
  bool atPrompt() {
    std::string s = screen();
    s.erase(s.find_last_not_of(" \n") + 1);
    return s.size() >= 7 && s.compare(s.size() - 7, 7, "prompt>") == 0;
  }
  bool shows(const std::string& text) {
    return waitFor([&] { return screen().find(text) != std::string::npos; });
  }

  // Starts the program in the pane; returns its process id.
  pid_t start(const std::string& binary = kPattern, const std::string& term = "xterm-256color") {
    const std::string pidFile = dir + "/pid";
    std::filesystem::remove(pidFile);
    type("sh -c 'echo $$ > " + pidFile + "; exec env TERM=" + term + " " + binary + "'; echo rc=$?");
    keys("Enter");
    pid_t pid = 0;
    waitFor([&] { return (std::ifstream(pidFile) >> pid) && pid > 0; });
    return pid;
  }
};

TEST_F(OnTmux, ShowsThePatternDecodesKeysAndMouseAndEndsOnEscape) {
  ASSERT_GT(start(), 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  EXPECT_TRUE(shows("☺☻♥♦")) << screen();
  EXPECT_EQ(flags(), "11\n") << "alternate screen and mouse tracking on";
  keys("F5");
  EXPECT_TRUE(shows("ascii   0  scan  63")) << screen();
  keys("C-Left");
  EXPECT_TRUE(shows("scan 115  shift 04")) << screen();
  type(mouse(0, 10, 5, 'M'));
  EXPECT_TRUE(shows("Mouse column 10 row  5  buttons 1  left presses 1")) << screen();
  type(mouse(0, 10, 5, 'm'));
  EXPECT_TRUE(shows("buttons 0")) << screen();
  keys("Escape");
  EXPECT_TRUE(shows("rc=0")) << screen();
  EXPECT_EQ(flags(), "00\n") << "alternate screen and mouse tracking off";
}

// A terminal without an alternate screen keeps whatever was drawn last, so the program
// clears it on the way out rather than leave its picture under the shell.
TEST_F(OnTmux, WithoutAnAlternateScreenTheEndClearsThePicture) {
  ASSERT_GT(start(kPattern, "ansi"), 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern")) << screen();
  keys("Escape");
  EXPECT_TRUE(shows("rc=0")) << screen();
  EXPECT_EQ(screen().find("Corvalin terminal test pattern"), std::string::npos) << screen();
}

TEST_F(OnTmux, TerminalComesBackSaneAfterEndingSignals) {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGABRT}) {
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return flags() == "11\n"; })) << screen();
    type("\x1b[<32;20;9M");  // mouse motion in flight at the end
    ::kill(pid, sig);
    EXPECT_TRUE(waitFor([&] { return flags() == "00\n"; })) << sig;
    // An interactive shell drops the rest of the line after a SIGINT, so no rc there.
    if (sig != SIGINT) {
      EXPECT_TRUE(shows("rc=" + std::to_string(128 + sig))) << sig << "\n" << screen();
    }
    ASSERT_TRUE(waitFor([&] { return ended(pid) && atPrompt(); })) << screen();
    const std::string mark = "sig" + std::to_string(sig);
    type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e isig | sort | tr '\\n' +; echo " + mark);
    keys("Enter");
    EXPECT_TRUE(shows("echo+icanon+isig+" + mark)) << "\n" << screen();
    EXPECT_EQ(screen().find("[<"), std::string::npos) << "no mouse report leaked into the shell";
  }
}

TEST_F(OnTmux, FatalEndRestoresThenPrintsOneLine) {
  ASSERT_GT(start(), 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  type("!");
  EXPECT_TRUE(shows("corvalin: the test pattern was ended by '!'\nrc=3")) << screen();
  EXPECT_EQ(flags(), "00\n");
}

TEST_F(OnTmux, SuspendAndResumeRepaints) {
  const pid_t pid = start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  ::kill(pid, SIGTSTP);
  ASSERT_TRUE(shows("Stopped")) << screen();
  EXPECT_EQ(flags(), "00\n") << "suspended: the shell's screen is back";
  type("fg");
  keys("Enter");
  EXPECT_TRUE(waitFor([&] { return flags() == "11\n"; })) << screen();
  EXPECT_TRUE(shows("Corvalin terminal test pattern")) << screen();
  keys("F1");
  EXPECT_TRUE(shows("scan  59")) << "keys still decode after resuming\n" << screen();
  keys("Escape");
  EXPECT_TRUE(waitFor([&] { return flags() == "00\n"; }));
}

TEST_F(OnTmux, HangUpEndsTheProgram) {
  const pid_t pid = start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  run(tmux + "kill-server");
  EXPECT_TRUE(waitFor([&] { return ended(pid); }, 2000)) << "still running after hang-up";
}

TEST_F(OnTmux, TinyTerminalShowsANotice) {
  run(tmux + "resize-window -t main -x 60 -y 20");
  ASSERT_GT(start(), 0);
  EXPECT_TRUE(shows("Corvalin needs at least 80 x 25")) << screen();
  run(tmux + "resize-window -t main -x 100 -y 30");
  EXPECT_TRUE(shows("Corvalin terminal test pattern")) << screen();
  keys("Escape");
  EXPECT_TRUE(shows("rc=0"));
}

TEST_F(OnTmux, NoticeComesBackEachTimeTheModeOutgrowsTheTerminal) {
  ASSERT_GT(start(), 0);  // 100 x 30: room for 25 rows, not for 43
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  for (int round = 0; round < 2; ++round) {
    type("#");
    EXPECT_TRUE(shows("Corvalin needs at least 80 x 43")) << round << "\n" << screen();
    run(tmux + "resize-window -t main -x 100 -y 45");
    EXPECT_TRUE(shows("Corvalin terminal test pattern")) << round << "\n" << screen();
    type("#");
    run(tmux + "resize-window -t main -x 100 -y 30");
    EXPECT_TRUE(shows("Key " + std::to_string(2 * round + 2))) << round << "\n" << screen();
  }
  keys("Escape");
  EXPECT_TRUE(shows("rc=0"));
}

// In a larger terminal the screen is centred with the margin in the terminal's own
// colours, a click lands on the cell under it, and a resize centres it again. The
// pointer shows from the first mouse report on, not in the middle of the screen before.
TEST_F(OnTmux, TheScreenIsCentredInALargerTerminal) {
  run(tmux + "resize-window -t main -x 120 -y 40");
  ASSERT_GT(start(), 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  auto row = [&](int n, const char* flags = "-p") {  // 1-based terminal row, with colours for -e
    std::string all = run(tmux + "capture-pane " + flags + " -t main"), line;
    for (size_t at = 0, i = 1; at < all.size(); ++i) {
      const size_t end = all.find('\n', at);
      if (i == size_t(n)) return all.substr(at, end - at);
      at = end == std::string::npos ? all.size() : end + 1;
    }
    return line;
  };
  const std::string title = " Corvalin terminal test pattern";
  EXPECT_EQ(row(7), "");
  EXPECT_EQ(row(8).rfind(std::string(20, ' ') + title, 0), 0u) << screen();
  EXPECT_EQ(row(8, "-p -e").rfind(std::string(20, ' ') + "\x1b[", 0), 0u) << "the margin in default colours";
  const std::string pointerRow = row(20, "-p -e"), clickRow = row(13, "-p -e");  // screen rows 13, 6
  type("\x1b[<0;31;13M");
  EXPECT_TRUE(shows("Mouse column 11 row  6  buttons 1  left presses 1")) << screen();
  type("\x1b[<0;31;13m");
  EXPECT_TRUE(shows("buttons 0")) << screen();
  EXPECT_EQ(row(20, "-p -e"), pointerRow) << "no pointer where it was before the mouse moved";
  EXPECT_NE(row(13, "-p -e"), clickRow) << "the pointer where the mouse is";
  run(tmux + "resize-window -t main -x 100 -y 30");
  EXPECT_TRUE(waitFor([&] { return row(3).rfind(std::string(10, ' ') + title, 0) == 0; })) << screen();
  keys("Escape");
  EXPECT_TRUE(shows("rc=0"));
}

// The screen under the notice cannot be seen, so nothing typed there reaches it.
TEST_F(OnTmux, KeysTypedUnderTheNoticeAreDropped) {
  run(tmux + "resize-window -t main -x 60 -y 20");
  ASSERT_GT(start(), 0);
  ASSERT_TRUE(shows("Corvalin needs at least 80 x 25")) << screen();
  type("ab");
  keys("Enter");
  type("\x1b[<0;10;5M\x1b[<0;10;5m");
  ::usleep(200000);
  run(tmux + "resize-window -t main -x 100 -y 30");
  ASSERT_TRUE(shows("Corvalin terminal test pattern")) << screen();
  type("z");
  EXPECT_TRUE(shows("Key 1 ")) << screen();
  EXPECT_TRUE(shows("left presses 0")) << screen();
  keys("Escape");
  EXPECT_TRUE(shows("rc=0"));
}

// The pattern polls three times a round and reads the clock once: its idle waits must
// still end at each tick.
TEST_F(OnTmux, ALoopThatReadsTheClockKeepsRunningWithoutInput) {
  ASSERT_GT(start(), 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  type("t");
  ASSERT_TRUE(shows("Ticks ")) << screen();
  auto ticksShown = [&] {
    const std::string s = screen();
    const size_t at = s.find("Ticks ");
    return at == std::string::npos ? -1L : std::stol(s.substr(at + 6));
  };
  const long first = ticksShown();
  EXPECT_TRUE(waitFor([&] { return ticksShown() >= first + 9; }, 3000)) << screen();
  keys("Escape");
  EXPECT_TRUE(shows("rc=0"));
}

TEST_F(OnTmux, TheApplicationStartsAndEndsCleanOnSigterm) {
  const pid_t pid = start(kBinary);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor([&] { return flags() == "11\n"; })) << screen();
  EXPECT_TRUE(shows("Corvalin")) << screen();
  ::kill(pid, SIGTERM);
  EXPECT_TRUE(shows("rc=143")) << screen();
  EXPECT_EQ(flags(), "00\n");
}

// Letters the PC's character set lacks, typed in UTF-8 on the record form, are stored as
// their likeness, as an import stores them: none goes missing unseen.
TEST_F(OnTmux, LettersThePcLacksAreTypedAsTheirLikeness) {
  ASSERT_GT(start(kBinary), 0);
  ASSERT_TRUE(shows("Corvalin")) << screen();
  type("x");
  ASSERT_TRUE(shows("Exit This Program")) << screen();
  keys("Down");
  keys("Enter");  // Add/Update Records
  ASSERT_TRUE(shows("F2-Store The Record")) << screen();
  // As bytes, whatever the locale of the tmux client: "Łukasz Żabka", Tab, "10 € 5".
  tmuxDo({"send-keys", "-t", "main", "-H", "c5", "81", "75", "6b", "61", "73", "7a", "20",
          "c5", "bb", "61", "62", "6b", "61", "09", "31", "30", "20", "e2", "82", "ac", "20", "35"});
  EXPECT_TRUE(shows("[Lukasz Zabka ")) << screen();
  EXPECT_TRUE(shows("[10 EUR 5 ")) << screen();
  keys("F2");
  EXPECT_TRUE(shows("Stored: Lukasz Zabka. The directory holds 1 contact.")) << screen();
  std::string record;
  EXPECT_TRUE(waitFor([&] {
    std::ifstream in(dir + "/corv.dir", std::ios::binary);
    record.assign(std::istreambuf_iterator<char>(in), {});
    return record.size() == 551;
  })) << record.size();
  EXPECT_EQ(record.substr(0, 13), "Lukasz Zabka ");
  EXPECT_EQ(record.substr(27, 9), "10 EUR 5 ");
  keys("F10");
  ASSERT_TRUE(shows("Exit This Program")) << screen();
  for (int k = 0; k < 5; ++k) keys("Down");
  keys("Enter");  // Exit This Program
  EXPECT_TRUE(shows("rc=0")) << screen();
}

// The PC's buffer holds 15 keys; what the terminal sent beyond that waits, not lost. A
// bracketed paste is text: an Escape or a function key's bytes in it act as no key.
TEST_F(OnTmux, TypedAndPastedTextAllArrives) {
  ASSERT_GT(start(), 0);
  ASSERT_TRUE(shows("Corvalin terminal test pattern"));
  type("abcdefghijklmnopqrst");  // twenty keys in one write
  EXPECT_TRUE(shows("Key 20    ascii 116")) << screen();
  tmuxDo({"set-buffer", "-b", "clip", std::string("ab\x1b[21~c") + "\x1b" + "d"});
  tmuxDo({"paste-buffer", "-p", "-b", "clip", "-t", "main"});
  EXPECT_TRUE(shows("Key 28    ascii 100")) << screen();  // a b [ 2 1 ~ c d
  keys("Escape");
  EXPECT_TRUE(shows("rc=0"));
}

// A press and its release in one read act as a click held longer: on the main menu a
// tap moves the bar, and a double tap chooses.
TEST_F(OnTmux, ATapInOneReadActsOnTheMainMenu) {
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "double tap" : "tap");
    ASSERT_GT(start(kBinary), 0);
    ASSERT_TRUE(shows("Corvalin")) << screen();
    type("x");  // past the title
    ASSERT_TRUE(shows("Exit This Program")) << screen();
    const std::string tap = mouse(0, 30, 14, 'M') + mouse(0, 30, 14, 'm');  // on " Exit This Program"
    type(twice ? tap + tap : tap);
    if (!twice) keys("Enter");
    EXPECT_TRUE(shows("rc=0")) << screen();
  }
}

TEST_F(OnTmux, ATapInOneReadActsInTheSelectionWindow) {
  std::string record(551, ' ');
  record.replace(0, 3, "Ann");
  std::ofstream(dir + "/corv.dir", std::ios::binary) << record;
  ASSERT_GT(start(kBinary), 0);
  ASSERT_TRUE(shows("Corvalin")) << screen();
  type("x");
  ASSERT_TRUE(shows("Exit This Program")) << screen();
  keys("Enter");
  ASSERT_TRUE(shows("Selection Window")) << screen();
  type(mouse(0, 8, 24, 'M') + mouse(0, 8, 24, 'm'));  // on "F10-Menu"
  EXPECT_TRUE(waitFor([&] { return screen().find("Selection Window") == std::string::npos; }))
      << screen();
  EXPECT_TRUE(shows("Exit This Program")) << screen();
}

TEST_F(OnTmux, RefusesTerminalsItCannotDrive) {
  const char* envs[] = {"TERM=dumb", "TERM=no-such-terminal", "-u TERM"};
  for (int i = 0; i < 3; ++i) {
    const std::string marker = "case" + std::to_string(i) + "=";
    type(std::string("env ") + envs[i] + " " + kPattern + "; echo " + marker + "$?");
    keys("Enter");
    EXPECT_TRUE(shows(marker + "2")) << envs[i] << "\n" << screen();
  }
  EXPECT_NE(run(kPattern + " 2>&1 | cat").find("not a terminal"), std::string::npos);
}

}  // namespace
