// --import on an input without end: the built program reads it as a stream, stops as
// soon as it can be no vCard or CSV, and says so, in little memory and little time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Each case is a shell command that feeds corvalin an endless input; runBounded measures it, and
// the test checks the exit status, the message, the time and the memory. The cases share one data
// folder, which must still hold no contacts at the end.
const std::string kBinary = std::string(CORVALIN_BINARY_DIR) + "/corvalin";

struct Finished {
  // Stays -1 when the shell is ended by a signal, as at the time limit. Otherwise it is the status
  // of the pipeline's last command, which is corvalin.
  int code = -1;
  double seconds = 0;
  // The largest single process among the shell and the children it waited for, not their sum.
  long peakKib = 0;
  std::string err;
};

// `command` run by the shell with standard error kept; killed after ten seconds.
Finished runBounded(const std::string& command) {
  char errName[] = "/tmp/corvalin-input-err-XXXXXX";
  const int err = ::mkstemp(errName);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(err, 2);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Finished f;
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    // The child leads its own process group, so the negative pid also kills the endless `yes`. The
    // blocking wait4 after it reaps the shell.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
      ::kill(-pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  f.peakKib = usage.ru_maxrss;
  // Opened anew by name to read from the start, as the child's writes moved the offset it shares
  // with `err`.
  std::ifstream in(errName);
  f.err.assign(std::istreambuf_iterator<char>(in), {});
  ::close(err);
  ::unlink(errName);
  return f;
}

// GCC defines a macro and Clang answers through __has_feature; that test is nested because a
// compiler without __has_feature could not parse it.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(ImportInput, AnEndlessInputEndsPromptlyWithAMessageInLittleMemory) {
  char tmpl[] = "/tmp/corvalin-input-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  struct Case {
    std::string what, command, says;
  } cases[] = {
      {"/dev/zero", kBinary + " --dir " + folder + " --import /dev/zero", "a zero byte"},
      {"yes on standard input", "yes | " + kBinary + " --dir " + folder + " --import -",
       "neither vCard nor CSV"},
      {"endless cards inside a card", "yes BEGIN:VCARD | " + kBinary + " --dir " + folder + " --import -",
       "nested more than 16 deep"},
      {"the same card without end",
       "yes 'BEGIN:VCARD\nFN:Ann\nEND:VCARD' | " + kBinary + " --dir " + folder + " --import -",
       "more than 32767 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished f = runBounded(c.command);
    EXPECT_EQ(f.code, 1) << f.err;
    EXPECT_NE(f.err.find(c.says), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("nothing added"), std::string::npos) << f.err;
    EXPECT_LT(f.seconds, 5.0);
    // The sanitizers' own shadow memory is no measure of the program's.
    if (!sanitized()) EXPECT_LT(f.peakKib, 64 * 1024);
  }
  EXPECT_FALSE(fs::exists(folder + "/corv.uid"));
  // file_size throws for a missing file, so existence is asked first; a missing and an empty
  // corv.dir both pass.
  EXPECT_EQ(fs::exists(folder + "/corv.dir") ? fs::file_size(folder + "/corv.dir") : 0u, 0u);
  fs::remove_all(folder);
}

}  // namespace
