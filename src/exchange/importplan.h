// What an import does to the directory, decided entry by entry as the file is read: a
// card whose UID is stored updates that contact (or changes nothing), one without a UID
// that equals a stored contact is skipped, the others are added. What changes goes to
// the new directory as it is decided, so only a few bytes a contact stay in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/directory.h"
#include "contacts/identities.h"
#include "contacts/records.h"
#include "exchange/contact.h"

namespace corvalin {

class VCardReader;
class CsvReader;

struct ImportPlan {
  // Added, in the order of the file: held here only for a plan made in memory (the
  // planner given no target); the import writes them to the new directory instead.
  std::vector<ContactRecord> records;
  int32_t added = 0;      // contacts added
  int32_t updated = 0;    // stored contacts changed
  ImportCounts counts;
  int32_t unchanged = 0;  // cards of stored contacts that differ in nothing
  int32_t already = 0;    // entries without a UID equal to a stored contact
  int32_t blank = 0;      // entries with no field filled in
  int32_t unended = 0;    // cards or quoted fields the text ends inside
  int32_t badFiles = 0;   // files of a folder that are no vCard
  bool overfull = false;  // an entry found no room left: none past it was added
  bool unwritten = false; // the target could not be written: the reading stops
  std::vector<std::string> unusedColumns;  // CSV columns that hold values no field takes
  std::string problem;    // not empty: the text is neither vCard nor this CSV
};

// An entry of the file is one that names a contact: added, updated, unchanged or
// already there. None read means the file gave nothing that could be kept.
bool readAnyContact(const ImportPlan& plan);

// Hashes to numbers in one flat table, probed in turn: a few bytes an entry where a
// node map would allocate one each. Only 32 bits of a hash are kept, so the caller checks
// every hit against what it stands for.
class HashTable {
 public:
  void add(uint64_t hash, int32_t value);
  // Whether `matches` says yes to the value of any entry of that hash, asked in turn.
  template <class Matches>
  bool any(uint64_t hash, Matches&& matches) const {
    if (slots_.empty()) return false;
    const uint32_t key = keyOf(hash);
    for (size_t at = key & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (slot.value == kEmpty) return false;
      if (slot.key == key && matches(slot.value)) return true;
    }
  }

 private:
  struct Slot {
    uint32_t key;
    int32_t value;
  };
  static constexpr int32_t kEmpty = INT32_MIN;
  // Every bit of the hash stirred into the 32 kept, whose low ones pick the slot.
  static uint32_t keyOf(uint64_t hash) {
    hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdull;
    return uint32_t(hash ^ (hash >> 33));
  }
  void place(Slot slot);
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

class ImportPlanner {
 public:
  // Against the contacts stored, with their identities (by record, as the directory
  // pairs them); none for a plan of the file alone. What it decides goes to `target`
  // as it goes (the new directory), or without one into the plan's records.
  ImportPlanner(std::span<const ContactRecord> stored = {},
                std::span<const IdentityLine> identities = {}, ImportTarget* target = nullptr);
  ~ImportPlanner();
  ImportPlanner(const ImportPlanner&) = delete;
  ImportPlanner& operator=(const ImportPlanner&) = delete;
  // How many contacts may still be added: an entry past them is not (plan().overfull).
  void limit(int64_t room) { room_ = room; }
  // One entry of the file.
  void take(const ContactDraft& draft);
  ImportPlan& plan() { return plan_; }

 private:
  // Name, company and phone (and dial string), as stored: what makes an entry without
  // a UID the same as a contact. Kept as a hash, each hit checked against the contact.
  static uint64_t sameness(const ContactRecord& record);
  static bool same(const ContactRecord& a, const ContactRecord& b);
  bool known(const ContactRecord& record, uint64_t hash);
  bool write(bool written);
  void addRecord(const ContactRecord& record, uint64_t hash, std::string_view uid, bool hasUid);

  std::span<const ContactRecord> stored_;
  std::span<const IdentityLine> identities_;
  std::unique_ptr<ImportTarget> inMemory_;  // the plan's records, without a target
  ImportTarget& target_;
  ImportPlan plan_;
  int64_t room_ = kMaxRecords;
  ContactRecord other_{};  // one read back to compare
  std::string uid_;
  HashTable storedByUid_;  // stored contacts by their UID's hash, to their index
  HashTable addedByUid_;   // added ones with a card's UID, to their index
  // Every contact by its sameness: a stored one by its index, an added one by -1 - its
  // index among those added.
  HashTable known_;
  std::vector<bool> changed_;  // by stored contact: updated by an earlier card
};

// A vCard or CSV text (told apart by its first bytes) read piece by piece into the
// planner, as it arrives from a file or a pipe: what is held is the plan, one line and
// one entry, whatever the size of the input. It stops, with the plan's problem saying
// why, as soon as the input can be neither kind (a zero byte, UTF-16, a header naming
// no field, 64 MiB without an entry) or would pass the record limit.
class ImportReader {
 public:
  // `room`: how many contacts the directory can still take. `cardsOnly`: a text that is
  // not vCard (a file of a folder of cards) is read as none.
  ImportReader(ImportPlanner& planner, int64_t room, bool cardsOnly = false);
  // The reading stopped at the record limit, past which no later file can go either.
  bool full() const { return full_; }
  ~ImportReader();
  ImportReader(const ImportReader&) = delete;
  ImportReader& operator=(const ImportReader&) = delete;
  // False once the reading has stopped.
  bool feed(std::string_view piece);
  // The end of the input.
  void finish();

 private:
  bool stop(std::string problem);
  bool start(bool atEnd);
  bool checkBounds();

  ImportPlanner& planner_;
  int64_t room_;
  std::string head_;  // the first bytes, until they tell the kind
  std::unique_ptr<VCardReader> vcard_;
  std::unique_ptr<CsvReader> csv_;
  int64_t entries_ = 0;
  uint64_t sinceEntry_ = 0;  // bytes read since the last entry ended
  bool stopped_ = false;
  bool cardsOnly_;
  bool full_ = false;
};

// Every entry of a whole vCard or CSV text to the planner.
void readImportText(std::string_view text, ImportPlanner& planner);
// The plan of such a text against no stored contacts.
ImportPlan planImport(std::string_view text);
// "3 contacts added, 1 updated, 0 unchanged, 1 field cut, ...": the summary line,
// without its line end.
std::string importSummary(const ImportPlan& plan);

}  // namespace corvalin
