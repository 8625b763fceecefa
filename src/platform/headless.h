// The headless host: the virtual PC in memory for tests. A virtual clock moves only when
// the program waits or the test advances it; input comes from a script the program
// consumes as it polls; screen, speaker, printer and serial output are readable.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"

namespace headless {

// Thrown out of a poll when the program waits for input and the script is exhausted,
// so a test fails clearly instead of hanging.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown by the headless host's fatal(): the program's orderly end on an error.
struct FatalExit : std::runtime_error {
  int code;
  FatalExit(const std::string& message, int c) : std::runtime_error(message), code(c) {}
};

struct Options {
  vpc::Adapter adapter = vpc::Adapter::VgaColour;
  bool mouse = true;
  int rows = 25;
  // Polls allowed without applying a step (script exhausted, until() not holding, or a
  // program that never comes to rest) before ScriptExhausted ends the run.
  int idlePollLimit = 10000;
};

// Resets the virtual PC and installs the headless host with a virtual clock at tick 0.
void start(const Options& options = {});
void stop();

// ---- Script --------------------------------------------------------------------------
// A step is applied when the program is idle by the rule of host.h (it has drawn what
// it will draw and waits for input), or when it blocks waiting for a key. So a script
// says what a person does, never how often a loop polls.
void key(uint8_t ascii, uint8_t scan = 0, uint8_t shift = 0);
void keys(const std::string& text);           // ordinary keys, one step each
void extended(uint8_t scan, uint8_t shift = 0); // ASCII 0 + scan code
void mouseMove(int col, int row);             // 1-based cell; buttons keep their state
void mousePress(int button, int col, int row); // button 1 left, 2 right, 3 middle
void mouseRelease(int button, int col, int row);
void ticks(int n);                             // advances the virtual clock n ticks
void call(std::function<void()> fn);           // runs a check in the middle of a run
// The steps after it wait until `holds` is true, checked at every poll, and the first
// of them then applies at once: how a test lets go of a button that repeats its action.
void until(std::function<bool()> holds);
size_t stepsLeft();

// ---- Direct control -----------------------------------------------------------------
// Applies every scripted step now, for tests that drive the machine without a program.
void deliver();
void advanceTicks(int n);
uint64_t nowMicros();
// The date and time the program reads from now on (the system's until this is called).
void setDateTime(const vpc::DateTime& when);

// ---- Reading the screen (active page) -----------------------------------------------
std::string rowText(int row);   // 80 columns as UTF-8
std::string rowBytes(int row);  // 80 columns as code page 437 bytes
std::string textAt(int row, int col, int length);  // code page 437 bytes
uint8_t charAt(int row, int col);
uint8_t attrAt(int row, int col);
std::string screenDump();       // all rows as UTF-8, one line each

// ---- Captured output (printer ports numbered 1..3 = LPT1..LPT3) ------------------------
std::vector<std::vector<vpc::Note>> tunes();
// A printer that takes everything; its output is read with printed().
void attachPrinter(int port);
// A printer that refuses characters: fail(index) says whether attempt `index`
// (0-based count of print calls on this port) fails.
void attachPrinter(int port, std::function<bool(int attempt)> fail);
std::string printed(int port);

// ---- Serial ports (1 = COM1, 2 = COM2) -------------------------------------------------
// Every port opens and takes what is sent, unless the test refuses it.
std::string serialSent(int com);  // every line sent since start(), CR LF included
// The modem sends `bytes` back: the port's next read gets them.
void serialAnswer(int com, const std::string& bytes);
// Opening the port fails with `message` (an empty message: it opens again).
void refuseSerialOpen(int com, const std::string& message);
// Sending on the port fails with `message` (an empty message: it takes data again).
void refuseSerialSend(int com, const std::string& message);

}  // namespace headless
