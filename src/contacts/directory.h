// corv.dir, the contacts: fixed 551-byte records, record 1 first. This is the only code
// that opens, reads or writes it. Every change is one of three steps (store, an import's
// rebuild (storeImport, appendAll, storeChanges), rewriteKeeping), each on the disk
// before it reports success, and a failed append or rewrite leaves nothing of itself.
// The two that replace the file keep the directory as it was as corv.bak (and corv.uid
// beside it as corv.ubk), which restoreBackup puts back. The identities of corv.uid are
// kept in step inside those steps.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/identities.h"
#include "contacts/records.h"

namespace corvalin {

// Where an import puts what it decides, entry by entry, as it reads: the new directory
// being written (Directory::storeImport) or a plan held in memory. A write that fails
// gives false, and so does every later call.
class ImportTarget {
 public:
  virtual ~ImportTarget() = default;
  // A record after all the others, with its UID (a new one where `uid` is not keepable).
  virtual bool add(const ContactRecord& record, std::string_view uid) = 0;
  // Added record `index` (0 the first) written over; it keeps its UID.
  virtual bool replaceAdded(int32_t index, const ContactRecord& record) = 0;
  // Stored record `number` (1 the first) written over; it keeps its UID.
  virtual bool change(int32_t number, const ContactRecord& record) = 0;
  // Stored record `number` as it stands (a change written over it included), read back.
  virtual bool storedRecord(int32_t number, ContactRecord& record) = 0;
  // Added record `index` and its UID as they stand, read back.
  virtual bool addedRecord(int32_t index, ContactRecord& record) = 0;
  virtual bool addedUid(int32_t index, std::string& uid) = 0;
};

class Directory {
 public:
  // Viewing and deleting only read (the delete rebuild writes a new file), so a corv.dir
  // the user may not write can still be listed.
  enum class Access { Read, ReadWrite };

  // Opens corv.dir, created empty (0600) when missing; a failure ends the program, as
  // does a corv.dir that is no regular file (it is never waited on, a pipe included).
  static Directory open(Access access = Access::ReadWrite);
  // For reading only, where a missing corv.dir is no contacts and is not made: false,
  // with `why` in one line ("cannot read corv.dir: ..."), when it is there but cannot be
  // opened or is no regular file.
  static bool openIfPresent(Directory& directory, std::string& why);

  Directory() = default;
  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  // Closes quietly; close() reports a failed close.
  ~Directory();
  void close();

  // Whole records in the file (a trailing partial record is not one); 64 bits, so no
  // file size overflows it.
  int64_t storedCount() const;
  // storedCount, at most kMaxRecords: the records a list can number.
  int32_t count() const;
  // 1-based. A record past the end reads as blanks (returns false).
  bool read(int32_t number, ContactRecord& record) const;
  // Records from `first` on into `out`, in one read; gives how many were whole. A large
  // list is read in such blocks rather than whole.
  int32_t readBlock(int32_t first, std::span<ContactRecord> out) const;
  // Records 1..count in one read.
  std::vector<ContactRecord> readAll() const;

  // The identity of every record 1..count (corv.uid paired with the records), read once.
  // `records`, when given, are what readAll() gives, so they are not read again.
  std::span<const IdentityLine> identities(std::span<const ContactRecord> records = {});
  // Records 1..count in order, a block at a time, each with the UID identities() gives
  // it, to `each` until it returns false (then false). While corv.uid is in step it is
  // read alongside, so neither file is held whole; from the first record that its line
  // does not hold on, the records are paired whole as identities() pairs them (which
  // gives those before the same UIDs). `inStep` says whether corv.uid said exactly that,
  // as far as it was read (false: keepIdentities would write it again).
  bool eachWithIdentity(const std::function<bool(const ContactRecord&, std::string_view uid)>& each,
                        bool& inStep);
  // Whether corv.uid says what identities() gives (false: a writer should keep them).
  bool identitiesInStep();
  // The same, and corv.uid written again when it was not in step: for a caller that
  // holds the data folder but changes no record (an export). False with `why`.
  bool keepIdentities(std::string& why);

  // Writes record `number` in place, or appends it (at or past the end), and flushes it
  // to the disk, so a record the user is told is stored survives a crash. False, with
  // `why` in plain words, when that fails; an append that fails leaves nothing of the
  // record. A record keeps its UID; a new one gets a new UID. A number outside
  // 1..kMaxRecords is a fault of the caller and ends the program.
  bool store(int32_t number, const ContactRecord& record, std::string& why);
  // The import's step, made as its input is read: `plan` puts every record it adds and
  // every stored one it changes into the target as it goes, and corv.dir is then
  // replaced in one step by the whole new file (the records it holds, changed in their
  // places, then those added; written as delete.tmp, flushed, renamed), corv.uid just
  // before it in the same way, so at no moment does it hold part of them. The records
  // are written as they come, a block at a time, never held. A `plan` that gives false
  // calls it off: nothing is written, and it gives false with `why` empty. One that adds
  // and changes nothing writes nothing. On failure, with `why` in plain words, the whole
  // records are as they were and a trailing partial record is cut off. The directory
  // stays open on the file it now is. The caller keeps the total within kMaxRecords and
  // the UIDs apart from those stored; past the limit is a fault that ends the program.
  bool storeImport(const std::function<bool(ImportTarget& target)>& plan, std::string& why);
  // The same for records known beforehand: each gets its UID from `uids` where that
  // gives a keepable one, else a new one.
  bool appendAll(std::span<const ContactRecord> records, std::string& why,
                 std::span<const std::string> uids = {});
  // Records changed in place and others appended, in the same one step.
  struct Change {
    int32_t number;  // 1..count
    ContactRecord record;
  };
  bool storeChanges(std::span<const Change> changes, std::span<const ContactRecord> added,
                    std::span<const std::string> addedUids, std::string& why);
  // The deletion's step: corv.dir replaced in the same way by a file of the records
  // `kept`, in that order, followed by every record after the first `listed` as it is:
  // those were never offered, so they are neither dropped nor moved out of order. A
  // trailing partial record is left out. The directory is closed afterwards. False, with
  // `why` in plain words and corv.dir as it was, when it cannot be done.
  bool rewriteKeeping(std::span<const int16_t> kept, int32_t listed, std::string& why);

 private:
  explicit Directory(int fd) : fd_(fd) {}
  off_t size() const;
  enum class ChangeKind { Import, Deletion };
  // `keepIdentities` makes corv.uid's backup beside corv.bak; without it, a copy of
  // corv.uid as it stands.
  bool replace(ChangeKind change, const std::function<bool(int fd)>& fill, std::string& why,
               const std::function<bool()>& keepIdentities = {});
  // Pairs corv.uid with the records once; with `save`, writes it again when it was not
  // in step, so every later step changes lines that match their records.
  bool loadIdentities(bool save, std::string& why, std::span<const ContactRecord> records = {});
  // After a step that failed: corv.uid as the records still are (best effort; the next
  // pairing would mend it all the same).
  void restoreIdentities();
  int fd_ = -1;
  std::vector<IdentityLine> identities_;
  bool identitiesLoaded_ = false;
  bool identitiesInStep_ = false;
};

// --undo: corv.bak and corv.dir trade places in one step, so a second undo redoes what the
// first undid. The caller holds the data folder. True with `said` telling what corv.dir
// holds now ("Restored corv.dir as it was before the import of ..."); false with `why`
// when there is nothing to restore or it cannot be done, and the files as they were.
bool restoreBackup(std::string& said, std::string& why);

// For the holder of the data folder, at start: corv.uid written again when a crash left
// it out of step with corv.dir, so that every reader after finds the UIDs that stay.
// Quiet when it cannot be (a read-only folder): the next store says why.
void keepIdentitiesInStep();

}  // namespace corvalin
