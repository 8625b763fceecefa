// The machine state of the virtual PC. Everything here is plain memory the system's code
// reads and writes; only polls and waits reach the installed host.
#include "platform/vpc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host.h"

namespace vpc {
namespace {

// 80 x 50 cells of two bytes make 8000. Pages are separate arrays of this size, so pageSizeBytes()
// is a figure to report, not the distance between pages here.
constexpr int kPageBytes = kCols * kMaxRows * 2;
// 16 slots for 15 keys: head equal to tail can then mean only an empty buffer.
constexpr int kSlots = kKeyBufferSize + 1;  // one slot stays free, as in the BIOS ring

// Functions 16h and 17h copy this struct as raw bytes, so its members must stay plain values: no
// strings, containers or owning pointers. Positions and limits are in pixels, 8 to a cell.
struct MouseDriver {
  bool installed = true;
  int x = 0, y = 0, buttons = 0;
  // The pointer shows at 0. Function 1 counts up no further than 0 and function 2 counts down
  // without limit, so two hides need two shows.
  int showCounter = -1;
  int presses[3] = {}, pressX[3] = {}, pressY[3] = {};
  int releases[3] = {}, releaseX[3] = {}, releaseY[3] = {};
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
  // The low byte works on the character, the high byte on the attribute. With these defaults
  // attribute 07h becomes (07h AND 77h) XOR 77h = 70h, and the character stays as it is.
  uint16_t screenMask = 0x77FF, cursorMask = 0x7700;
  bool changeSeen = true;  // the program has asked for the buttons since they last changed
};

struct Machine {
  uint8_t pages[kPages][kPageBytes];
  int rows = 25;
  int active = 0;
  int cursorRow[kPages] = {}, cursorCol[kPages] = {};
  uint8_t cursorStart = 6, cursorEnd = 7;
  int focusRow = -1, focusCol = -1;
  uint64_t videoChanges = 0;  // see videoChanges()
  Adapter adapter = Adapter::VgaColour;
  BiosKey keys[kSlots];
  // Next key to take and next free slot, both in 0..15.
  int head = 0, tail = 0;
  uint8_t shift = 0;
  MouseDriver mouse;
  std::unique_ptr<PrinterDevice> printers[3];
  SerialOpener serialOpener = nullptr;
  std::unique_ptr<SerialDevice> serialPorts[2];
  CallStarter callStarter = nullptr;
  std::unique_ptr<CallProcess> call;
  // The program looked at the clock, or did something paced by it, since the last poll. Used up by
  // pollHost() and by a wait in readKey().
  bool clockRead = false;
  bool work = false;
};

// Not owned, and null until installHost(), so each use checks it first.
Host* theHost = nullptr;

// Built on first use: hooks register during static initialisation, in any order.
std::vector<void (*)()>& resetHooks() {
  // Allocated and never freed, so the list does not depend on the order of static destruction
  // either.
  static auto* hooks = new std::vector<void (*)()>();
  return *hooks;
}

void blankPages(Machine& m) {
  for (auto& page : m.pages)
    for (int i = 0; i < kPageBytes; i += 2) {
      page[i] = ' ';
      page[i + 1] = 0x07;
    }
}

// Declared early because machine() needs it before its definition.
void resetMouse(struct MouseDriver& d, int rows);

// Created on first use and never destroyed, so signal and exit paths can still read it.
Machine& machine() {
  // The initialiser must work on `fresh` alone: a call back into machine() from here would
  // re-enter the static's own initialisation, which is undefined. That is why the two helpers take
  // their target as an argument.
  static Machine* m = [] {
    auto* fresh = new Machine();
    blankPages(*fresh);
    resetMouse(fresh->mouse, fresh->rows);
    return fresh;
  }();
  return *m;
}

int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

uint64_t hostNow() { return theHost ? theHost->nowMicros() : 0; }

// Tells the host what the program did since the last poll. Work outranks a clock read, and a held
// mouse button counts as a clock read.
void pollHost() {
  Machine& m = machine();
  if (!theHost) return;
  Host::Since since = Host::Since::OnlyPolled;
  if (m.work)
    since = Host::Since::Work;
  else if (m.clockRead || m.mouse.buttons != 0)
    since = Host::Since::ClockRead;
  // Cleared before the call, so whatever is noted while the host polls counts towards the next
  // poll.
  m.clockRead = false;
  m.work = false;
  theHost->poll(since);
}

void clampMouse(MouseDriver& d) {
  d.x = clampTo(d.x, d.minX, d.maxX);
  d.y = clampTo(d.y, d.minY, d.maxY);
}

// Power-on state for the given mode, keeping only whether a driver exists. 25 rows give maxY 199
// and y 100; 50 rows give 399 and 200.
void resetMouse(MouseDriver& d, int rows) {
  bool installed = d.installed;
  d = MouseDriver{};
  d.installed = installed;
  d.maxY = rows * 8 - 1;
  d.x = 320;
  d.y = (rows * 8) / 2;
}

// Functions 5 and 6 take the driver's button index (0 left, 1 right, 2 middle).
void buttonData(int* count, int* px, int* py, int& ax, int& bx, int& cx, int& dx) {
  const MouseDriver& d = machine().mouse;
  // Taken before bx is overwritten with the count. An index outside 0..2 falls to the nearest
  // button.
  int b = clampTo(bx, 0, 2);
  ax = d.buttons;
  bx = count[b];
  cx = px[b];
  dx = py[b];
  // Asking clears the count, so each press or release is reported once; the position stays for
  // later calls.
  count[b] = 0;
}

constexpr int kMouseStateSize = sizeof(MouseDriver);

}  // namespace

// ---- Video ----------------------------------------------------------------------------

uint8_t* pageMemory(int page) {
  Machine& m = machine();
  // The count moves when the pointer is handed out, not when cells are written. Code that writes
  // through a pointer kept from before a present leaves the count unchanged, so fetch the pointer
  // again for each round of drawing.
  ++m.videoChanges;
  return m.pages[clampTo(page, 0, kPages - 1)];
}
const uint8_t* pageCells(int page) { return machine().pages[clampTo(page, 0, kPages - 1)]; }
uint64_t videoChanges() { return machine().videoChanges; }
int textRows() { return machine().rows; }

void setTextRows(int rows) {
  Machine& m = machine();
  ++m.videoChanges;
  // A row count other than 43 or 50 becomes 25.
  m.rows = (rows == 43 || rows == 50) ? rows : 25;
  // The limit only comes down here: 50 to 25 rows cuts 399 to 199, while 25 to 50 leaves 199 until
  // function 0 or 8 sets another.
  m.mouse.maxY = std::min(m.mouse.maxY, m.rows * 8 - 1);
  if (m.mouse.maxY < m.mouse.minY) m.mouse.maxY = m.rows * 8 - 1;
  clampMouse(m.mouse);
}

int activePage() { return machine().active; }
void setActivePage(int page) {
  ++machine().videoChanges;
  machine().active = clampTo(page, 0, kPages - 1);
}
int videoMode() { return machine().adapter == Adapter::Monochrome ? 7 : 3; }

// Somewhat more than the cells take: 25 rows fill 4000 bytes and report 4096, 43 fill 6880 and
// report 7168, 50 fill 8000 and report 8192.
uint16_t pageSizeBytes() {
  switch (machine().rows) {
    case 43: return 0x1C00;
    case 50: return 0x2000;
    default: return 0x1000;
  }
}

void getCursor(int page, int& row0, int& col0) {
  const Machine& m = machine();
  int p = clampTo(page, 0, kPages - 1);
  row0 = m.cursorRow[p];
  col0 = m.cursorCol[p];
}

void setCursor(int page, int row0, int col0) {
  Machine& m = machine();
  int p = clampTo(page, 0, kPages - 1);
  // Only a real move counts as a change, so setting the same position again gives the host nothing
  // to redraw. The page is clamped, but row and column are stored as given.
  if (m.cursorRow[p] != row0 || m.cursorCol[p] != col0) ++m.videoChanges;
  m.cursorRow[p] = row0;
  m.cursorCol[p] = col0;
}

void getCursorShape(uint8_t& start, uint8_t& end) {
  start = machine().cursorStart;
  end = machine().cursorEnd;
}

void setCursorShape(uint8_t start, uint8_t end) {
  Machine& m = machine();
  if (m.cursorStart != start || m.cursorEnd != end) ++m.videoChanges;
  m.cursorStart = start;
  m.cursorEnd = end;
}

void getFocus(int& row0, int& col0) {
  row0 = machine().focusRow;
  col0 = machine().focusCol;
}

void setFocus(int row0, int col0) {
  Machine& m = machine();
  if (m.focusRow != row0 || m.focusCol != col0) ++m.videoChanges;
  m.focusRow = row0;
  m.focusCol = col0;
}

uint8_t biosByte(uint16_t offset) {
  const Machine& m = machine();
  const bool mono = m.adapter == Adapter::Monochrome;
  switch (offset) {
    case 0x17: return m.shift;
    case 0x49: return static_cast<uint8_t>(videoMode());
    case 0x4A: return kCols;
    // Low byte first, as the word lies in memory: 43 rows give 1C00h, so 4Ch reads 00h and 4Dh
    // reads 1Ch.
    case 0x4C: return pageSizeBytes() & 0xFF;
    case 0x4D: return pageSizeBytes() >> 8;
    case 0x62: return static_cast<uint8_t>(m.active);
    case 0x63: return mono ? 0xB4 : 0xD4;
    case 0x84: return static_cast<uint8_t>(mono ? 24 : m.rows - 1);
    default: return 0;
  }
}

DisplayCombination readDisplayCombination() {
  if (machine().adapter != Adapter::VgaColour) return {0x00, 0x00};  // not supported
  return {0x1A, 0x08};
}

EgaInformation readEgaInformation() {
  // BL comes back as the 10h the function was called with, the sign that no EGA BIOS answered.
  if (machine().adapter != Adapter::VgaColour) return {0x10, 0x00, 0x00};  // no EGA
  return {0x03, 0x00, 0x09};
}

uint8_t readStatusPort(uint16_t) { return 0x00; }

void setAdapter(Adapter a) {
  ++machine().videoChanges;
  machine().adapter = a;
}
Adapter adapter() { return machine().adapter; }

// ---- Keyboard -------------------------------------------------------------------------

bool keyStatus(BiosKey* next) {
  // Polling comes before the look at the buffer, so a key the host pushes during the poll is
  // reported by this same call.
  pollHost();
  const Machine& m = machine();
  if (m.head == m.tail) return false;
  if (next) *next = m.keys[m.head];
  return true;
}

BiosKey readKey() {
  Machine& m = machine();
  // The host is asked to wait only when the buffer is empty; keys already typed ahead are returned
  // without any call to it. The wait takes the place of a poll, so the activity flags are cleared
  // as in pollHost().
  if (m.head == m.tail && theHost) {
    m.clockRead = false;
    m.work = false;
    theHost->waitForKey();
  }
  // Still empty when there is no host or its wait ended without a key: the caller gets an all-zero
  // key and the shift flags keep their value.
  if (m.head == m.tail) return {};
  BiosKey k = m.keys[m.head];
  m.head = (m.head + 1) % kSlots;
  m.shift = k.shift;
  return k;
}

void rewriteKeyBuffer(const BiosKey* keys, int count) {
  Machine& m = machine();
  // At most 15 keys also keeps tail within the slots and, when full, different from head.
  count = clampTo(count, 0, kKeyBufferSize);
  for (int i = 0; i < count; ++i) m.keys[i] = keys[i];
  m.head = 0;
  m.tail = count;
}

uint8_t shiftFlags() { return machine().shift; }

bool pushKey(const BiosKey& key) {
  Machine& m = machine();
  int next = (m.tail + 1) % kSlots;
  // With head 0 and tail 15 the next slot is 0, which is head: 15 keys wait and the new one is
  // refused.
  if (next == m.head) return false;
  m.keys[m.tail] = key;
  m.tail = next;
  return true;
}

int keysWaiting() {
  const Machine& m = machine();
  // Adding kSlots covers a wrapped buffer: head 14 and tail 2 give (2 - 14 + 16) % 16 = 4 keys, in
  // slots 14, 15, 0 and 1.
  return (m.tail - m.head + kSlots) % kSlots;
}

// ---- Mouse driver ---------------------------------------------------------------------

bool mouseVectorInstalled() { return machine().mouse.installed; }

void mouseInterrupt(int& ax, int& bx, int& cx, int& dx, uint8_t* buffer) {
  Machine& m = machine();
  MouseDriver& d = m.mouse;
  // Without a driver the registers come back untouched, so a reset call leaves ax at 0 instead of
  // -1.
  if (!d.installed) return;
  switch (ax) {
    case 0x00:
      resetMouse(d, m.rows);
      ax = -1;
      bx = 2;
      break;
    case 0x01:
      if (d.showCounter < 0) ++d.showCounter;
      break;
    case 0x02:
      --d.showCounter;
      break;
    case 0x03:
      // The poll may deliver a mouseReport() that changes the buttons and clears changeSeen, so
      // the flag is set and the state read only afterwards.
      pollHost();
      d.changeSeen = true;
      bx = d.buttons;
      cx = d.x;
      dx = d.y;
      break;
    case 0x04:
      d.x = cx;
      d.y = dx;
      clampMouse(d);
      break;
    case 0x05:
      pollHost();
      d.changeSeen = true;
      buttonData(d.presses, d.pressX, d.pressY, ax, bx, cx, dx);
      break;
    case 0x06:
      pollHost();
      d.changeSeen = true;
      buttonData(d.releases, d.releaseX, d.releaseY, ax, bx, cx, dx);
      break;
    case 0x07:
      // The two limits may come in either order. A pointer outside the new window is moved to its
      // edge at once.
      d.minX = std::min(cx, dx);
      d.maxX = std::max(cx, dx);
      clampMouse(d);
      break;
    case 0x08:
      d.minY = std::min(cx, dx);
      d.maxY = std::max(cx, dx);
      clampMouse(d);
      break;
    case 0x0A:
      // bx 0 selects the software text pointer; requests for another kind are ignored.
      if (bx == 0) {
        d.screenMask = static_cast<uint16_t>(cx);
        d.cursorMask = static_cast<uint16_t>(dx);
      }
      break;
    case 0x15:
      bx = kMouseStateSize;
      break;
    case 0x16:
      if (buffer) std::memcpy(buffer, &d, kMouseStateSize);
      break;
    case 0x17:
      if (buffer) {
        // The buffer must hold a block saved by function 16h from this same struct layout, since
        // the bytes are taken over unchecked.
        std::memcpy(&d, buffer, kMouseStateSize);
        // This call was answered, so a driver exists, whatever the restored block says.
        d.installed = true;
      }
      break;
    default:
      break;
  }
}

void mouseReport(int x, int y, int buttons) {
  MouseDriver& d = machine().mouse;
  if (!d.installed) return;
  d.x = x;
  d.y = y;
  // Clamped before the button loop, so recorded press and release positions lie inside the window
  // too.
  clampMouse(d);
  buttons &= 7;
  if (buttons != d.buttons) d.changeSeen = false;
  for (int b = 0; b < 3; ++b) {
    const int bit = 1 << b;
    // Compares the new mask with the old one, so d.buttons must be updated only after the loop.
    // Going from 1 to 2 in a single report counts a release of the left button and a press of the
    // right.
    if ((buttons & bit) && !(d.buttons & bit)) {
      ++d.presses[b];
      d.pressX[b] = d.x;
      d.pressY[b] = d.y;
    } else if (!(buttons & bit) && (d.buttons & bit)) {
      ++d.releases[b];
      d.releaseX[b] = d.x;
      d.releaseY[b] = d.y;
    }
  }
  d.buttons = buttons;
}

PointerView pointerView() {
  const MouseDriver& d = machine().mouse;
  PointerView v{};
  v.visible = d.installed && d.showCounter >= 0;
  v.col0 = d.x / 8;
  v.row0 = d.y / 8;
  v.andChar = d.screenMask & 0xFF;
  v.andAttr = d.screenMask >> 8;
  v.xorChar = d.cursorMask & 0xFF;
  v.xorAttr = d.cursorMask >> 8;
  return v;
}

bool mouseButtonHeld() { return machine().mouse.buttons != 0; }
bool mouseChangeSeen() { return machine().mouse.changeSeen; }

// ---- Clock ----------------------------------------------------------------------------

uint32_t tickCount() {
  // Marks a program that watches the clock, so that the next poll can tell it from one that only
  // checks for keys.
  machine().clockRead = true;
  return static_cast<uint32_t>(ticksAtMicros(hostNow()) % kTicksPerDay);
}

void waitTickChange() {
  if (!theHost) return;
  const uint64_t now = theHost->nowMicros();
  // tickStartMicros() rounds up, so this moment already belongs to the new tick. Tick 1 starts at
  // 54926 microseconds: from 50000 the sleep is 4926. The loop below covers a sleep that ends
  // early.
  const uint64_t next = tickStartMicros(ticksAtMicros(now) + 1);
  theHost->sleepMicros(next > now ? next - now : 0);
  while (ticksAtMicros(theHost->nowMicros()) <= ticksAtMicros(now)) theHost->sleepMicros(1);
  machine().clockRead = true;
}

void sleepMicros(uint32_t micros) {
  if (theHost) theHost->sleepMicros(micros);
  machine().clockRead = true;
}

// Unlike tickCount(), this does not mark the clock as read.
DateTime dateTime() { return theHost ? theHost->dateTime() : systemDateTime(); }

DateTime systemDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// ---- Speaker --------------------------------------------------------------------------

void playNotes(const std::vector<Note>& notes) {
  if (theHost) theHost->sound(notes);
  machine().clockRead = true;
}

// ---- Printers -------------------------------------------------------------------------

namespace {

constexpr uint8_t kNoPrinter = kPrnTimeout | kPrnIoError;

// The pointer is borrowed: setPrinter() or reset() on this port destroys the device behind it.
PrinterDevice* printerOn(int port) {
  return port >= 0 && port <= 2 ? machine().printers[port].get() : nullptr;
}

}  // namespace

uint8_t printerPrint(int port, uint8_t ch) {
  noteWork();
  PrinterDevice* p = printerOn(port);
  return p ? p->print(ch) : kNoPrinter;
}

uint8_t printerProbe(int port, uint8_t ch) {
  noteWork();
  PrinterDevice* p = printerOn(port);
  return p ? p->probe(ch) : kNoPrinter;
}

uint8_t printerStatus(int port) {
  noteWork();
  PrinterDevice* p = printerOn(port);
  return p ? p->status() : kNoPrinter;
}

void printerEndJob(int port) {
  noteWork();
  if (PrinterDevice* p = printerOn(port)) p->endJob();
}

// Does not note work, so a screen can ask again and again without changing how the host paces its
// polls.
std::string printerFault(int port) {
  PrinterDevice* p = printerOn(port);
  return p ? p->fault() : std::string();
}

void setPrinter(int port, std::unique_ptr<PrinterDevice> device) {
  // Replacing a device destroys the old one, and a null device leaves the port without a printer.
  // With a port out of range the device passed in is destroyed on return.
  if (port >= 0 && port <= 2) machine().printers[port] = std::move(device);
}

// ---- Serial ports ---------------------------------------------------------------------

namespace {

// Two levels of null: no slot means no such port, while a slot holding null means a port that is
// closed.
std::unique_ptr<SerialDevice>* serialSlot(int com) {
  return com == 1 || com == 2 ? &machine().serialPorts[com - 1] : nullptr;
}

}  // namespace

void setSerialOpener(SerialOpener opener) { machine().serialOpener = opener; }

bool serialOpen(int com, std::string& message) {
  noteWork();
  Machine& m = machine();
  auto* slot = serialSlot(com);
  if (!slot) {
    message = "COM" + std::to_string(com) + ": no such port";
    return false;
  }
  // The old device must go before the opener runs; assignment alone would destroy it only after
  // the new one had been opened on the same port. If opening fails, the port therefore stays
  // closed.
  slot->reset();
  if (!m.serialOpener) {
    message = "COM" + std::to_string(com) + ": no serial ports on this machine";
    return false;
  }
  *slot = m.serialOpener(com, message);
  return *slot != nullptr;
}

bool serialSendLine(int com, const std::string& text, std::string& message) {
  noteWork();
  auto* slot = serialSlot(com);
  if (!slot || !*slot) {
    message = "COM" + std::to_string(com) + ": not open";
    return false;
  }
  return (*slot)->sendLine(text, message);
}

void serialRead(int com, std::string& bytes) {
  noteWork();
  auto* slot = serialSlot(com);
  if (slot && *slot) (*slot)->read(bytes);
}

void serialClose(int com) {
  auto* slot = serialSlot(com);
  // Returns before noting work, so a SerialPortGuard leaving scope after the port was closed has
  // no effect.
  if (!slot || !*slot) return;
  noteWork();
  slot->reset();
}

bool serialIsOpen(int com) {
  auto* slot = serialSlot(com);
  return slot && *slot;
}

// ---- Dial command ---------------------------------------------------------------------

void setCallStarter(CallStarter starter) { machine().callStarter = starter; }

bool callStart(const std::vector<std::string>& args, std::string& message) {
  noteWork();
  Machine& m = machine();
  // Ends the previous command before the new one starts, so a failed start leaves no command at
  // all.
  m.call.reset();
  if (!m.callStarter) {
    message = "no dial commands on this machine";
    return false;
  }
  m.call = m.callStarter(args, message);
  return m.call != nullptr;
}

CallNews callPoll() {
  Machine& m = machine();
  CallNews news;
  if (!m.call) return news;
  // The end is looked at first, so the output read after it is all there will be.
  news.ended = m.call->ended(news.status);
  m.call->read(news.output);
  // Let go only after the last output has been read; the exit status is already in `news`, and
  // later polls return empty news.
  if (news.ended) m.call.reset();
  if (news.ended || !news.output.empty())
    m.work = true;
  else
    m.clockRead = true;
  return news;
}

void callStop() {
  Machine& m = machine();
  if (!m.call) return;
  noteWork();
  m.call->stop();
  m.call.reset();
}

// Stays true after a command has ended by itself, until callPoll() notices the end.
bool callRunning() { return machine().call != nullptr; }

// ---- Activity and lifetime ------------------------------------------------------------

void noteWork() { machine().work = true; }

// The installed host and the presence of a mouse driver survive. The serial opener and the call
// starter do not, so whoever needs them must set them again afterwards.
void reset() {
  Machine& m = machine();
  const bool mouseInstalled = m.mouse.installed;
  for (auto& p : m.printers) p.reset();
  for (auto& p : m.serialPorts) p.reset();
  m.serialOpener = nullptr;
  m.call.reset();
  m.callStarter = nullptr;
  m.rows = 25;
  m.active = 0;
  std::fill(std::begin(m.cursorRow), std::end(m.cursorRow), 0);
  std::fill(std::begin(m.cursorCol), std::end(m.cursorCol), 0);
  m.cursorStart = 6;
  m.cursorEnd = 7;
  m.focusRow = m.focusCol = -1;
  m.adapter = Adapter::VgaColour;
  m.head = m.tail = 0;
  m.shift = 0;
  m.mouse = MouseDriver{};
  m.mouse.installed = mouseInstalled;
  resetMouse(m.mouse, m.rows);
  m.clockRead = m.work = false;
  blankPages(m);
  // Hooks run last and so find the machine already fresh. Their order across source files is not
  // fixed, so no hook may rely on another having run.
  for (void (*hook)() : resetHooks()) hook();
}

// Only the function is kept, and it is never removed from the list.
ResetHook::ResetHook(void (*fn)()) { resetHooks().push_back(fn); }

// Flips the flag alone; position, counts and limits keep their values.
void setMouseInstalled(bool installed) { machine().mouse.installed = installed; }

// The caller keeps ownership: the host must outlive its installation or be replaced first, with
// null to detach it.
void installHost(Host* host) { theHost = host; }
Host* host() { return theHost; }

void fatalExit(const std::string& message, int code) {
  // A host may leave by throwing, so callers can be unwound from here. With no host, or if this
  // call returns, the message goes to stderr and the process exits.
  if (theHost) theHost->fatal(message, code);
  std::fprintf(stderr, "corvalin: %s\n", message.c_str());
  std::exit(code);
}

}  // namespace vpc
