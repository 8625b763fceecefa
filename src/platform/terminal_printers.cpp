#include "platform/terminal_printers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/fdwrite.h"

extern char** environ;

namespace vpc {
namespace {

constexpr uint8_t kReady = kPrnNotBusy | kPrnSelected;
constexpr uint8_t kNotReady = kPrnTimeout | kPrnIoError;
constexpr uint8_t kBusy = kPrnTimeout;

// A printer that takes no data for this long refuses the character, so the program can
// stop, say why and answer F10 at once instead of hanging on a stuck command.
constexpr int kStallMillis = 100;
// A command that cannot run (not found, a shell error) ends at once: the first use waits
// this long to see it end, so it gives "not ready" rather than swallowing the printout.
constexpr int kStartMillis = 50;
// How long the end of a printout waits for the command to finish its job.
constexpr int kFinishMillis = 2000;

uint64_t monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

enum class Put { Written, Stalled, Failed };

// Writes what it can of `bytes` to a non-blocking descriptor, waiting a little while it
// is full, and removes what it wrote. A failure leaves its reason in errno.
Put writeSome(int fd, std::string& bytes) {
  const WriteResult r = writeAllBy(fd, bytes.data(), bytes.size(), kStallMillis);
  bytes.erase(0, r.written);
  if (r.end == WriteEnd::Done) return Put::Written;
  if (r.end == WriteEnd::TimedOut) return Put::Stalled;
  errno = r.error;
  return Put::Failed;
}

// Printed characters on their way to a descriptor, in code page 437 or as UTF-8. Control
// characters (form feed, CR, LF, backspace ...) pass unchanged: they act, not show.
class Encoder {
 public:
  bool utf8 = false;

  // A character of several bytes that went out in part counts as printed: its rest goes
  // before the next one, so a refused character is never half sent twice.
  Put put(int fd, uint8_t ch) {
    if (!rest_.empty()) {
      const Put p = writeSome(fd, rest_);
      if (p == Put::Failed) rest_.clear();
      if (p != Put::Written) return p;
    }
    const char c = static_cast<char>(ch);
    if (utf8)
      rest_ += cp437TextToUtf8(std::string_view(&c, 1));
    else
      rest_.push_back(c);
    const size_t size = rest_.size();
    const Put p = writeSome(fd, rest_);
    if (p == Put::Stalled && rest_.size() < size) return Put::Written;
    if (p != Put::Written) rest_.clear();
    return p;
  }
  void drop() { rest_.clear(); }

 private:
  std::string rest_;
};

std::string withReason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// A file or a device, opened for each printout and closed at its end, so a file that was
// moved or removed (rotated) between printouts is made afresh rather than written into
// unseen. O_NONBLOCK keeps a device or a FIFO without reader from hanging the program;
// it does nothing to a plain file.
class FilePrinter final : public PrinterDevice {
 public:
  FilePrinter(std::string path, PrintEncoding encoding) : path_(std::move(path)), encoding_(encoding) {}
  ~FilePrinter() override { close(); }

  void endJob() override { close(); }

  uint8_t print(uint8_t ch) override {
    if (!open()) return kNotReady;
    switch (out_.put(fd_, ch)) {
      case Put::Written:
        fault_.clear();
        return last_ = kReady;
      case Put::Stalled:
        fault_ = path_ + " not taking data";
        return last_ = kBusy;
      case Put::Failed:
        fault_ = withReason("cannot write " + path_, errno);
        close();
        return last_ = kNotReady;
    }
    return kNotReady;
  }

  // A printer port shows whether it takes a character; a file would only keep the probe
  // at the top of every printout.
  uint8_t probe(uint8_t ch) override {
    if (!open()) return kNotReady;
    return device_ ? print(ch) : last_;
  }

  uint8_t status() override { return open() ? last_ : kNotReady; }
  std::string fault() override { return fault_; }

 private:
  bool open() {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
      if (fd_ < 0) fault_ = withReason("cannot open " + path_, errno);
      else fault_.clear();
      struct stat st {};
      device_ = fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
      out_.utf8 = encoding_ == PrintEncoding::Utf8 || (encoding_ == PrintEncoding::Automatic && !device_);
      last_ = kReady;
    }
    return fd_ >= 0;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    out_.drop();
  }

  std::string path_;
  PrintEncoding encoding_;
  Encoder out_;
  bool device_ = false;  // a character device: a printer port
  int fd_ = -1;
  uint8_t last_ = kReady;
  std::string fault_;
};

// How a printer command ended, for the screen.
std::string endText(int status) {
  if (WIFSIGNALED(status)) return "printer command ended by signal " + std::to_string(WTERMSIG(status));
  const int code = WEXITSTATUS(status);
  if (code == 127) return "printer command not found (exit status 127)";
  return std::string("printer command ") + (code ? "failed" : "ended") + " with exit status " +
         std::to_string(code);
}

// A command fed through a pipe, started for each printout. Its output goes to /dev/null
// so it cannot scribble on the screen; a command that has gone away refuses the character
// (EPIPE), and how it ended is the fault.
class PipePrinter final : public PrinterDevice {
 public:
  PipePrinter(std::string command, PrintEncoding encoding) : command_(std::move(command)) {
    out_.utf8 = encoding != PrintEncoding::Cp437;
  }
  ~PipePrinter() override { close(kFinishMillis); }

  uint8_t print(uint8_t ch) override {
    if (!open()) return kNotReady;
    switch (out_.put(fd_, ch)) {
      case Put::Written:
        stalled_ = false;
        return kReady;
      case Put::Stalled:
        stalled_ = true;
        return kBusy;
      case Put::Failed:
        drop();
        return kNotReady;
    }
    return kNotReady;
  }

  uint8_t status() override {
    if (!open()) return kNotReady;
    return stalled_ ? kBusy : kReady;
  }

  // Ready when the command starts; the probe would be the first bytes of the printout.
  uint8_t probe(uint8_t) override { return status(); }

  // The end of its input lets the command finish the job (a spooler submits it now), and
  // how it ended can be told. One that stopped taking text is not waited for.
  void endJob() override { close(stalled_ || cutShort_ ? 0 : kFinishMillis); }

  // A command that ended while it still had text to take, or ended in failure.
  std::string fault() override {
    if (stalled_) return "printer command not taking data";
    reap(cutShort_ ? kStartMillis : 0);  // a command that went away is ending now
    if (!ended_) return cutShort_ ? "printer command stopped reading" : "";
    if (cutShort_ || !WIFEXITED(endStatus_) || WEXITSTATUS(endStatus_) != 0) return endText(endStatus_);
    return {};
  }

 private:
  bool open() {
    if (fd_ >= 0) return true;  // a command that has ended shows as EPIPE on the next write
    // After a failure start the command again at most once a second.
    if (failedAt_ != 0 && monotonicMillis() - failedAt_ < 1000) return false;
    if (!spawn()) {
      failedAt_ = monotonicMillis();
      return false;
    }
    reap(kStartMillis);
    if (!ended_) return true;
    drop();
    cutShort_ = false;  // it never had any text: it cannot run
    return false;
  }

  bool spawn() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // ignored here, but the command wants it back
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const char* args[] = {"sh", "-c", command_.c_str(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/sh", &actions, &attr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      pid_ = -1;
      return false;
    }
    fd_ = fds[1];
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    stalled_ = cutShort_ = ended_ = false;
    return true;
  }

  // Collects the command's end, waiting for it up to `millis`.
  void reap(int millis) {
    for (int waited = 0; pid_ > 0; waited += 5) {
      if (::waitpid(pid_, &endStatus_, WNOHANG) == pid_) {
        ended_ = true;
        pid_ = -1;
      } else if (waited >= millis) {
        return;
      } else {
        ::usleep(5000);
      }
    }
  }

  // The command cannot take more: the pipe goes now (no waiting, F10 must answer), the
  // command is reaped when it ends, and it is started again at most once a second.
  void drop() {
    ::close(fd_);
    fd_ = -1;
    out_.drop();
    cutShort_ = true;
    failedAt_ = monotonicMillis();
    reap(0);
  }

  // Closing the pipe ends the command's input; give it a moment to finish its output.
  void close(int millis) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    out_.drop();
    reap(millis);
  }

  std::string command_;
  Encoder out_;
  int fd_ = -1;
  pid_t pid_ = -1;
  uint64_t failedAt_ = 0;
  bool stalled_ = false;   // the last character found the pipe full for kStallMillis
  bool cutShort_ = false;  // the command went away while text was still coming
  bool ended_ = false;     // endStatus_ holds how the command ended
  int endStatus_ = 0;
};

// A port without a usable printer: never ready, and its fault says what to set.
class AbsentPrinter final : public PrinterDevice {
 public:
  explicit AbsentPrinter(std::string why) : why_(std::move(why)) {}
  uint8_t print(uint8_t) override { return kNotReady; }
  uint8_t status() override { return kNotReady; }
  std::string fault() override { return why_; }

 private:
  std::string why_;
};

// Whether /bin/sh -c would find `name` on PATH (an empty entry is the current folder).
bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  for (std::string_view rest(path);;) {
    const size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    const std::string file = (folder.empty() ? "." : folder) + "/" + name;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// CORVALIN_PRINT_ENCODING in any letter case; false for a value that names no encoding.
bool encodingFromEnvironment(PrintEncoding& encoding) {
  encoding = PrintEncoding::Automatic;
  const char* v = std::getenv("CORVALIN_PRINT_ENCODING");
  if (v == nullptr || *v == '\0') return true;
  std::string name(v);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "cp437")
    encoding = PrintEncoding::Cp437;
  else if (name == "utf-8" || name == "utf8")
    encoding = PrintEncoding::Utf8;
  else
    return false;
  return true;
}

}  // namespace

std::unique_ptr<PrinterDevice> makePrinter(const std::string& target, PrintEncoding encoding) {
  if (!target.empty() && target[0] == '|') {
    std::signal(SIGPIPE, SIG_IGN);
    return std::make_unique<PipePrinter>(target.substr(1), encoding);
  }
  return std::make_unique<FilePrinter>(target, encoding);
}

void installPrintersFromEnvironment() {
  PrintEncoding encoding{};
  const bool encodingKnown = encodingFromEnvironment(encoding);
  for (int port = 0; port < 3; ++port) {
    const std::string lpt = "LPT" + std::to_string(port + 1), name = "CORVALIN_" + lpt;
    const char* v = std::getenv(name.c_str());
    std::string target = v != nullptr ? v : "";
    if (target.empty() && port == 0 && onPath("lp")) target = "|lp";
    if (!encodingKnown)
      setPrinter(port, std::make_unique<AbsentPrinter>("CORVALIN_PRINT_ENCODING is '" +
                                                       std::string(std::getenv("CORVALIN_PRINT_ENCODING")) +
                                                       "': set it to cp437 or utf-8"));
    else if (target.empty())
      setPrinter(port, std::make_unique<AbsentPrinter>(lpt + " is not set up: set " + name +
                                                       " to a file, a device or |command"));
    else
      setPrinter(port, makePrinter(target, encoding));
  }
}

}  // namespace vpc
