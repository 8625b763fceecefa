// What an import does to the directory, decided entry by entry as the file is read: a
// card whose UID is stored updates that contact (or changes nothing), one without a UID
// that equals a stored contact is skipped, the others are added. Only what changes is
// kept, so the memory follows the contacts added, not the size of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "contacts/directory.h"
#include "contacts/identities.h"
#include "contacts/records.h"
#include "exchange/contact.h"

namespace corvalin {

class VCardReader;
class CsvReader;

struct ImportPlan {
  std::vector<ContactRecord> records;  // added, in the order of the file
  std::vector<std::string> uids;       // by added record: the card's UID, or empty
  std::vector<Directory::Change> changes;  // stored contacts updated
  ImportCounts counts;
  int32_t unchanged = 0;  // cards of stored contacts that differ in nothing
  int32_t already = 0;    // entries without a UID equal to a stored contact
  int32_t blank = 0;      // entries with no field filled in
  int32_t unended = 0;    // cards or quoted fields the text ends inside
  std::vector<std::string> unusedColumns;  // CSV columns that hold values no field takes
  std::string problem;    // not empty: the text is neither vCard nor this CSV
};

// An entry of the file is one that names a contact: added, updated, unchanged or
// already there. None read means the file gave nothing that could be kept.
bool readAnyContact(const ImportPlan& plan);

class ImportPlanner {
 public:
  // Against the contacts stored, with their identities (by record, as the directory
  // pairs them); none for a plan of the file alone.
  ImportPlanner(std::span<const ContactRecord> stored = {},
                std::span<const IdentityLine> identities = {});
  // One entry of the file.
  void take(const ContactDraft& draft);
  ImportPlan& plan() { return plan_; }

 private:
  // Name, company and phone, as stored: what makes an entry without a UID the same.
  static std::string sameness(const ContactRecord& record);

  std::span<const ContactRecord> stored_;
  ImportPlan plan_;
  std::unordered_map<std::string, size_t> storedByUid_;  // to the record's index
  std::unordered_map<size_t, size_t> changeOf_;          // stored index to its change
  std::unordered_map<std::string, size_t> addedByUid_;   // to the added record's index
  std::unordered_set<std::string> known_;                // sameness of every contact
};

// A vCard or CSV text (told apart by its first bytes) read piece by piece into the
// planner, as it arrives from a file or a pipe: what is held is the plan, one line and
// one entry, whatever the size of the input. It stops, with the plan's problem saying
// why, as soon as the input can be neither kind (a zero byte, UTF-16, a header naming
// no field, 64 MiB without an entry) or would pass the record limit.
class ImportReader {
 public:
  // `room`: how many contacts the directory can still take.
  ImportReader(ImportPlanner& planner, int64_t room);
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
};

// Every entry of a whole vCard or CSV text to the planner.
void readImportText(std::string_view text, ImportPlanner& planner);
// The plan of such a text against no stored contacts.
ImportPlan planImport(std::string_view text);
// "3 contacts added, 1 updated, 0 unchanged, 1 field cut, ...": the summary line,
// without its line end.
std::string importSummary(const ImportPlan& plan);

}  // namespace corvalin
