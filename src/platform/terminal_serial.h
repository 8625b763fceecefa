// The modem's serial port as the terminal host opens it: COM1/COM2 mapped to a device path (CORVALIN_COM1/2, default
// /dev/ttyS0 and /dev/ttyS1), set to 1200 baud 8N1 raw, held under the usual UUCP lock
// file (LCK..<device basename> in CORVALIN_LOCK_DIR, default /var/lock) and a flock on the
// device. The lock goes when the port closes, at exit and on a fatal signal.
#pragma once

#include <memory>
#include <string>

#include "platform/vpc.h"

namespace vpc {

struct SerialPort {
  int fd = -1;
  int com = 0;           // 1 or 2
  std::string device;    // the device path
  std::string lockPath;  // the lock file this process created
};

// The device path of COM1 / COM2.
std::string serialDevicePath(int com);
// The folder of the UUCP lock files.
std::string serialLockDirectory();

// Opens COM`com` (1 or 2). On failure the port stays closed and `message` holds one line
// for the screen: the port, its device and the reason in plain words.
bool openSerialPort(int com, SerialPort& port, std::string& message);
// Sends `text` followed by CR LF. A port that does not take the data within a few seconds
// fails with a message.
bool sendSerialLine(SerialPort& port, const std::string& text, std::string& message);
// Appends what the modem has sent back (the line is raw with VMIN 0, so this never waits).
void readSerial(SerialPort& port, std::string& bytes);
// Closes the port (HUPCL drops DTR, so the modem hangs up) and removes the lock.
void closeSerialPort(SerialPort& port);

// The terminal host's serial opener (vpc::setSerialOpener): the device above, closed
// with its lock removed when the device is destroyed.
std::unique_ptr<SerialDevice> openTerminalSerial(int com, std::string& message);

}  // namespace vpc
