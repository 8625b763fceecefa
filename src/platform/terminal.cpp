#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/fdwrite.h"
#include "platform/host.h"
#include "platform/terminal_input.h"
#include "platform/terminal_keydecode.h"
#include "platform/terminal_place.h"
#include "platform/terminal_present.h"
#include "platform/terminal_printers.h"
#include "platform/terminal_call.h"
#include "platform/terminal_serial.h"
#include "platform/terminal_terminfo.h"
#include "platform/terminal_ttymode.h"

namespace vpc {
namespace {

// Any-event mouse tracking (motion without buttons too, for the pointer) in SGR form.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Bracketed paste, so a pasted text arrives as typed characters and never as keys.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";
constexpr const char* kAnsiCup = "\x1b[%i%p1%d;%p2%dH";
constexpr const char* kAnsiCsr = "\x1b[%i%p1%d;%p2%dr";

uint64_t monotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::string capString(const char* name) { return terminfo::text(name); }

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Wraps the words of `text` into lines of at most `width` characters.
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines(1);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    std::string& line = lines.back();
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word.substr(0, static_cast<size_t>(width > 0 ? width : 1));
  }
  return lines;
}

class TerminalHost final : public Host {
 public:
  int in = 0, out = 1;
  // The terminal opened afresh without blocking, for the presents: a description of our
  // own, so the flag is not the shell's. -1 when it cannot be opened (then `out`).
  int presentFd = -1;
  TermCaps caps;
  Shown shown;
  KeyDecoder decoder;
  InputQueue queue;
  ScreenPlace place;
  int cols = 80, lines = 25;
  bool noticeShown = false;
  bool freshInput = false;
  bool mouseUsed = false;  // the pointer shows from the first mouse report on
  bool soundOn = true;
  bool autoMarginScrolls = false;  // the bottom-right cell scrolls when the size is exact
  std::string bell = "\a";
  std::string pendingOut;
  uint64_t startMicros = monotonicMicros();

  IdleRule idleRule;
  // A loop that polls several times a round reads the clock between only two of its
  // polls, so a clock read counts for this many polls, not for the next one alone.
  static constexpr int kClockReadPolls = 8;
  int pollsSinceClockRead = kClockReadPolls;

  void poll(Since since) override {
    const bool changed = presentNow();
    const bool busy = changed || freshInput || since == Since::Work || keysWaiting() > 0;
    const bool idle = idleRule.idleAfter(busy);
    if (since == Since::ClockRead)
      pollsSinceClockRead = 0;
    else if (pollsSinceClockRead < kClockReadPolls)
      ++pollsSinceClockRead;
    int64_t timeout = -1;
    if (!idle)
      timeout = 0;
    else if (pollsSinceClockRead < kClockReadPolls || mouseButtonHeld())
      timeout = microsToNextTick();
    freshInput = false;
    waitInput(timeout, idle);
  }

  void waitForKey() override {
    while (keysWaiting() == 0) {
      presentNow();
      waitInput(mouseButtonHeld() ? microsToNextTick() : -1, true);
    }
    freshInput = false;
  }

  uint64_t nowMicros() override { return monotonicMicros() - startMicros; }
  DateTime dateTime() override { return systemDateTime(); }

  void sleepMicros(uint64_t micros) override {
    presentNow();
    const uint64_t deadline = nowMicros() + micros;
    for (uint64_t now = nowMicros(); now < deadline; now = nowMicros()) waitSignalsOnly(deadline - now);
  }

  void sound(const std::vector<Note>& notes) override {
    if (notes.empty()) return;
    if (soundOn) pendingOut += bell;
    uint64_t ticks = 0;
    for (const Note& n : notes) ticks += n.ticks > 0 ? static_cast<uint64_t>(n.ticks) : 0;
    sleepMicros(static_cast<uint64_t>(static_cast<double>(ticks) * 1e6 / kTicksPerSecond));
  }

  void present() override { presentNow(); }

  [[noreturn]] void fatal(const std::string& message, int code) override {
    tty::leave();
    std::string line = message;
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "corvalin: %s\n", line.c_str());
    std::exit(code);
  }

  void openPresentFd() {
    const char* name = ::ttyname(out);
    if (name != nullptr) presentFd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }

  void querySize() {
    winsize ws{};
    if (::ioctl(out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols = ws.ws_col;
      lines = ws.ws_row;
    }
  }

 private:
  // The tick clock runs from this host's clock.
  int64_t microsToNextTick() {
    const uint64_t now = nowMicros();
    const uint64_t next = tickStartMicros(ticksAtMicros(now) + 1);
    return static_cast<int64_t>(next > now ? next - now : 1);
  }

  // The handlers' flags; the wake pipe is emptied only when a wait saw it readable, so
  // a present costs no system call.
  void takeSignals() {
    const bool resized = tty::takeResize();
    if (resized) querySize();
    if (tty::takeRepaint() || resized) {
      invalidate(shown);
      noticeShown = false;
    }
  }

  bool tooSmall() const { return cols < 80 || lines < textRows(); }

  void appendNotice(std::string& bytes) {
    bytes += "\x1b[0m";
    bytes += caps.clear;
    char text[160];
    std::snprintf(text, sizeof text, "The terminal is %d x %d. Corvalin needs at least 80 x %d: please make it larger.",
                  cols, lines, textRows());
    int row = 1;
    for (const std::string& l : wrapWords(text, cols)) {
      if (row > lines) break;
      bytes += terminfo::format(caps.cup.empty() ? kAnsiCup : caps.cup, row - 1, 0);
      bytes += l;
      ++row;
    }
    invalidate(shown);
  }

  // The frame presented last: video memory as it was then, but for the pointer's cell.
  // Video memory is written freely, so its rows are found changed by comparing them with
  // the frame's, and only those rows are compared cell by cell by the renderer.
  Frame frame;
  int presentedPage = -1;
  uint64_t presentedChanges = ~uint64_t{0};  // videoChanges() at the last present
  int pointerCell = -1;  // where the pointer was drawn into the frame, -1 when not
  uint16_t pointerUnder = 0;  // the cell it hides
  PointerView pointerDrawn{};

  static bool samePointer(const PointerView& a, const PointerView& b) {
    return a.andChar == b.andChar && a.andAttr == b.andAttr && a.xorChar == b.xorChar &&
           a.xorAttr == b.xorAttr;
  }
  // The cell the pointer is drawn in, -1 when it is not drawn.
  int pointerCellOf(const PointerView& p, int rows) const {
    const bool shown = mouseUsed && p.visible && p.row0 >= 0 && p.row0 < rows && p.col0 >= 0 && p.col0 < kCols;
    return shown ? p.row0 * kCols + p.col0 : -1;
  }
  // The pointer is not as the frame last drew it (or left it out).
  bool pointerMoved() const {
    const PointerView p = pointerView();
    const int cell = pointerCellOf(p, textRows());
    return cell != pointerCell || (cell >= 0 && !samePointer(p, pointerDrawn));
  }

  // A cell of video memory is the character, then the attribute: on a little-endian
  // machine the frame's cells, so a row compares and copies whole.
  static bool copyIfChanged(const uint8_t* mem, uint16_t* cells) {
    if constexpr (std::endian::native == std::endian::little) {
      if (std::memcmp(mem, cells, 2 * kCols) == 0) return false;
      std::memcpy(cells, mem, 2 * kCols);
      return true;
    }
    bool changed = false;
    for (int c = 0; c < kCols; ++c) {
      const uint16_t cell = static_cast<uint16_t>(mem[2 * c] | (mem[2 * c + 1] << 8));
      changed |= cells[c] != cell;
      cells[c] = cell;
    }
    return changed;
  }

  void composeFrame() {
    const int rows = textRows(), page = activePage();
    const uint8_t* mem = pageCells(page);
    uint64_t changed = 0;
    if (frame.rows != rows || presentedPage != page || frame.cells.empty()) {
      frame.rows = rows;
      frame.cells.assign(static_cast<size_t>(rows) * kCols, 0);
      presentedPage = page;
      pointerCell = -1;
      changed = rows >= kMaxFrameRows ? ~uint64_t{0} : (uint64_t{1} << rows) - 1;
    }
    if (pointerCell >= 0) frame.cells[static_cast<size_t>(pointerCell)] = pointerUnder;
    const PointerView p = pointerView();
    const int cell = pointerCellOf(p, rows);
    if (cell != pointerCell || (cell >= 0 && !samePointer(p, pointerDrawn))) {
      if (pointerCell >= 0) changed |= uint64_t{1} << (pointerCell / kCols);
      if (cell >= 0) changed |= uint64_t{1} << (cell / kCols);
    }
    for (int r = 0; r < rows; ++r)
      if (copyIfChanged(mem + static_cast<size_t>(r) * 2 * kCols, frame.cells.data() + static_cast<size_t>(r) * kCols))
        changed |= uint64_t{1} << r;
    if (cell >= 0) {
      uint16_t& drawn = frame.cells[static_cast<size_t>(cell)];
      pointerUnder = drawn;
      const uint8_t ch = static_cast<uint8_t>(((drawn & 0xFF) & p.andChar) ^ p.xorChar);
      const uint8_t at = static_cast<uint8_t>(((drawn >> 8) & p.andAttr) ^ p.xorAttr);
      drawn = static_cast<uint16_t>(ch | (at << 8));
    }
    pointerCell = cell;
    pointerDrawn = p;
    frame.changedRows = changed;
    int row0 = 0, col0 = 0;
    getCursor(page, row0, col0);
    uint8_t start = 0, end = 0;
    getCursorShape(start, end);
    frame.cursorVisible = !(start & 0x20) && row0 >= 0 && row0 < rows && col0 >= 0 && col0 < kCols;
    frame.cursorRow0 = row0;
    frame.cursorCol0 = col0;
    frame.blockCursor = end >= start && end - start >= 2;
    getFocus(frame.focusRow0, frame.focusCol0);
  }

  // Presents video memory; true when anything was sent.
  std::string bytes;  // of one present, kept so its room is not taken afresh each time
  bool presentNow() {
    takeSignals();
    bytes.assign(pendingOut);
    pendingOut.clear();
    if (tooSmall()) {
      if (!noticeShown) appendNotice(bytes);
      noticeShown = true;
    } else {
      noticeShown = false;  // the mode may outgrow the terminal again without a resize
      caps.lastCellScrolls = autoMarginScrolls && lines == textRows() && cols == kCols;
      placeScreen();
      // Polls come several to a key: one after nothing changed need compare nothing.
      if (videoChanges() != presentedChanges || !shown.cleared || pointerMoved()) {
        presentedChanges = videoChanges();
        composeFrame();
        renderFrame(caps, frame, shown, bytes);
      }
    }
    if (bytes.empty()) return false;
    writeAll(bytes);
    return true;
  }

  // A new place repaints all, and the full clear before it leaves the margin in the
  // terminal's default colours.
  void placeScreen() {
    centre(place, cols, lines, textRows());
    if (place.row0 == caps.originRow0 && place.col0 == caps.originCol0) return;
    caps.originRow0 = place.row0;
    caps.originCol0 = place.col0;
    invalidate(shown);
  }

  // One write(2) for the whole presentation unless the terminal takes less at a time; a
  // terminal that has not taken it all within this time (seen only when the descriptor
  // does not block) is gone.
  static constexpr int kPresentLimitMillis = 1000;
  void writeAll(const std::string& bytes) {
    size_t sent = 0;
    // A terminal with room takes it all at once, with no wait asked for first.
    if (presentFd >= 0) {
      const ssize_t n = ::write(presentFd, bytes.data(), bytes.size());
      if (n > 0) sent = static_cast<size_t>(n);
      if (sent == bytes.size()) return;
    }
    const int fd = presentFd >= 0 ? presentFd : out;
    if (writeAllBy(fd, bytes.data() + sent, bytes.size() - sent, kPresentLimitMillis).end != WriteEnd::Done)
      terminalGone();
  }

  [[noreturn]] void terminalGone() {
    tty::leave();
    std::fprintf(stderr, "corvalin: the terminal went away\n");
    std::exit(1);
  }

  static void drainWakePipe() {
    char sink[64];
    while (::read(tty::wakeFd(), sink, sizeof sink) > 0) {
    }
  }

  static timespec toTimespec(int64_t micros) {
    return timespec{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  }

  // Waits up to `timeout` microseconds (-1: no limit) for input or a signal, or less when
  // queued input comes due; decodes what arrived and feeds the machine from the queue.
  void waitInput(int64_t timeout, bool idle) {
    uint64_t now = nowMicros();
    const int64_t decodeDue = decodeDeadline(decoder, now);
    for (int64_t due : {decodeDue, queue.dueIn(now)})
      if (due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
    events.clear();
    // A sequence cut short is only ended once the terminal has been asked for the rest.
    // The clock is read again only after a wait, which may have taken time.
    if (timeout != 0 || decodeDue >= 0 || now - lookedMicros >= kLookAgainMicros)
      now = readTerminal(timeout, events);
    decodeTimeout(decoder, now, events);
    if (tooSmall()) hideFromScreen(events);
    for (InputEvent& e : events)
      if (e.kind == InputEvent::Kind::Mouse) {
        toScreen(place, e);
        mouseUsed = true;
      }
    queue.add(events);
    if (queue.feed(now, idle)) freshInput = true;
  }

  // A poll that would not wait looks at the terminal again only this long after the last
  // look: after a key the program polls a few times before it waits, and those polls
  // need ask the kernel nothing; a program that never waits still sees a key this soon.
  static constexpr uint64_t kLookAgainMicros = 1000;
  uint64_t lookedMicros = 0;
  std::vector<InputEvent> events;  // of one wait, kept so a key costs no allocation

  // One wait of up to `timeout` microseconds and one read of what the terminal sent;
  // the time after the wait.
  uint64_t readTerminal(int64_t timeout, std::vector<InputEvent>& events) {
    pollfd fds[2] = {{in, POLLIN, 0}, {tty::wakeFd(), POLLIN, 0}};
    timespec ts = toTimespec(timeout);
    if (::ppoll(fds, 2, timeout < 0 ? nullptr : &ts, nullptr) < 0 && errno != EINTR) terminalGone();
    lookedMicros = nowMicros();
    if (fds[0].revents & POLLIN) {
      char buf[4096];
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n > 0)
        decodeBytes(decoder, buf, static_cast<size_t>(n), lookedMicros, events);
      else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        terminalGone();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      terminalGone();
    }
    if (fds[1].revents & POLLIN) {
      drainWakePipe();
      takeSignals();  // a resize may have brought the notice
    }
    return lookedMicros;
  }

  // The screen is hidden under the notice: keys typed blind and clicks on what cannot be
  // seen are dropped (two blind Enters must not open a screen, nor delete); a button
  // held when the notice came is let go.
  static void hideFromScreen(std::vector<InputEvent>& events) {
    std::erase_if(events, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Key; });
    for (InputEvent& e : events) e.buttons = 0;
  }

  void waitSignalsOnly(uint64_t micros) {
    pollfd fds[2] = {{in, 0, 0}, {tty::wakeFd(), POLLIN, 0}};
    timespec ts = toTimespec(static_cast<int64_t>(micros));
    if (::ppoll(fds, 2, &ts, nullptr) <= 0) return;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) terminalGone();
    // The flags stay for the next present; an unread pipe would end every wait at once.
    if (fds[1].revents & POLLIN) drainWakePipe();
  }
};

TerminalHost& theHost() {
  static TerminalHost* h = new TerminalHost();  // outlives exit handlers
  return *h;
}

int refuse(const char* message, const char* detail = "") {
  std::fprintf(stderr, "corvalin: %s%s\n", message, detail);
  return 2;
}

void fillCaps(TerminalHost& h, const char* term) {
  const bool xtermLike = std::strncmp(term, "xterm", 5) == 0;
  const int colours = terminfo::number("colors");
  TermCaps& c = h.caps;
  c.colour = colours >= 8 && !envSet("NO_COLOR");
  c.brightColours = colours >= 16;
  c.cup = capString("cup") == kAnsiCup ? std::string() : capString("cup");
  if (std::string s = capString("clear"); !s.empty()) c.clear = s;
  c.hideCursor = capString("civis");
  c.showCursor = capString("cnorm");
  c.cursorStyle = !capString("Ss").empty() || xtermLike;
  c.ind = capString("ind");
  c.ri = capString("ri");
  c.scrollRegion = capString("csr") == kAnsiCsr && !c.ind.empty() && !c.ri.empty();
  c.backColourErase = terminfo::flag("bce");
  h.autoMarginScrolls = terminfo::flag("am") && !terminfo::flag("xenl");
  if (std::string s = capString("bel"); !s.empty()) h.bell = s;
  const char* sound = std::getenv("CORVALIN_SOUND");
  h.soundOn = !(sound && std::strcmp(sound, "off") == 0);
}

std::string enterBytes(bool mouse) {
  std::string s = capString("smcup") + capString("civis");
  if (mouse) s += std::string(kMouseOn) + kPasteOn;
  return s;
}

std::string leaveBytes(const TermCaps& caps, bool mouse) {
  std::string s = mouse ? std::string(kPasteOff) + kMouseOff : "";
  s += "\x1b[0m";
  if (caps.cursorStyle) s += capString("Se").empty() ? "\x1b[0 q" : capString("Se");
  const std::string rmcup = capString("rmcup");
  // Without an alternate screen the program's last picture would stay, with the shell
  // going on wherever the cursor was: clear it and start from the top instead.
  s += capString("cnorm") + (rmcup.empty() ? capString("clear") : rmcup);
  return s;
}

void leaveAtExit() { tty::leave(); }

}  // namespace

int runOnTerminal(int argc, char** argv, int (*program)(int argc, char** argv)) {
  if (!::isatty(STDOUT_FILENO)) return refuse("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return refuse("TERM is not set, so the terminal type is unknown");
  if (std::strcmp(term, "dumb") == 0) return refuse("the terminal type \"dumb\" cannot show a full screen");
  if (!terminfo::load(term, STDOUT_FILENO))
    return refuse("terminfo does not know the terminal type ", term);
  if (capString("cup").empty()) return refuse("this terminal cannot move its cursor: ", term);

  TerminalHost& h = theHost();
  h.in = ::isatty(STDIN_FILENO) ? STDIN_FILENO : ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (h.in < 0) return refuse("no terminal to read keys from");
  fillCaps(h, term);
  // Terminals with xterm mouse reports have bracketed paste as well.
  const bool mouse = !capString("kmous").empty() || std::strncmp(term, "xterm", 5) == 0;
  if (!tty::setup(h.in, STDOUT_FILENO, enterBytes(mouse), leaveBytes(h.caps, mouse)))
    return refuse("cannot set the terminal's modes");

  setAdapter(h.caps.colour ? Adapter::VgaColour : Adapter::Monochrome);
  installPrintersFromEnvironment();
  setSerialOpener(openTerminalSerial);
  setCallStarter(startTerminalCall);
  tty::installSignalHandlers();
  std::atexit(leaveAtExit);
  h.querySize();
  h.openPresentFd();
  installHost(&h);
  tty::enter();
  const int code = program(argc, argv);
  h.present();
  tty::leave();
  installHost(nullptr);
  if (h.presentFd >= 0) ::close(h.presentFd);
  h.presentFd = -1;
  for (int port = 0; port < 3; ++port) setPrinter(port, nullptr);  // closes pipes, waits for them
  setSerialOpener(nullptr);
  setCallStarter(nullptr);
  return code;
}

}  // namespace vpc
