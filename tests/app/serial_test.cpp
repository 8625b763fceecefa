#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>

#include <fstream>

#include <gtest/gtest.h>

#include <chrono>

#include "app_fixture.h"
#include "platform/terminal_serial.h"

namespace {

using apptest::Pty;
using apptest::fileText;

class SerialPortTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    // The base class goes first because dir_ and path() are used below.
    AppTest::SetUp();
    ASSERT_FALSE(pty.slaveName.empty());
    setenv("CORVALIN_COM1", pty.slaveName.c_str(), 1);
    setenv("CORVALIN_LOCK_DIR", dir_.c_str(), 1);
    // The lock is named after the last part of the device path, so /dev/pts/4 gives LCK..4.
    lockFile = path("LCK.." + pty.slaveName.substr(pty.slaveName.rfind('/') + 1));
  }
  void TearDown() override {
    // The environment belongs to the whole process; a value left behind would point later tests at
    // a pseudo-terminal that is gone.
    unsetenv("CORVALIN_COM1");
    unsetenv("CORVALIN_LOCK_DIR");
    AppTest::TearDown();
  }
  void writeLock(const std::string& text) { std::ofstream(lockFile) << text; }

  Pty pty;
  std::string lockFile;
  vpc::SerialPort port;
  std::string message;
};

// A process id that is certainly not running: a child that has been reaped.
pid_t deadPid() {
  pid_t child = fork();
  // _exit keeps the child from running the exit handlers and flushing the buffers it inherited
  // from the test program.
  if (child == 0) _exit(0);
  // Until it is reaped, an ended child still occupies its process id and can look alive.
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SerialPortTest, OpensRawAt1200EightNoneOneAndSendsCrLfLines) {
  ASSERT_TRUE(vpc::openSerialPort(1, port, message)) << message;
  struct termios tio{};
  // Line settings belong to the terminal and not to a descriptor, so the test's own slave
  // descriptor shows what the port code set.
  ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B1200));
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B1200));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // CLOCAL makes the line usable without a carrier signal, and HUPCL drops the modem control lines
  // at the last close, which hangs up.
  EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
  EXPECT_NE(tio.c_cflag & HUPCL, 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // With output processing on, the terminal could turn the line feed into CR LF and the modem
  // would get an extra carriage return.
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  ASSERT_TRUE(vpc::sendSerialLine(port, "ATZ", message)) << message;
  EXPECT_EQ(pty.drain(), "ATZ\r\n");
  vpc::closeSerialPort(port);
  EXPECT_EQ(port.fd, -1);
}

// The modem's answers are read as they are there, never waited for.
TEST_F(SerialPortTest, ReadsWhatTheModemSentWithoutWaiting) {
  ASSERT_TRUE(vpc::openSerialPort(1, port, message)) << message;
  std::string got;
  const auto before = std::chrono::steady_clock::now();
  vpc::readSerial(port, got);
  EXPECT_EQ(got, "");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
  ASSERT_EQ(::write(pty.master, "\r\nBUSY\r\n", 8), 8);
  for (int i = 0; i < 2000 && got.size() < 8; ++i) {
    vpc::readSerial(port, got);
    if (got.size() < 8) usleep(1000);
  }
  EXPECT_EQ(got, "\r\nBUSY\r\n");  // as sent: no CR to LF on a raw line
  vpc::closeSerialPort(port);
  vpc::readSerial(port, got);  // a closed port reads nothing
  EXPECT_EQ(got, "\r\nBUSY\r\n");
}

TEST_F(SerialPortTest, LockFileHeldWhileOpenAndRemovedOnClose) {
  ASSERT_TRUE(vpc::openSerialPort(1, port, message)) << message;
  char expected[16];
  // The process id is right-aligned in ten columns and followed by a line feed, so 1234 is stored
  // after six blanks.
  snprintf(expected, sizeof expected, "%10d\n", int(getpid()));
  EXPECT_EQ(fileText(lockFile), expected);
  EXPECT_EQ(apptest::fileMode(lockFile), 0644u);
  {
    // A second opener in the same process sees the port locked by us.
    vpc::SerialPort other;
    EXPECT_FALSE(vpc::openSerialPort(1, other, message));
    EXPECT_NE(message.find("locked by process " + std::to_string(getpid())),
              std::string::npos)
        << message;
  }
  // The refused opener must leave the lock alone, since it belongs to the port that is still open.
  EXPECT_TRUE(std::filesystem::exists(lockFile));
  vpc::closeSerialPort(port);
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

// The machine's port opened by the terminal host: the guard closes it on an error.
TEST_F(SerialPortTest, GuardClosesWhenAnErrorUnwinds) {
  vpc::setSerialOpener(vpc::openTerminalSerial);
  try {
    // The guard is made before the port is opened and is the only thing here that closes it, so
    // the missing lock file at the end shows that its destructor ran.
    vpc::SerialPortGuard guard(1);
    ASSERT_TRUE(vpc::serialOpen(1, message)) << message;
    ASSERT_TRUE(vpc::serialSendLine(1, "ATZ", message)) << message;
    EXPECT_EQ(pty.drain(), "ATZ\r\n");
    EXPECT_TRUE(std::filesystem::exists(lockFile));
    throw std::runtime_error("fatal end");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

TEST_F(SerialPortTest, LiveLockMeansBusyStaleLockIsReplaced) {
  writeLock("         1\n");  // init is always alive
  EXPECT_FALSE(vpc::openSerialPort(1, port, message));
  EXPECT_EQ(message, "COM1 (" + pty.slaveName + "): in use, locked by process 1");
  EXPECT_EQ(fileText(lockFile), "         1\n");

  // Two blanks and an unpadded number differ from the ten-column form, so the process id must be
  // read without relying on a fixed width.
  writeLock("  " + std::to_string(deadPid()) + "\n");
  ASSERT_TRUE(vpc::openSerialPort(1, port, message)) << message;
  EXPECT_EQ(std::stol(fileText(lockFile)), long(getpid()));
  vpc::closeSerialPort(port);
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

// A lock without a pid may be another opener's, caught between creating and writing it.
TEST_F(SerialPortTest, EmptyOrUnreadableLockIsBusyUntilAnEmptyOneIsOld) {
  writeLock("");
  EXPECT_FALSE(vpc::openSerialPort(1, port, message));
  EXPECT_EQ(message, "COM1 (" + pty.slaveName + "): in use, its lock file cannot be read");

  // The empty file is made to look a minute old. Age is all that separates an abandoned lock from
  // one whose process id is about to be written.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60);
  std::filesystem::last_write_time(lockFile, old);
  ASSERT_TRUE(vpc::openSerialPort(1, port, message)) << message;
  vpc::closeSerialPort(port);

  // A folder exists under the lock's name but yields no process id, so the port counts as busy.
  std::filesystem::create_directory(lockFile);  // a lock that cannot be read as a file
  EXPECT_FALSE(vpc::openSerialPort(1, port, message));
  EXPECT_EQ(message, "COM1 (" + pty.slaveName + "): in use, its lock file cannot be read");
  std::filesystem::remove(lockFile);
}

TEST_F(SerialPortTest, FailuresAreOneLineMessagesAndLeaveNoLock) {
  // Another program holding the device's flock.
  ASSERT_EQ(flock(pty.slave, LOCK_EX | LOCK_NB), 0);
  // flock belongs to an open file description. The port code opens the device anew, so the test's
  // lock conflicts with it even within one process.
  EXPECT_FALSE(vpc::openSerialPort(1, port, message));
  EXPECT_EQ(message, "COM1 (" + pty.slaveName + "): in use by another program");
  EXPECT_FALSE(std::filesystem::exists(lockFile));
  // Released so that the last case, which uses COM1 again, fails for its own reason.
  flock(pty.slave, LOCK_UN);

  setenv("CORVALIN_COM2", path("ttyNone").c_str(), 1);
  EXPECT_FALSE(vpc::openSerialPort(2, port, message));
  EXPECT_EQ(message, "COM2 (" + path("ttyNone") + "): no such device");
  EXPECT_FALSE(std::filesystem::exists(path("LCK..ttyNone")));

  std::ofstream(path("plain")) << "x";
  setenv("CORVALIN_COM2", path("plain").c_str(), 1);
  EXPECT_FALSE(vpc::openSerialPort(2, port, message));
  EXPECT_EQ(message, "COM2 (" + path("plain") + "): not a serial device");
  // TearDown does not clear COM2, so it has to be done here.
  unsetenv("CORVALIN_COM2");

  setenv("CORVALIN_LOCK_DIR", path("missing").c_str(), 1);
  EXPECT_FALSE(vpc::openSerialPort(1, port, message));
  EXPECT_EQ(message,
            "COM1 (" + pty.slaveName + "): no lock folder " + path("missing"));
}

// The message goes on one screen row: a long device path is cut from its start, never
// the reason.
TEST_F(SerialPortTest, LongDevicePathGivesWayToTheReason) {
  const std::string device = path("serial-by-id-usb-Vendor_Serial_Adapter_0123456789-if00-port0");
  setenv("CORVALIN_COM1", device.c_str(), 1);
  EXPECT_FALSE(vpc::openSerialPort(1, port, message));
  EXPECT_LE(message.size(), 79u) << message;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(message.rfind("COM1 (...", 0), 0u) << message;
  EXPECT_NE(message.find("-if00-port0): no such device"), std::string::npos) << message;
}

TEST_F(SerialPortTest, RefusedDataIsReportedNotHung) {
  ASSERT_TRUE(vpc::openSerialPort(1, port, message)) << message;
  ::close(pty.master);  // the far end goes away
  // Records that the descriptor is already closed; closing the same number again could hit an
  // unrelated file.
  pty.master = -1;
  EXPECT_FALSE(vpc::sendSerialLine(port, "ATDT5551234", message));
  EXPECT_NE(message.find("does not accept data"), std::string::npos) << message;
  vpc::closeSerialPort(port);
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

// The lock goes on every way out of a process that holds the port: a plain exit, and a
// fatal signal, after which the handler found before (this test's own) still runs.
TEST_F(SerialPortTest, LockRemovedAtExitAndOnFatalSignals) {
  const std::string marker = path("previous-handler-ran");
  // Signal 0 stands for a plain exit. Code 3 comes from the child's own exit call and 7 from the
  // earlier handler, so the code tells which way the child ended.
  struct Case { const char* what; int signal; int exitCode; };
  const Case cases[] = {{"exit", 0, 3}, {"SIGTERM", SIGTERM, 7}, {"SIGHUP", SIGHUP, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(marker);
    pid_t child = fork();
    if (child == 0) {
      // A signal handler has to be a lambda without captures, so it can reach the path only
      // through static storage.
      static std::string markerPath;
      markerPath = marker;
      struct sigaction previous{};
      previous.sa_handler = [](int) {
        std::ofstream(markerPath) << "x";
        _exit(7);
      };
      // Both handlers are installed before the port is opened, so that the port code finds them in
      // place and can pass the signal on.
      sigaction(SIGTERM, &previous, nullptr);
      sigaction(SIGHUP, &previous, nullptr);
      vpc::SerialPort held;
      std::string why;
      if (!vpc::openSerialPort(1, held, why)) _exit(99);
      if (c.signal) raise(c.signal);
      // Reached only without a signal, since the earlier handler ends the process. exit does not
      // destroy the local held, so the lock has to be removed by something that runs at process
      // exit.
      exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by the signal itself would fail here; the earlier handler must have ended it
    // through _exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    EXPECT_EQ(std::filesystem::exists(marker), c.signal != 0);
    EXPECT_FALSE(std::filesystem::exists(lockFile));
  }
}

TEST(SerialDevices, DefaultsWhenUnset) {
  unsetenv("CORVALIN_COM1");
  unsetenv("CORVALIN_COM2");
  unsetenv("CORVALIN_LOCK_DIR");
  EXPECT_EQ(vpc::serialDevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(vpc::serialDevicePath(2), "/dev/ttyS1");
  EXPECT_EQ(vpc::serialLockDirectory(), "/var/lock");
}

}  // namespace
