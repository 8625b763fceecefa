// The application's stored data: the contact and configuration records kept byte for
// byte as fixed-width, blank-padded text, the call log lines, the memo header, the text
// forms several screens derive from a record, and record access to corv.dir / corv.cfg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vpc.h"

namespace corvalin {

// ---- Files (all in the current directory) -------------------------------------------

inline constexpr const char* kDirectoryFile = "corv.dir";
inline constexpr const char* kConfigFile = "corv.cfg";
inline constexpr const char* kCallLogFile = "corv.log";
inline constexpr const char* kDeleteScratchFile = "delete.tmp";

// ---- Records ------------------------------------------------------------------------

struct ContactRecord {
  char name[27];
  char company[27];
  char address[27];
  char city[27];
  char state[2];
  char zip[10];    // five digits, then the four-digit extension (position 6 blank if none)
  char phone[14];  // ten digits, then four blanks
  char ld[1];      // "Y" long distance, "N" local
  char customDial[52];
  char remarks[7][52];
};
static_assert(sizeof(ContactRecord) == 551, "corv.dir holds 551-byte records");

struct ConfigRecord {
  char printMargin[2];
  char rightMargin[2];
  char modemPort[1];    // "1" COM1, "2" COM2, "N" no modem
  char dialingMode[1];  // "T" tone, "P" pulse
  char dialWait[3];     // seconds, as decimal text
  char modemSetup[15];
  char localPrefix[15];
  char longDistancePrefix[15];
  char memoHeading[1];  // "Y" or "N"
};
static_assert(sizeof(ConfigRecord) == 55, "corv.cfg holds one 55-byte record");

inline constexpr size_t kContactRecordLength = sizeof(ContactRecord);
inline constexpr size_t kConfigRecordLength = sizeof(ConfigRecord);
// Record numbers are 16-bit: longer directories list their first 32,767 records.
inline constexpr int32_t kMaxRecords = 32767;

// Three lines of corv.log, each written with CR LF after it.
struct CallLogEntry {
  std::string dateLine;  // blank, longDateText, five blanks, clockText
  std::string nameLine;  // blank, Name, Company, formatPhone (69 characters)
  std::string ruleLine;  // 80 hyphens
};

// The four texts handed to the memo editor.
struct MemoHeader {
  std::string name;     // 27 characters
  std::string company;  // 27 characters
  std::string address;  // 27 characters
  std::string cityStateZip;
};

// A record filled with blanks: what an empty corv.cfg or a missing record reads as.
ContactRecord blankContact();
ConfigRecord blankConfig();

// A field as its full-width text, trailing blanks included.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, N);
}
// Stores `text` left-aligned and blank-padded (cut to the width).
template <size_t N>
void setField(char (&field)[N], std::string_view text) {
  for (size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : ' ';
}

// Leading-number conversion of a stored numeric field: leading blanks skipped, an
// optional sign, digits; text that does not begin with a number reads as 0.
int32_t fieldNumber(std::string_view text);

// ---- Text forms ---------------------------------------------------------------------

// "(" 1-3 ")" " " 4-6 "-" 7-10 of the stored 14-character Phone: always 14 characters.
std::string formatPhone(std::string_view phone);
// Blank, Name, Company, formatPhone, padded to exactly 70 characters.
std::string listLine(const ContactRecord& record);

// A moment of the machine's clock, local time.
using DateTime = vpc::DateTime;
// The machine's date and time now.
DateTime systemDateTime();

extern const char* const monthNames[13];  // entries 1-12 used

std::string longDateText(const DateTime& when);  // "Mar 07, 1991"
std::string longDateText();                      // from the system date
std::string clockText(const DateTime& when);     // "09:05am", " 1:45pm"
std::string clockText();                         // from the system time

// City (less its trailing blanks, a full 27-letter City cut to 26), ", " State, two
// blanks and the zip. With `stateZipWhenNoCity` false the state and zip follow only a
// non-empty city part (the call screen's form); true always appends them.
std::string cityStateZipLine(const ContactRecord& record, bool stateZipWhenNoCity = true);

MemoHeader memoHeaderFor(const ContactRecord& record);  // the call screen's form

CallLogEntry callLogEntry(const ContactRecord& record, const DateTime& when);
// Appends one entry stamped now to corv.log (created 0600 when missing), then tune 5.
void appendCallLogEntry(const ContactRecord& record);

// ---- Record files -------------------------------------------------------------------

// A random-access file of fixed-length records, opened (created empty, mode 0600, when
// missing) for reading and writing. Errors that the screens do not handle end the
// program through vpc::fatalExit with a one-line message.
struct RecordFile {
  int fd = -1;
  size_t recordLength = 0;
  std::string path;
};

RecordFile openRecordFile(const std::string& path, size_t recordLength);
void closeRecordFile(RecordFile& file);
// File length / record length, rounded down, at most kMaxRecords.
int32_t recordCount(const RecordFile& file);
// 1-based. A record past the end reads as blanks (returns false).
bool readRecord(const RecordFile& file, int32_t number, void* record);
void writeRecord(const RecordFile& file, int32_t number, const void* record);
// Forces written records to the disk (before a rename replaces another file).
void syncRecordFile(const RecordFile& file);

// Typed shorthands.
bool readContact(const RecordFile& file, int32_t number, ContactRecord& record);
void writeContact(const RecordFile& file, int32_t number, const ContactRecord& record);
// All records 1..recordCount in one read.
std::vector<ContactRecord> readAllContacts(const RecordFile& file);

// corv.cfg record 1 (blank when the file is empty; the file is created when missing).
ConfigRecord readConfig();
void writeConfig(const ConfigRecord& config);

}  // namespace corvalin
