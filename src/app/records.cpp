/*
 * Turns fixed-width, blank-padded records into the text other screens show, and moves those
 * records between memory and disk. Record access goes through a RecordFile, which is opened first,
 * passed to the read, write and count calls, and closed last; numbers start at 1 and are turned
 * into byte offsets. Reads and writes continue after short transfers and after EINTR, while other
 * system call errors end the program through fileFailure. The text functions touch no file, and
 * the call log is appended to by name rather than through a RecordFile.
 */
#include "app/records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/timing.h"
#include "platform/host.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

// The message takes its reason from errno, so call this directly after the failed call, before
// anything else can change errno.
[[noreturn]] void fileFailure(const std::string& what, const std::string& path) {
  vpc::fatalExit("Cannot " + what + " " + path + ": " + std::strerror(errno));
}

// Writes all of `data` at `offset` (or appends when offset < 0), retrying short writes.
void writeAll(int fd, const char* data, size_t size, off_t offset, const std::string& path) {
  size_t done = 0;
  while (done < size) {
    // pwrite carries its own offset and leaves the file position alone; the write branch relies on
    // the descriptor having been opened with O_APPEND.
    ssize_t n = offset < 0 ? ::write(fd, data + done, size - done)
                           : ::pwrite(fd, data + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fileFailure("write", path);
    done += size_t(n);
  }
}

}  // namespace

ContactRecord blankContact() {
  ContactRecord r;
  // The struct consists of char arrays only, so one fill covers every field; no field is
  // zero-terminated.
  std::memset(&r, ' ', sizeof r);
  return r;
}

ConfigRecord blankConfig() {
  ConfigRecord c;
  std::memset(&c, ' ', sizeof c);
  return c;
}

int32_t fieldNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once value has nine digits, further digits are read but dropped, which keeps the result
    // within int32_t: "1234567890" gives 123456789, and the largest result is 999999999.
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// ---- Text forms ---------------------------------------------------------------------

std::string formatPhone(std::string_view phone) {
  // Cutting and padding to 14 first keeps the substr calls below in range for short or empty
  // input. "5551234567" becomes "(555) 123-4567".
  std::string p(phone.substr(0, 14));
  p.resize(14, ' ');
  return "(" + p.substr(0, 3) + ") " + p.substr(3, 3) + "-" + p.substr(6, 4);
}

std::string listLine(const ContactRecord& record) {
  std::string line = " " + fieldText(record.name) + fieldText(record.company) +
                     formatPhone(fieldText(record.phone));
  // The parts add up to 1 + 27 + 27 + 14 = 69 characters, so this adds one blank.
  line.resize(70, ' ');
  return line;
}

const char* const monthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

DateTime systemDateTime() { return vpc::dateTime(); }

static std::string twoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

std::string longDateText(const DateTime& when) {
  // A month outside 1 to 12 is shown as Jan, which keeps the index inside monthNames.
  int month = when.month >= 1 && when.month <= 12 ? when.month : 1;
  char year[8];
  std::snprintf(year, sizeof year, "%04d", when.year % 10000);
  return std::string(monthNames[month]) + " " + twoDigits(when.day) + ", " + year;
}

std::string longDateText() { return longDateText(systemDateTime()); }

std::string clockText(const DateTime& when) {
  const std::string minutes = twoDigits(when.minute);
  // Midnight is tested before the morning hours because 0 is also below 12: 0:05 gives " 12:05am",
  // and 13:45 gives " 1:45pm".
  if (when.hour == 0) return " 12:" + minutes + "am";
  if (when.hour < 12) return twoDigits(when.hour) + ":" + minutes + "am";
  if (when.hour == 12) return "12:" + minutes + "pm";
  return " " + std::to_string(when.hour - 12) + ":" + minutes + "pm";
}

std::string clockText() { return clockText(systemDateTime()); }

std::string cityStateZipLine(const ContactRecord& record, bool stateZipWhenNoCity) {
  const std::string city = fieldText(record.city);
  // Counts the positions not starting two blanks; the last position always counts, so
  // a City filled to its width loses its final letter.
  int count = 0;
  for (size_t k = 0; k < city.size(); ++k) {
    if (k + 1 == city.size() || city[k] != ' ' || city[k + 1] != ' ') ++count;
  }
  // The last position is always counted, so one is taken off again. "Reno" and 23 blanks count 4 +
  // 1 = 5 and leave four letters; an all-blank City counts 1 and leaves nothing.
  std::string line = city.substr(0, size_t(count > 0 ? count - 1 : 0));
  if (line.empty() && !stateZipWhenNoCity) return line;
  line += ", " + fieldText(record.state);
  const std::string zip = fieldText(record.zip);
  line += "  " + zip.substr(0, 5);
  // Index 5 is the first extension digit, and a blank there means no extension. "894310123 " gives
  // "89431-0123".
  if (zip[5] != ' ') line += "-" + zip.substr(5, 4);
  return line;
}

MemoHeader memoHeaderFor(const ContactRecord& record) {
  return {fieldText(record.name), fieldText(record.company), fieldText(record.address),
          cityStateZipLine(record, false)};
}

CallLogEntry callLogEntry(const ContactRecord& record, const DateTime& when) {
  return {" " + longDateText(when) + "     " + clockText(when),
          " " + fieldText(record.name) + fieldText(record.company) +
              formatPhone(fieldText(record.phone)),
          std::string(80, '-')};
}

void appendCallLogEntry(const ContactRecord& record) {
  const CallLogEntry entry = callLogEntry(record, systemDateTime());
  const std::string text =
      entry.dateLine + "\r\n" + entry.nameLine + "\r\n" + entry.ruleLine + "\r\n";
  int fd = ::open(kCallLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fileFailure("open", kCallLogFile);
  // One write keeps the entry whole in the log.
  writeAll(fd, text.data(), text.size(), -1, kCallLogFile);
  // A failed close also ends the program, so the tune sounds only after the entry was written and
  // the file closed.
  if (::close(fd) != 0) fileFailure("close", kCallLogFile);
  vpc::noteWork();
  console::playTune(5);
}

// ---- Record files -------------------------------------------------------------------

RecordFile openRecordFile(const std::string& path, size_t recordLength) {
  RecordFile file;
  file.path = path;
  file.recordLength = recordLength;
  // There is no O_TRUNC, so existing records survive the open. The caller owns the descriptor and
  // gives it back through closeRecordFile.
  file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file.fd < 0) fileFailure("open", path);
  vpc::noteWork();
  return file;
}

void closeRecordFile(RecordFile& file) {
  if (file.fd < 0) return;
  int rc = ::close(file.fd);
  // Cleared before the result is checked, so closing the same RecordFile again does nothing.
  file.fd = -1;
  if (rc != 0) fileFailure("close", file.path);
}

int32_t recordCount(const RecordFile& file) {
  struct stat st{};
  if (::fstat(file.fd, &st) != 0) fileFailure("read", file.path);
  off_t count = st.st_size / off_t(file.recordLength);
  // The comparison is made in off_t, before narrowing, so a very large file cannot wrap the count.
  // With 551-byte records, 1,200 bytes count as 2 and the remaining 98 are ignored.
  return count > kMaxRecords ? kMaxRecords : int32_t(count);
}

bool readRecord(const RecordFile& file, int32_t number, void* record) {
  char* out = static_cast<char*>(record);
  // The buffer must hold recordLength bytes. It is blanked before the number is checked, so a
  // number below 1 also yields a blank record.
  std::memset(out, ' ', file.recordLength);
  if (number < 1) return false;
  const off_t offset = off_t(number - 1) * off_t(file.recordLength);
  size_t done = 0;
  while (done < file.recordLength) {
    ssize_t n = ::pread(file.fd, out + done, file.recordLength - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fileFailure("read", file.path);
    if (n == 0) break;
    done += size_t(n);
  }
  if (done < file.recordLength) {
    // A record cut off by the end of the file is blanked again, so the caller never sees half of
    // one.
    std::memset(out, ' ', file.recordLength);
    return false;
  }
  return true;
}

void writeRecord(const RecordFile& file, int32_t number, const void* record) {
  // Numbers below 1 are ignored silently. There is no upper check: writing beyond the end
  // lengthens the file, and skipped records then read as zero bytes, not blanks.
  if (number < 1) return;
  const off_t offset = off_t(number - 1) * off_t(file.recordLength);
  writeAll(file.fd, static_cast<const char*>(record), file.recordLength, offset, file.path);
  vpc::noteWork();
}

void syncRecordFile(const RecordFile& file) {
  if (::fsync(file.fd) != 0) fileFailure("write", file.path);
}

bool readContact(const RecordFile& file, int32_t number, ContactRecord& record) {
  return readRecord(file, number, &record);
}

void writeContact(const RecordFile& file, int32_t number, const ContactRecord& record) {
  writeRecord(file, number, &record);
}

std::vector<ContactRecord> readAllContacts(const RecordFile& file) {
  std::vector<ContactRecord> records(size_t(recordCount(file)));
  char* out = reinterpret_cast<char*>(records.data());
  // Sizes come from ContactRecord, not file.recordLength, so the file must have been opened with
  // kContactRecordLength.
  const size_t size = records.size() * sizeof(ContactRecord);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(file.fd, out + done, size - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fileFailure("read", file.path);
    if (n == 0) break;
    done += size_t(n);
  }
  // If the file shrank after it was counted, this drops the unread records and any partly read
  // one.
  records.resize(done / sizeof(ContactRecord));
  return records;
}

ConfigRecord readConfig() {
  RecordFile file = openRecordFile(kConfigFile, kConfigRecordLength);
  ConfigRecord config;
  // The result can be ignored because a missing record leaves config filled with blanks.
  readRecord(file, 1, &config);
  closeRecordFile(file);
  return config;
}

void writeConfig(const ConfigRecord& config) {
  RecordFile file = openRecordFile(kConfigFile, kConfigRecordLength);
  writeRecord(file, 1, &config);
  closeRecordFile(file);
}

}  // namespace corvalin
