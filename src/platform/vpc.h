// The virtual PC: the machine state the system was written against (text video memory,
// BIOS data bytes and video services, the keyboard type-ahead buffer, the mouse driver,
// the clock-tick counter, the speaker, the printers and the serial ports). All of the system's own code
// reads and writes this state as if it were the hardware; a Host (host.h) connects it to
// a real terminal or to the in-memory test host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

// ---- Video memory -------------------------------------------------------------------

constexpr int kCols = 80;
constexpr int kMaxRows = 50;
constexpr int kPages = 8;

// Cells of one page, row by row: byte 2k is the character (code page 437), 2k+1 its
// attribute. Sized for 80 x 50; a page of the current mode uses the first rows x 80 cells.
uint8_t* pageMemory(int page);
// The same for reading only: the host's present, which must not count as a change.
const uint8_t* pageCells(int page);
// A count that moves whenever what the screen shows may have changed (video memory handed
// out for writing, the mode, page, adapter, cursor or focus set): a host that saw the same
// count, and the same pointer (pointerView), at its last present has nothing new to show.
uint64_t videoChanges();
int textRows();          // 25, 43 or 50
void setTextRows(int rows);  // mode switch (clears nothing; the caller redraws)
int activePage();
void setActivePage(int page);
int videoMode();         // 3 (colour text) or 7 (monochrome text)
uint16_t pageSizeBytes(); // BIOS word 0040h:004Ch

// Cursor position per page, 0-based like the video BIOS (function 02h/03h).
void getCursor(int page, int& row0, int& col0);
void setCursor(int page, int row0, int col0);
// Cursor shape in scan lines (function 01h); bit 5 of start (20h) hides the cursor.
void getCursorShape(uint8_t& start, uint8_t& end);
void setCursorShape(uint8_t start, uint8_t end);
inline void hideCursor() { setCursorShape(0x20, 0); }
// The cell a screen reader should follow while the cursor is hidden (the highlight of a
// menu or list, the text of a box), 0-based on the active page; row -1 when there is none.
// Not PC hardware: the terminal host rests the terminal's cursor there.
void getFocus(int& row0, int& col0);
void setFocus(int row0, int col0);

// BIOS data area bytes at segment 0040h, by offset: 63h (CRT controller port low byte,
// D4h colour or B4h monochrome), 4Ch/4Dh (page size word), 84h (rows minus one),
// 17h (keyboard shift flags). Other offsets read 0.
uint8_t biosByte(uint16_t offset);

// Answers of the video BIOS that display detection asks for.
struct DisplayCombination { uint8_t al, bl; };          // function 1Ah subfunction 0
struct EgaInformation { uint8_t bl, bh, cl; };          // function 12h BL=10h
DisplayCombination readDisplayCombination();
EgaInformation readEgaInformation();
// Status port 3BAh/3DAh read (bit 0 retrace, bit 7 vertical sync on a Hercules card).
uint8_t readStatusPort(uint16_t port);

// The adapter a host presents. Colour: VGA with analog colour display (1Ah answers
// AL=1Ah BL=08h, controller byte D4h). Monochrome: a monochrome display adapter (no 1Ah,
// no EGA, controller byte B4h, mode 7). Cga: a colour graphics adapter (no 1Ah, no EGA,
// controller byte D4h), which has 25 rows only.
enum class Adapter { VgaColour, Monochrome, Cga };
void setAdapter(Adapter a);
Adapter adapter();

// ---- Keyboard -----------------------------------------------------------------------

// Shift flag bits as at 0040h:0017h.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;

struct BiosKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;  // modifiers the key was typed with; become the shift flags when read
};

constexpr int kKeyBufferSize = 15;

// Interrupt 16h function 01h: polls the host for input (presenting the screen first),
// then reports whether a key waits and which, without taking it.
bool keyStatus(BiosKey* next = nullptr);
// Interrupt 16h function 00h: waits (sleeping in the host) until a key is there, takes it
// and sets the shift flags from its modifiers.
BiosKey readKey();
// Rewrites the buffer: head to its start, the keys, tail after the last (at most 15 kept).
void rewriteKeyBuffer(const BiosKey* keys, int count);
uint8_t shiftFlags();
// Host side: appends a typed key; false (key dropped) when the buffer is full.
bool pushKey(const BiosKey& key);
int keysWaiting();

// ---- Mouse driver (interrupt 33h) ---------------------------------------------------

// True when a mouse driver is installed (its interrupt vector is not 0).
bool mouseVectorInstalled();
// Host side: whether the machine has a mouse driver at all.
void setMouseInstalled(bool installed);
// The driver call: functions 0 reset, 1 show, 2 hide, 3 state, 4 set position,
// 5 press data, 6 release data, 7 horizontal limits, 8 vertical limits, 0Ah text pointer,
// 15h state size, 16h save state, 17h restore state. Registers in, registers out.
// Functions 16h/17h take the state buffer as `buffer` (at least the size function 15h gives).
void mouseInterrupt(int& ax, int& bx, int& cx, int& dx, uint8_t* buffer = nullptr);

// Host side: a mouse report in pixels (8 x 8 a cell) and the button mask (1 left,
// 2 right, 4 middle). Kept inside the confinement window; presses counted per button.
void mouseReport(int x, int y, int buttons);

// What the host needs to draw the software text pointer.
struct PointerView {
  bool visible;             // show counter is 0 or more
  int col0, row0;           // cell under the pointer, 0-based
  uint8_t andChar, andAttr; // screen mask (function 0Ah CX) split into char and attribute
  uint8_t xorChar, xorAttr; // pointer mask (function 0Ah DX)
};
PointerView pointerView();
bool mouseButtonHeld();
// Whether the program has read the buttons (state, press or release data) since the
// last report that changed them: a host holds the next change back until it has.
bool mouseChangeSeen();

// ---- Clock --------------------------------------------------------------------------

constexpr double kTicksPerSecond = 18.2065;
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Host microseconds and ticks convert exactly through the rate 182065 / 10^10 per
// microsecond, so every host and the machine agree on where a tick begins.
constexpr uint64_t kTickRateNum = 182065, kTickRateDen = 10000ull * 1000000ull;
constexpr uint64_t ticksAtMicros(uint64_t micros) { return micros * kTickRateNum / kTickRateDen; }
constexpr uint64_t tickStartMicros(uint64_t tick) {
  return (tick * kTickRateDen + kTickRateNum - 1) / kTickRateNum;
}

// BIOS tick counter (0040h:006Ch): ticks since midnight, wrapping at kTicksPerDay.
uint32_t tickCount();
// Sleeps until the tick counter has changed once (the host advances its virtual clock).
void waitTickChange();
// Sleeps about `micros` microseconds (busy delays of the system become these).
void sleepMicros(uint32_t micros);

// The date and time of day (DOS functions 2Ah/2Ch), local time, from the host.
struct DateTime {
  int year, month, day;      // month 1-12
  int hour, minute, second;  // 24-hour
};
DateTime dateTime();
// The system's local date and time: what the terminal host reports.
DateTime systemDateTime();

// ---- Speaker ------------------------------------------------------------------------

struct Note { int hertz; int ticks; };
// Plays a sequence of notes, waiting out their durations.
void playNotes(const std::vector<Note>& notes);

// ---- Printers LPT1-LPT3 -------------------------------------------------------------

// Printer BIOS status bits.
constexpr uint8_t kPrnTimeout = 0x01, kPrnIoError = 0x08, kPrnSelected = 0x10,
                  kPrnOutOfPaper = 0x20, kPrnAck = 0x40, kPrnNotBusy = 0x80;

// A printer target: a file, a device or a command pipe (terminal_printers.h), or a
// test fake.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Offers one character; returns the status byte after the attempt.
  virtual uint8_t print(uint8_t ch) = 0;
  // Offers a character that only tests readiness: a printer port prints it; a file or a
  // command keeps it out of the printout and reports whether it opens or starts.
  virtual uint8_t probe(uint8_t ch) { return print(ch); }
  virtual uint8_t status() = 0;
  // The printout is complete: a command gets the end of its input and finishes the job.
  virtual void endJob() {}
  // Why the device has stopped taking data (or why what it took may not have printed),
  // in plain words for the screen; empty while all is well.
  virtual std::string fault() { return {}; }
};

// port 0..2 = LPT1..LPT3. Without a device the status is time-out, not selected.
uint8_t printerPrint(int port, uint8_t ch);
uint8_t printerProbe(int port, uint8_t ch);
uint8_t printerStatus(int port);
void printerEndJob(int port);
std::string printerFault(int port);
void setPrinter(int port, std::unique_ptr<PrinterDevice> device);

// ---- Serial ports COM1/COM2 ----------------------------------------------------------

// An open serial port: the real termios device (terminal_serial.h) or the headless
// host's capture. Destroying it closes the port (the modem hangs up).
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Sends `text` followed by CR LF; false with a one-line message for the screen.
  virtual bool sendLine(const std::string& text, std::string& message) = 0;
  // Appends what the modem has sent back since the last read; never waits.
  virtual void read(std::string& bytes) = 0;
};

// How the host opens COM`com` (1 or 2): a device, or nullptr with a one-line message
// for the screen (the port, its device and the reason in plain words).
using SerialOpener = std::unique_ptr<SerialDevice> (*)(int com, std::string& message);
void setSerialOpener(SerialOpener opener);

// com 1 or 2. Without an opener a port cannot be opened. Opening an open port reopens it.
bool serialOpen(int com, std::string& message);
bool serialSendLine(int com, const std::string& text, std::string& message);
// Appends what the port received since the last read (nothing when it is not open).
void serialRead(int com, std::string& bytes);
void serialClose(int com);
bool serialIsOpen(int com);

// Closes the port when it goes out of scope, so an error unwinding past it (the headless
// host's fatal end) does not leave the port open or its lock behind.
struct SerialPortGuard {
  int com;
  explicit SerialPortGuard(int c) : com(c) {}
  ~SerialPortGuard() { serialClose(com); }
  SerialPortGuard(const SerialPortGuard&) = delete;
  SerialPortGuard& operator=(const SerialPortGuard&) = delete;
};

// ---- Dial command ----------------------------------------------------------------------

// A command that places a call (terminal_call.h): started from an argument vector, its
// output read as it comes. Destroying it ends it, as stop() does.
class CallProcess {
 public:
  virtual ~CallProcess() = default;
  // Appends what the command printed since the last read; never waits.
  virtual void read(std::string& output) = 0;
  // True once the command has ended, with its exit status (minus the signal that ended it).
  virtual bool ended(int& status) = 0;
  // Ends a running command: SIGTERM, then SIGKILL after a short grace.
  virtual void stop() = 0;
};

// How the host starts a command: a process, or nullptr with a one-line message.
using CallStarter = std::unique_ptr<CallProcess> (*)(const std::vector<std::string>& args,
                                                    std::string& message);
void setCallStarter(CallStarter starter);

// One command at a time. Starting ends the one before.
bool callStart(const std::vector<std::string>& args, std::string& message);
// What the command printed since the last look, and whether it has ended (then `status`
// holds its exit status, or minus the signal that ended it, and the machine lets go of it). While it runs the host watches
// at the pace of the clock; news counts as work.
struct CallNews {
  std::string output;
  bool ended = false;
  int status = 0;
};
CallNews callPoll();
// Ends the command if it still runs.
void callStop();
bool callRunning();

// Ends the command when it goes out of scope, however the screen is left.
struct CallGuard {
  CallGuard() = default;
  ~CallGuard() { callStop(); }
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;
};

// ---- Activity, for the host's idle policy ----------------------------------------------

// The system did work other than polling: the next poll must not block. The machine's
// entry points for the printers, the serial ports and the disk (vpc_disk.h) note it, so
// the system's own code never does.
void noteWork();

// ---- The program's end -----------------------------------------------------------------

// The program's orderly end on an error it cannot go on from, through the installed host
// (the terminal host restores the terminal first; the headless host throws).
[[noreturn]] void fatalExit(const std::string& message, int code = 1);

// ---- Machine lifetime -----------------------------------------------------------------

// Resets every part of the machine to its power-on state (used by hosts and tests),
// then runs every registered reset hook.
void reset();

// State of the program's own modules that must start afresh with a new machine (what
// display detection found, whether a mouse driver answered, the entry field, the DOS
// error number, calibrations) registers its reset with a hook at namespace scope, so
// reset() is the one place that makes a fresh PC.
struct ResetHook {
  explicit ResetHook(void (*fn)());
};

}  // namespace vpc
