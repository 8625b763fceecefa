// The application's stored records: the contact and configuration records kept byte for
// byte as fixed-width, blank-padded text, and the names of the files that hold them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalin {

// ---- Files (all in the current directory, the data folder) ---------------------------

inline constexpr const char* kDirectoryFile = "corv.dir";
// corv.dir as it was before the last deletion or import, and what that change was: the
// one generation --undo puts back.
inline constexpr const char* kBackupFile = "corv.bak";
inline constexpr const char* kBackupNoteFile = "corv.und";
// Each contact as of the last --sync with a folder of cards (exchange/syncstate.h).
inline constexpr const char* kSyncStateFile = "corv.syn";
inline constexpr const char* kConfigFile = "corv.cfg";
inline constexpr const char* kCallLogFile = "corv.log";
inline constexpr const char* kDeleteScratchFile = "delete.tmp";
// The contacts' UIDs, kept in step with corv.dir (contacts/identities.h).
inline constexpr const char* kIdentityFile = "corv.uid";
// corv.uid as it was beside corv.bak, which --undo brings back with it.
inline constexpr const char* kIdentityBackupFile = "corv.ubk";
inline constexpr const char* kFolderLockFile = "corv.lck";
// The record and configuration forms: screen libraries and field tables, found by these
// names exactly (console/datafiles.h).
inline constexpr const char* kRecordLibraryFile = "corv.KSL";
inline constexpr const char* kRecordFormFile = "corv.Frm";
inline constexpr const char* kConfigLibraryFile = "configur.KSL";
inline constexpr const char* kConfigFormFile = "configur.Frm";

// Every file of the program's own. A name the user gives (a memo's) must reach none of
// them, present or not: a memo over corv.lck would let a second copy run, over corv.log
// it would become the call log, over a form file it would break the forms.
inline constexpr std::array<const char*, 14> kOwnFiles = {
    kDirectoryFile,     kIdentityFile,   kIdentityBackupFile, kBackupFile,
    kBackupNoteFile,    kSyncStateFile,  kConfigFile,         kCallLogFile,
    kDeleteScratchFile, kFolderLockFile, kRecordLibraryFile,  kRecordFormFile,
    kConfigLibraryFile, kConfigFormFile};

// Whether `path` (links followed) names one of kOwnFiles in the data folder, or an
// existing one wherever the program finds it, or a scratch file of the program's.
bool isOwnFile(const std::string& path);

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

// A record filled with blanks: what an empty corv.cfg or a missing record reads as.
ContactRecord blankContact();
ConfigRecord blankConfig();

// A record's stored bytes, as a form's record buffer holds them, and a record from them
// (blank where the bytes end early).
std::string_view recordBytes(const ContactRecord& record);
ContactRecord contactFromBytes(std::string_view bytes);

// A field as its full-width text, trailing blanks included.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, N);
}
// Stores `text` left-aligned and blank-padded (cut to the width).
template <size_t N>
void setField(char (&field)[N], std::string_view text) {
  // A copy and a fill, not a choice a byte: imports store every field of every record.
  const size_t kept = text.copy(field, N);
  std::fill(field + kept, field + N, ' ');
}

}  // namespace corvalin
