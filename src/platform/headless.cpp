// The headless host: the virtual PC in memory, driven by a script, for tests.
#include "platform/headless.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "platform/cp437.h"
#include "platform/vpc.h"

namespace headless {
namespace {

// One struct serves every kind of step, so a, b and c change meaning with it: Move holds column
// and row in a and b, Press and Release hold button, column and row, and Ticks holds its count in
// a. key, fn and holds are filled only for Key, Call and Until.
struct Step {
  enum Kind { Key, Move, Press, Release, Ticks, Call, Until } kind = Key;
  vpc::BiosKey key{};
  int a = 0, b = 0, c = 0;
  std::function<void()> fn;
  std::function<bool()> holds;
};

// A printer that captures what it accepts and refuses what the test says.
class CapturePrinter : public vpc::PrinterDevice {
 public:
  CapturePrinter(std::string& out, std::function<bool(int)> fail) : out_(out), fail_(std::move(fail)) {}
  uint8_t print(uint8_t ch) override {
    // Refused calls count too, so a caller that retries a character after attempt 0 failed comes
    // back as attempt 1.
    const int attempt = attempts_++;
    if (fail_ && fail_(attempt)) return vpc::kPrnTimeout | vpc::kPrnIoError;
    out_.push_back(static_cast<char>(ch));
    return vpc::kPrnSelected | vpc::kPrnNotBusy;
  }
  uint8_t status() override { return vpc::kPrnSelected | vpc::kPrnNotBusy; }

 private:
  // Refers to the port's entry in the host's `printed` map, which keeps its address as other ports
  // are added. The printer must be detached before the host is deleted.
  std::string& out_;
  std::function<bool(int)> fail_;
  int attempts_ = 0;
};

// A serial port that captures what is sent to it, or refuses as the test says.
struct SerialLine {
  std::string sent;
  std::string answer;  // what the modem sends back, read at the port's next read
  std::string openRefusal, sendRefusal;
};

class CaptureSerial : public vpc::SerialDevice {
 public:
  explicit CaptureSerial(SerialLine& line) : line_(line) {}
  bool sendLine(const std::string& text, std::string& message) override {
    if (!line_.sendRefusal.empty()) {
      message = line_.sendRefusal;
      return false;
    }
    line_.sent += text + "\r\n";
    return true;
  }
  void read(std::string& bytes) override {
    // The whole answer goes over in one read and is then cleared, so the next read adds nothing
    // unless the test has queued more.
    bytes += line_.answer;
    line_.answer.clear();
  }

 private:
  SerialLine& line_;
};

class HeadlessHost : public vpc::Host {
 public:
  Options options;
  std::deque<Step> script;
  std::vector<std::vector<vpc::Note>> tunes;
  std::map<int, std::string> printed;
  std::map<int, SerialLine> serial;
  uint64_t now = 0;
  // Once set it stands still: neither sleeps nor ticks move it along with `now`.
  std::optional<vpc::DateTime> wallClock;  // the system's until a test sets one
  int buttons = 0;
  int x = 0, y = 0;
  vpc::IdleRule idleRule;
  bool freshInput = false;
  std::vector<uint8_t> shown;  // the active page as of the previous poll
  int stalledPolls = 0;        // polls since a step was last applied

  // The idle rule of host.h: a step is applied when the program is idle, as a person
  // acts once the screen is at rest. A step after a holding until() applies at once.
  void poll(Since since) override {
    // frameChanged() comes first because it also refreshes the snapshot. Skipped by the short
    // circuit, it would report the same change again on a later poll.
    const bool busy = frameChanged() || freshInput || since == Since::Work ||
                      vpc::keysWaiting() > 0;
    const bool idle = idleRule.idleAfter(busy);
    // Cleared before apply() below, which sets it again so that the next poll counts as busy.
    freshInput = false;
    const bool due = passUntils();
    // Another until() may now be in front and not hold. It blocks the steps behind it even when
    // the program is idle.
    if ((idle || due) && !script.empty() && script.front().kind != Step::Until) {
      apply();
      return;
    }
    // Passing an until() does not reset this count, only apply() does. With a limit of 10000, the
    // 10001st poll in a row without a step throws.
    if (++stalledPolls > options.idlePollLimit) throw ScriptExhausted(stallMessage());
  }

  void waitForKey() override {
    // Goes on until a step really leaves a key in the buffer, since mouse, tick and call steps
    // bring none of their own. The idle rule plays no part here: a blocked program is at rest
    // already.
    while (vpc::keysWaiting() == 0) {
      passUntils();
      if (script.empty() || script.front().kind == Step::Until) throw ScriptExhausted(
          script.empty() ? "headless: the program waits for a key but the script is exhausted"
                         : "headless: the program waits for a key but until() does not hold");
      apply();
    }
  }

  uint64_t nowMicros() override { return now; }
  vpc::DateTime dateTime() override { return wallClock ? *wallClock : vpc::systemDateTime(); }
  void sleepMicros(uint64_t micros) override { now += micros; }

  void sound(const std::vector<vpc::Note>& notes) override {
    // The tune is recorded and its length added to the virtual clock at once, so no real time
    // passes.
    tunes.push_back(notes);
    int total = 0;
    for (const auto& n : notes) total += n.ticks;
    advance(total);
  }

  void present() override {}
  void fatal(const std::string& message, int code) override { throw FatalExit(message, code); }

  // The script must not be empty. An until() that does not hold is dropped by apply(), so this
  // always shortens the script, and deliver() cannot stick on a condition.
  void deliverNext() {
    if (!passUntils()) apply();
  }

  void advance(int n) {
    if (n <= 0) return;
    // Lands on the start of a tick, so a partly elapsed tick counts as whole: from the middle of
    // tick 5, advance(2) gives the start of tick 7.
    now = vpc::tickStartMicros(vpc::ticksAtMicros(now) + n);
  }

 private:
  void mouseTo(int col, int row) {
    // Turns 1-based cells into positions 8 units apart: column 80 becomes 632, row 25 becomes 192.
    x = (col - 1) * 8;
    y = (row - 1) * 8;
  }

  // Takes the leading until() steps that hold; true when one was taken.
  bool passUntils() {
    bool taken = false;
    while (!script.empty() && script.front().kind == Step::Until && script.front().holds()) {
      script.pop_front();
      taken = true;
    }
    return taken;
  }

  bool frameChanged() {
    const uint8_t* page = vpc::pageMemory(vpc::activePage());
    const size_t bytes = size_t(vpc::textRows()) * vpc::kCols * 2;
    // The size is compared first, so a change of row count counts as a change of screen and
    // std::equal never runs past the current page. The empty snapshot of a new host makes the
    // first poll busy.
    if (shown.size() == bytes && std::equal(shown.begin(), shown.end(), page)) return false;
    shown.assign(page, page + bytes);
    return true;
  }

  std::string stallMessage() const {
    if (script.empty()) return "headless: the program keeps polling but the script is exhausted";
    if (script.front().kind == Step::Until)
      return "headless: the program is idle but until() does not hold";
    return "headless: the program never comes to rest, so the script cannot go on";
  }

  void apply() {
    stalledPolls = 0;
    freshInput = true;
    // The step leaves the queue before it runs, so a Call that queues more steps or throws does
    // not find itself still in front.
    Step s = std::move(script.front());
    script.pop_front();
    switch (s.kind) {
      case Step::Key: vpc::pushKey(s.key); break;
      case Step::Move: mouseTo(s.a, s.b); vpc::mouseReport(x, y, buttons); break;
      case Step::Press:
        mouseTo(s.b, s.c);
        // Buttons add up across steps: left then right held gives 1 | 2 = 3, and releasing the
        // left leaves 2.
        buttons |= 1 << buttonBit(s.a);
        vpc::mouseReport(x, y, buttons);
        break;
      case Step::Release:
        mouseTo(s.b, s.c);
        buttons &= ~(1 << buttonBit(s.a));
        vpc::mouseReport(x, y, buttons);
        break;
      case Step::Ticks: advance(s.a); break;
      case Step::Call: s.fn(); break;
      case Step::Until: break;  // only deliverNext() gets here, and it drops the step
    }
  }

  // Test buttons are 1 left, 2 right, 3 middle; the driver's mask bits are 0, 1, 2.
  static int buttonBit(int button) { return button == 2 ? 1 : button == 3 ? 2 : 0; }
};

HeadlessHost* theHost = nullptr;

// Starts a host with default options on first use. A later start() replaces that host, and
// whatever was queued on it is lost.
HeadlessHost& host() {
  if (!theHost) start();
  return *theHost;
}

// Callers that need more than numbers complete the new step through script.back() right after this
// returns.
void push(Step::Kind kind, int a = 0, int b = 0, int c = 0) {
  Step s;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.c = c;
  host().script.push_back(std::move(s));
}

std::unique_ptr<vpc::SerialDevice> openSerial(int com, std::string& message) {
  SerialLine& line = host().serial[com];
  if (!line.openRefusal.empty()) {
    message = line.openRefusal;
    return nullptr;
  }
  // The device only refers to the line, which stays in the host's map, so answers, refusals and
  // sent text outlast closing and reopening the port.
  return std::make_unique<CaptureSerial>(line);
}

const uint8_t* cell(int row, int col) {
  // Two bytes a cell, character then attribute: row 2, column 3 is at (80 + 2) * 2 = 164. Nothing
  // checks the range.
  return vpc::pageMemory(vpc::activePage()) + ((row - 1) * vpc::kCols + (col - 1)) * 2;
}

}  // namespace

void start(const Options& options) {
  // Removes any earlier host first, so script, captured output and clock begin afresh with each
  // start.
  stop();
  vpc::setMouseInstalled(options.mouse);
  vpc::reset();
  vpc::setAdapter(options.adapter);
  vpc::setTextRows(options.rows);
  theHost = new HeadlessHost();
  theHost->options = options;
  vpc::installHost(theHost);
  vpc::setSerialOpener(openSerial);
}

void stop() {
  if (!theHost) return;
  vpc::installHost(nullptr);
  // Printers and serial ports hold references into the host's maps, so they go before the host is
  // deleted.
  for (int port = 0; port < 3; ++port) vpc::setPrinter(port, nullptr);
  for (int com = 1; com <= 2; ++com) vpc::serialClose(com);
  vpc::setSerialOpener(nullptr);
  delete theHost;
  theHost = nullptr;
}

void key(uint8_t ascii, uint8_t scan, uint8_t shift) {
  push(Step::Key);
  host().script.back().key = {ascii, scan, shift};
}

void keys(const std::string& text) {
  // One key for each byte, with scan code 0. A UTF-8 character of two bytes would arrive as two
  // keys.
  for (unsigned char c : text) key(c);
}

void extended(uint8_t scan, uint8_t shift) { key(0, scan, shift); }
void mouseMove(int col, int row) { push(Step::Move, col, row); }
void mousePress(int button, int col, int row) { push(Step::Press, button, col, row); }
void mouseRelease(int button, int col, int row) { push(Step::Release, button, col, row); }
void ticks(int n) { push(Step::Ticks, n); }

void call(std::function<void()> fn) {
  push(Step::Call);
  host().script.back().fn = std::move(fn);
}

void until(std::function<bool()> holds) {
  push(Step::Until);
  host().script.back().holds = std::move(holds);
}

size_t stepsLeft() { return host().script.size(); }

void deliver() {
  while (!host().script.empty()) host().deliverNext();
}
void advanceTicks(int n) { host().advance(n); }
uint64_t nowMicros() { return host().now; }
void setDateTime(const vpc::DateTime& when) { host().wallClock = when; }

std::string rowBytes(int row) { return textAt(row, 1, vpc::kCols); }

std::string rowText(int row) { return vpc::cp437ToUtf8(rowBytes(row)); }

std::string textAt(int row, int col, int length) {
  std::string out;
  // A length beyond the last column runs on into the next row: textAt(1, 79, 4) reads two cells of
  // row 1 and two of row 2.
  for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(cell(row, col + i)[0]));
  return out;
}

uint8_t charAt(int row, int col) { return cell(row, col)[0]; }
uint8_t attrAt(int row, int col) { return cell(row, col)[1]; }

std::string screenDump() {
  std::string out;
  for (int r = 1; r <= vpc::textRows(); ++r) out += rowText(r) + "\n";
  return out;
}

std::vector<std::vector<vpc::Note>> tunes() { return host().tunes; }

void attachPrinter(int port) { attachPrinter(port, nullptr); }

void attachPrinter(int port, std::function<bool(int attempt)> fail) {
  std::string& out = host().printed[port];
  // Attaching again starts the port over, with its captured text emptied and attempts counted from
  // 0. The map uses the test's numbers 1 to 3, the machine 0 to 2.
  out.clear();
  vpc::setPrinter(port - 1, std::make_unique<CapturePrinter>(out, std::move(fail)));
}

std::string printed(int port) { return host().printed[port]; }

std::string serialSent(int com) { return host().serial[com].sent; }

// Answers pile up until the port is read, and may be queued before the program opens it.
void serialAnswer(int com, const std::string& bytes) { host().serial[com].answer += bytes; }

void refuseSerialOpen(int com, const std::string& message) {
  host().serial[com].openRefusal = message;
}

void refuseSerialSend(int com, const std::string& message) {
  host().serial[com].sendRefusal = message;
}

}  // namespace headless
