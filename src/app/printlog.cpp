// Main-menu item 5: prints the call log on LPT1, 19 entries a page, F10 stops.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/printing.h"
#include "contacts/appendfile.h"
#include "contacts/datafile.h"
#include "contacts/recordtext.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/printer.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

constexpr int kEntriesPerPage = 19;

[[noreturn]] void logFailure(const char* what) {
  vpc::fatalExit(std::string("Cannot ") + what + " " + kCallLogFile + ": " +
                 std::strerror(errno));
}

// False when the printer refused some of the text: printing stops there and says why,
// rather than losing the rest of the log without a word.
bool print(const std::string& text) {
  int16_t result = 0;
  console::printerWrite(kPrinterPort, text, result);
  return result == -1;
}

bool printLine(const std::string& text) { return print(text + "\r\n"); }

bool atEnd(std::FILE* log) {
  int c = std::getc(log);
  if (c == EOF) {
    if (std::ferror(log)) logFailure("read");
    return true;
  }
  std::ungetc(c, log);
  return false;
}

// One line without its CR LF; false at the end of the file.
bool readLine(std::FILE* log, std::string& line) {
  if (atEnd(log)) return false;
  line.clear();
  for (int c; (c = std::getc(log)) != EOF && c != '\n';) line += char(c);
  if (std::ferror(log)) logFailure("read");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// False when the printer refused text.
bool printEntries(std::FILE* log) {
  const std::string rule(80, '_');
  if (!printLine("                      Corvalin Call Log As Of " + longDateText()) ||
      !printLine("") || !printLine(rule))
    return false;
  int16_t entries = 0;
  int16_t keyCode = 0;
  std::string line;
  while (!atEnd(log)) {
    ++entries;
    for (int i = 0; i < 3 && readLine(log, line); ++i)
      if (!printLine(line)) return false;
    if (entries == kEntriesPerPage) {
      if (!print("\f") || !printLine(rule)) return false;
      entries = 0;
    }
    const int16_t key = console::getKey();
    if (key < 0) keyCode = int16_t(-key);
    if (keyCode == console::kScanF10) break;
  }
  return true;
}

}  // namespace

void printCallLog() {
  console::mouseHide();
  createIfMissing(kCallLogFile);  // a missing log exists, empty, from here on
  showBuiltInScreen(console::preparingPrintScreen);
  if (!waitUntilPrinterReady()) {
    console::mouseShow();
    return;
  }
  showBuiltInScreen(console::printingLogScreen);
  // Closed on every way out, the fatal end of a read error included. Opened as every data
  // file is, so a pipe put there since is refused, not waited on.
  std::string problem;
  const int fd = openDataFile(kCallLogFile, O_RDONLY, problem);
  if (fd < 0 && !problem.empty()) vpc::fatalExit(problem);
  if (fd < 0) logFailure("open");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(::fdopen(fd, "rb"), std::fclose);
  if (!log) {
    const int err = errno;
    ::close(fd);
    errno = err;
    logFailure("open");
  }
  endPrintout(printEntries(log.get()));
  console::mouseShow();
}

}  // namespace corvalin
