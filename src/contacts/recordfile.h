// Access to the application's files: random access to fixed-length records (corv.dir,
// corv.cfg, delete.tmp) and whole appends (corv.log). Errors that the screens do not
// handle end the program through vpc::fatalExit with a one-line message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contacts/records.h"

namespace corvalin {

// An open file of fixed-length records, owned: moving hands it on, and a file still open
// when its owner goes closes then (quietly; closeRecordFile reports a failed close).
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(int fd, size_t recordLength, std::string path)
      : fd_(fd), recordLength_(recordLength), path_(std::move(path)) {}
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  int fd() const { return fd_; }
  size_t recordLength() const { return recordLength_; }
  const std::string& path() const { return path_; }
  // Gives up the descriptor, leaving this owner closed.
  int release();

 private:
  int fd_ = -1;
  size_t recordLength_ = 0;
  std::string path_;
};

// What a screen does with a file: viewing needs no more than reading, so a file the user
// may not write can still be viewed.
enum class Access { Read, ReadWrite };

// Opens the file, created empty (mode 0600) when missing.
RecordFile openRecordFile(const std::string& path, size_t recordLength,
                          Access access = Access::ReadWrite);
void closeRecordFile(RecordFile& file);
// File length / record length, rounded down; 64 bits, so no file size overflows it.
int64_t storedRecordCount(const RecordFile& file);
// storedRecordCount, at most kMaxRecords.
int32_t recordCount(const RecordFile& file);
// 1-based. A record past the end reads as blanks (returns false).
bool readRecord(const RecordFile& file, int32_t number, void* record);
// A record number outside 1..kMaxRecords is a fault of the caller and ends the program.
void writeRecord(const RecordFile& file, int32_t number, const void* record);
// Writes the record and flushes it to the disk, so a record the user is told is stored
// survives a crash. False, with `why` in plain words, when either fails; a number
// outside 1..kMaxRecords ends the program as for writeRecord.
bool storeRecord(const RecordFile& file, int32_t number, const void* record, std::string& why);

// Typed shorthands.
bool readContact(const RecordFile& file, int32_t number, ContactRecord& record);
void writeContact(const RecordFile& file, int32_t number, const ContactRecord& record);
// Up to `count` records from record `first` on, in one read; gives how many were whole.
int32_t readContacts(const RecordFile& file, int32_t first, int32_t count, ContactRecord* out);
// All records 1..recordCount in one read.
std::vector<ContactRecord> readAllContacts(const RecordFile& file);

// corv.cfg record 1 (blank when the file is empty; the file is created when missing).
// Only read, so a configuration the user may not write still starts the program; a
// corv.cfg that is no regular file (a folder, a device) ends it, saying so.
ConfigRecord readConfig();
void writeConfig(const ConfigRecord& config);

// Appends `text` in one write to `path` (created 0600 when missing; no regular file is
// refused). It lands whole or not at all: after a short or failed write the file is cut
// back to its old length, and false comes back with `why` in plain words.
bool appendWhole(const char* path, std::string_view text, std::string& why);
// Creates an empty file (0600) where none is; one already there is only opened to read,
// so a file the user may not write is left as it is. A failure, or a name that stands
// for no regular file, ends the program.
void createIfMissing(const char* path);

}  // namespace corvalin
