// Drives a program on a pseudo-terminal and measures what a person would feel: CPU until
// the first byte reaches the terminal, CPU and wake-ups while idle at a screen, and the
// time from a key to the last byte of the screen's answer. Runs the test pattern and the
// application, both built beside this benchmark: the application at rest on its title,
// its main menu, the selection window, the call screen (a second pseudo-terminal is its
// modem) and the configuration form (keys typed into its fields), each in a fresh run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contacts/records.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// CPU nanoseconds the task has run (first field of schedstat).
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

long contextSwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long total = 0;
  while (std::getline(in, line))
    if (line.find("ctxt_switches:") != std::string::npos) total += std::atol(line.substr(line.find(':') + 1).c_str());
  return total;
}

// Reads what arrives until the line has been quiet for `quietMs`; returns the time of
// the last byte (or of the call when nothing came) and the byte count.
Clock::time_point drain(int fd, int quietMs, size_t* bytes = nullptr) {
  Clock::time_point last = Clock::now();
  char buf[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quietMs) <= 0) return last;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return last;
    last = Clock::now();
    if (bytes) *bytes += static_cast<size_t>(n);
  }
}

struct Result {
  double startupCpuMs = 0, idleCpu = 0, wakeups = 0, latencyMedianMs = 0;
  int answers = 0;
};

// Where a run rests while it is measured: the keys that lead there from the start.
struct Screen {
  const char* name;
  std::vector<const char*> keys;
  bool latency;  // also time the answers to keys, once the idle figures are taken
  bool dials;    // the keys dial the modem: proof that the run reached its screen
};

// The dial command is a few bytes, sent well before the keys' answers were drained.
bool modemDialed(int modem) {
  char buf[512];
  pollfd p{modem, POLLIN, 0};
  const ssize_t n = ::poll(&p, 1, 0) > 0 ? ::read(modem, buf, sizeof buf) : 0;
  return n > 0 && std::string(buf, size_t(n)).find("ATDT") != std::string::npos;
}

// The folder the application runs in: one contact, and a modem on COM1 that is sent
// the dial command at once (no setup line, no dial wait).
void prepareDirectory(const std::string& dir) {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Ada Lovelace");
  corvalin::setField(r.phone, "5551234567");
  corvalin::setField(r.ld, "N");
  std::ofstream(dir + "/corv.dir", std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
  corvalin::ConfigRecord c = corvalin::blankConfig();
  corvalin::setField(c.modemPort, "1");
  corvalin::setField(c.dialingMode, "T");
  corvalin::setField(c.memoHeading, "N");
  std::ofstream(dir + "/corv.cfg", std::ios::binary).write(reinterpret_cast<const char*>(&c), sizeof c);
}

bool measure(const std::string& binary, const std::string& dir, const Screen& screen,
             double idleSeconds, Result& r) {
  int modem = -1, modemSlave = -1;
  if (::openpty(&modem, &modemSlave, nullptr, nullptr, nullptr) != 0) return false;
  const std::string modemName = ::ptsname(modem);
  int master = -1;
  winsize ws{30, 100, 0, 0};
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("CORVALIN_COM1", modemName.c_str(), 1);
    ::setenv("CORVALIN_LOCK_DIR", dir.c_str(), 1);
    ::setenv("CORVALIN_SOUND", "off", 1);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pollfd p{master, POLLIN, 0};
  if (::poll(&p, 1, 5000) <= 0) return false;
  r.startupCpuMs = cpuSeconds(pid) * 1000;
  drain(master, 300);
  for (const char* k : screen.keys) {
    if (::write(master, k, std::string(k).size()) < 0) return false;
    drain(master, 300);
  }
  if (screen.dials && !modemDialed(modem)) {
    std::printf("%s: the keys did not lead to the call screen\n", screen.name);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return false;
  }

  const double cpu0 = cpuSeconds(pid);
  const long switches0 = contextSwitches(pid);
  const Clock::time_point t0 = Clock::now();
  size_t idleBytes = 0;
  while (secondsSince(t0) < idleSeconds) drain(master, 200, &idleBytes);
  const double elapsed = secondsSince(t0);
  r.idleCpu = (cpuSeconds(pid) - cpu0) * 10.0 / elapsed;
  r.wakeups = static_cast<double>(contextSwitches(pid) - switches0) / elapsed;

  std::vector<double> latencies;
  for (int i = 0; screen.latency && i < 60; ++i) {
  const char* keys[] = {"\x1b[A", "\x1b[B", "a", "b", "\x1bOP"};
    const char* k = keys[i % 5];
    const Clock::time_point sent = Clock::now();
    if (::write(master, k, std::string(k).size()) < 0) break;
    size_t answered = 0;
    const Clock::time_point last = drain(master, 40, &answered);
    if (answered > 0)  // keys the screen does not answer say nothing about latency
      latencies.push_back(std::chrono::duration<double, std::milli>(last - sent).count());
  }
  std::sort(latencies.begin(), latencies.end());
  r.latencyMedianMs = latencies.empty() ? -1 : latencies[latencies.size() / 2];
  r.answers = static_cast<int>(latencies.size());
  ::kill(pid, SIGTERM);
  drain(master, 100);
  ::close(master);
  ::close(modem);
  ::close(modemSlave);
  ::waitpid(pid, nullptr, 0);
  return true;
}

void report(const std::string& name, const Screen& screen, const Result& r) {
  std::printf("%-28s start-up CPU to first byte %6.2f ms (goal < 6)\n", name.c_str(), r.startupCpuMs);
  std::printf("%-28s idle CPU %.4f s per 10 s (goal < 0.01), %.1f wake-ups/s (goal < 20)\n", "",
              r.idleCpu, r.wakeups);
  if (screen.latency)
    std::printf("%-28s key to last byte, median %.3f ms over %d answered keys (goal < 1)\n", "",
                r.latencyMedianMs, r.answers);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path here = std::filesystem::absolute(argv[0]).parent_path();
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  char tmpl[] = "/tmp/corvalin-bench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  prepareDirectory(dir);
  const std::vector<std::pair<const char*, Screen>> runs = {
      {"corvalin_pattern", {"", {}, true, false}},
      {"corvalin", {"title", {}, true, false}},
      {"corvalin", {"main menu", {"x"}, false, false}},
      {"corvalin", {"selection window", {"x", "\r"}, false, false}},
      {"corvalin", {"call screen", {"x", "\r", "\r", "\x1bOQ"}, false, true}},
      {"corvalin", {"configuration form", {"x", "\x1b[B", "\x1b[B", "\x1b[B", "\r"}, true, false}},
  };
  int failures = 0;
  for (const auto& [name, screen] : runs) {
    const std::string binary = (here / name).string();
    if (!std::filesystem::exists(binary)) continue;
    const std::string label = *screen.name ? std::string(name) + " (" + screen.name + ")" : name;
    Result r;
    if (!measure(binary, dir, screen, idleSeconds, r)) {
      std::printf("%s: could not be driven on a pseudo-terminal\n", label.c_str());
      ++failures;
      continue;
    }
    report(label, screen, r);
  }
  std::filesystem::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
