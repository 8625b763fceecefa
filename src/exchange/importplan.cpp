/*
 * Turns a vCard or CSV text, fed in pieces, into decisions about contacts. The reader holds the
 * first bytes until they tell the kind, then passes the text to the matching parser, whose drafts
 * come back through a callback to the planner. The planner makes a record of each draft, looks it
 * up by UID or by content, and hands additions and changes to its target. Both work on one plan:
 * the planner sets flags there when room or target fails, and the reader checks them after a piece
 * to stop. A finish must follow the last piece, as a short input is decided only there.
 */
#include "exchange/importplan.h"

#include <cstring>

#include "exchange/csv.h"
#include "exchange/vcard.h"

namespace corvalin {
namespace {

// "1 field", "2 fields".
std::string amount(int32_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Only its length is used here: 11 bytes past the blanks are enough for looksLikeVCard to tell the
// kind.
constexpr std::string_view kVCardStart = "BEGIN:VCARD";
constexpr std::string_view kNeitherKind =
    "neither vCard nor CSV with a header row of the field names (Name, Company, ...)";
// Blanks before the first word, at most; an input of nothing else is neither kind.
constexpr size_t kMaxBlankStart = size_t(64) << 10;
// No file that a directory could hold has more entries, or a longer stretch without one.
constexpr int64_t kMaxEntries = kMaxRecords;
// The message in checkBounds spells this out as 64 MiB, so the two change together.
constexpr uint64_t kMaxWithoutEntry = uint64_t(64) << 20;

// The same contact as the cards give it: a stored record whose remark lines have gaps
// or another order reads back with the lines closed up, and differs in nothing.
bool sameContact(const ContactRecord& a, const ContactRecord& b) {
  // Equal bytes settle it without building two card texts; any other pair is compared as cards.
  return std::memcmp(&a, &b, sizeof a) == 0 || vcardOf(a) == vcardOf(b);
}

}  // namespace

bool readAnyContact(const ImportPlan& plan) {
  return plan.added > 0 || plan.updated > 0 || plan.unchanged > 0 || plan.already > 0;
}

// The mask stands in for a modulo, which needs a power of two as the table size, and the loop ends
// only at an empty slot. add() sees to both before calling.
void HashTable::place(Slot slot) {
  size_t at = slot.key & (slots_.size() - 1);
  while (slots_[at].value != kEmpty) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = slot;
}

void HashTable::add(uint64_t hash, int32_t value) {
  // At most half full, so a probe ends soon; doubled (and every entry placed again) past it.
  if (2 * (used_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    // Starts at 1024 slots and doubles, so the size stays a power of two. 1024 slots take 512
    // entries; the 513th makes 2 * 513 = 1026 and grows the table to 2048.
    slots_.assign(std::max<size_t>(1024, 2 * old.size()), Slot{0, kEmpty});
    for (const Slot& slot : old)
      if (slot.value != kEmpty) place(slot);
  }
  place({keyOf(hash), value});
  ++used_;
}

namespace {

// The plan's own records: a plan of a text alone, which stores nothing.
class InMemory final : public ImportTarget {
 public:
  explicit InMemory(ImportPlan& plan) : plan_(plan) {}
  bool add(const ContactRecord& record, std::string_view uid) override {
    plan_.records.push_back(record);
    // Kept in step with the plan's records, one UID for each, empty where the entry has none, so
    // one index serves both.
    uids_.emplace_back(uid);
    return true;
  }
  bool replaceAdded(int32_t index, const ContactRecord& record) override {
    plan_.records[size_t(index)] = record;
    return true;
  }
  bool change(int32_t, const ContactRecord&) override { return true; }  // none stored
  // The planner takes false for a failed target and stops the import, so this target suits only a
  // planner given no stored contacts.
  bool storedRecord(int32_t, ContactRecord&) override { return false; }
  bool addedRecord(int32_t index, ContactRecord& record) override {
    record = plan_.records[size_t(index)];
    return true;
  }
  bool addedUid(int32_t index, std::string& uid) override {
    uid = uids_[size_t(index)];
    return true;
  }

 private:
  ImportPlan& plan_;
  std::vector<std::string> uids_;
};

uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

}  // namespace

// Hashes the same four fields that same() compares, over their whole arrays, bytes after the text
// included. A field in one but not the other would make equal contacts miss each other in the
// table. The multiplication makes the order of the fields count.
uint64_t ImportPlanner::sameness(const ContactRecord& r) {
  // Held only while the import runs, so the library's own hash will do.
  uint64_t h = hashOf({r.name, sizeof r.name});
  for (const std::string_view field : {std::string_view(r.company, sizeof r.company),
                                       std::string_view(r.phone, sizeof r.phone),
                                       std::string_view(r.customDial, sizeof r.customDial)})
    h = (h ^ hashOf(field)) * 0x100000001b3ull;
  return h;
}

bool ImportPlanner::same(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
         std::memcmp(a.company, b.company, sizeof a.company) == 0 &&
         std::memcmp(a.phone, b.phone, sizeof a.phone) == 0 &&
         std::memcmp(a.customDial, b.customDial, sizeof a.customDial) == 0;
}

bool ImportPlanner::known(const ContactRecord& record, uint64_t hash) {
  return known_.any(hash, [&](int32_t at) {
    // A stored contact that an earlier card updated is known as it was and as it is.
    if (at >= 0)
      return same(stored_[size_t(at)], record) ||
             (!changed_.empty() && changed_[size_t(at)] && write(target_.storedRecord(at + 1, other_)) &&
              same(other_, record));
    // Undoes the -1 - index of addRecord: the third one added has index 2, is kept as -3, and -1 -
    // (-3) gives 2 again. The record is read back as it now stands, so an added contact that was
    // replaced no longer matches by its former content.
    return write(target_.addedRecord(-1 - at, other_)) && same(other_, record);
  });
}

// The spans are viewed, not copied, so the caller's arrays must outlive the planner. The in-memory
// target is made before plan_ is constructed and may therefore only bind the reference; target_
// must stay declared after inMemory_, which it may refer to.
ImportPlanner::ImportPlanner(std::span<const ContactRecord> stored,
                             std::span<const IdentityLine> identities, ImportTarget* target)
    : stored_(stored),
      identities_(identities),
      inMemory_(target ? nullptr : std::make_unique<InMemory>(plan_)),
      target_(target ? *target : *inMemory_) {
  for (size_t k = 0; k < stored.size(); ++k) {
    // There may be fewer identities than contacts; those past the end are found by content alone.
    if (k < identities.size()) storedByUid_.add(hashOf(identities[k].uid), int32_t(k));
    known_.add(sameness(stored[k]), int32_t(k));
  }
}

ImportPlanner::~ImportPlanner() = default;

// A failed write stops the reading; nothing of the import is stored.
bool ImportPlanner::write(bool written) {
  // Reads back from the target pass through here too, so a failed read stops the import like a
  // failed write.
  if (!written) plan_.unwritten = true;
  return written;
}

// The count before the increment is the new contact's index, so both tables are filled before it
// goes up. A refused or failed add leaves tables and count as they were.
void ImportPlanner::addRecord(const ContactRecord& record, uint64_t hash, std::string_view uid, bool hasUid) {
  if (plan_.added >= room_) {
    plan_.overfull = true;
    return;
  }
  if (!write(target_.add(record, hasUid ? uid : std::string_view()))) return;
  if (hasUid) addedByUid_.add(hashOf(uid), plan_.added);
  known_.add(hash, -1 - plan_.added);
  ++plan_.added;
}

void ImportPlanner::take(const ContactDraft& draft) {
  // A parser may still deliver drafts from the piece in hand after a flag is set; they are dropped
  // here.
  if (plan_.unwritten || plan_.overfull) return;
  const ContactRecord record = recordFromDraft(draft, plan_.counts);
  if (isBlankContact(record)) {
    ++plan_.blank;
    return;
  }
  const bool hasUid = keepableUid(draft.uid);
  if (!hasUid) {
    const uint64_t hash = sameness(record);  // once, for the look-up and the table
    // A failed read-back also makes known() say no, hence the second look at the flag: without it
    // the entry would be added as new.
    if (known(record, hash)) ++plan_.already;
    else if (!plan_.unwritten) addRecord(record, hash, {}, false);
    return;
  }
  const uint64_t uidHash = hashOf(draft.uid);
  // The table only answers yes or no, so holdsUid notes which entry matched. The UIDs themselves
  // are compared, as different ones can share a hash.
  int32_t index = -1;
  const auto holdsUid = [&](bool holds, int32_t k) {
    if (holds) index = k;
    return holds;
  };
  if (storedByUid_.any(uidHash, [&](int32_t k) { return holdsUid(identities_[size_t(k)].uid == draft.uid, k); })) {
    // A card given twice counts once: the later one is what the contact becomes.
    if (changed_.empty()) changed_.resize(stored_.size());
    // stored_ still holds the contact as it was before the import, so a later card is written
    // without comparing: one that restores the old content must still undo the earlier update. The
    // target counts stored records from 1, hence index + 1.
    if (changed_[size_t(index)]) {
      if (write(target_.change(index + 1, record))) known_.add(sameness(record), index);
    } else if (sameContact(stored_[size_t(index)], record)) {
      ++plan_.unchanged;
    } else if (write(target_.change(index + 1, record))) {
      changed_[size_t(index)] = true;
      known_.add(sameness(record), index);
      ++plan_.updated;
    }
    return;
  }
  if (addedByUid_.any(uidHash, [&](int32_t k) {
        return holdsUid(write(target_.addedUid(k, uid_)) && uid_ == draft.uid, k);
      })) {
    // The number added stays the same: the later card takes the place of the earlier one, under
    // the same index and UID.
    if (write(target_.replaceAdded(index, record))) known_.add(sameness(record), -1 - index);
    return;
  }
  // A card with a new UID is added even if its content equals a known contact. The flag is checked
  // because a failed read of an added UID looks like no match.
  if (!plan_.unwritten) addRecord(record, sameness(record), draft.uid, true);
}

// The room is set on the planner, which holds it against everything added so far, not just what
// this reader adds.
ImportReader::ImportReader(ImportPlanner& planner, int64_t room, bool cardsOnly)
    : planner_(planner), room_(room), cardsOnly_(cardsOnly) {
  planner.limit(room);
}
// Defined here, where the two parsers are complete types; the header only declares them, and
// unique_ptr could not delete them there.
ImportReader::~ImportReader() = default;

// The first problem stands. The false returned lets callers stop and report in one expression.
bool ImportReader::stop(std::string problem) {
  if (planner_.plan().problem.empty()) planner_.plan().problem = std::move(problem);
  stopped_ = true;
  return false;
}

// The kind, once the first bytes that are not blanks tell it.
bool ImportReader::start(bool atEnd) {
  std::string_view head = head_;
  // The byte order mark is passed over only to find the first word; the parser gets the text with
  // it.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const size_t first = head.find_first_not_of(" \t\r\n");
  const bool decided = first != std::string_view::npos && head.size() - first >= kVCardStart.size();
  // With "BEGIN:" alone after the blanks, 6 bytes of 11, it waits for more, unless the input has
  // ended or 64 KiB are already held.
  if (!decided && !atEnd && head_.size() < kMaxBlankStart) return true;
  if (first == std::string_view::npos) return stop(std::string(kNeitherKind));
  const DraftSink sink = [this](const ContactDraft& draft) {
    // Counts what the parser delivers, blank and already known entries included.
    ++entries_;
    sinceEntry_ = 0;
    planner_.take(draft);
  };
  const std::string text = std::move(head_);
  head_.clear();
  if (looksLikeVCard(text)) {
    vcard_ = std::make_unique<VCardReader>(sink);
    return vcard_->feed(text) || stop(vcard_->problem());
  }
  if (cardsOnly_) return stop("no vCard: it does not begin with BEGIN:VCARD");
  csv_ = std::make_unique<CsvReader>(sink);
  return csv_->feed(text) || stop(csv_->problem());
}

bool ImportReader::checkBounds() {
  const ImportPlan& plan = planner_.plan();
  // No problem text is set for a failed target; the plan's own flag tells of it.
  if (plan.unwritten) {
    stopped_ = true;
    return false;
  }
  if (plan.overfull) {
    full_ = true;
    return stop("more contacts than the " + std::to_string(room_) +
                " the directory has room for (at most " + std::to_string(kMaxRecords) + ")");
  }
  if (entries_ > kMaxEntries)
    return stop("more than " + std::to_string(kMaxEntries) + " entries, more than any directory holds");
  if (sinceEntry_ > kMaxWithoutEntry) return stop("64 MiB without a contact, which no address book writes");
  return true;
}

bool ImportReader::feed(std::string_view piece) {
  if (stopped_) return false;
  const bool undecided = !vcard_ && !csv_;
  if (undecided) head_.append(piece);
  // The mark's two bytes may come in separate pieces, so the held bytes are tested and not the
  // piece. This goes before the zero byte test, which UTF-16 text would usually fail with a less
  // helpful message.
  const std::string_view first = undecided ? std::string_view(head_) : std::string_view();
  if (first.substr(0, 2) == "\xFF\xFE" || first.substr(0, 2) == "\xFE\xFF")
    return stop("UTF-16 text, which is read only as UTF-8: save it as UTF-8");
  if (piece.find('\0') != std::string_view::npos)
    return stop("a zero byte, which no vCard or CSV text holds");
  // Added before the piece is parsed, so an entry ending in it sets the count back to 0. Added
  // afterwards, a 70 MiB text full of entries given as one piece would be refused.
  sinceEntry_ += piece.size();
  if (undecided) {
    if (!start(false)) return false;
  } else if (vcard_ ? !vcard_->feed(piece) : !csv_->feed(piece)) {
    return stop(vcard_ ? vcard_->problem() : csv_->problem());
  }
  return checkBounds();
}

void ImportReader::finish() {
  if (stopped_) return;
  // An input too short to be decided while it was fed, or an empty one, is settled now.
  if (!vcard_ && !csv_ && !start(true)) return;
  ImportPlan& plan = planner_.plan();
  if (vcard_) {
    plan.unended += vcard_->finish().unended;
  } else {
    CsvReading csv = csv_->finish();
    plan.unended += csv.unclosed;
    plan.unusedColumns = std::move(csv.unusedColumns);
    if (!csv.hasHeader) stop(csv_->problem().empty() ? std::string(kNeitherKind) : csv_->problem());
  }
  // Finishing the parser may have delivered a last entry, so the limits are checked once more.
  if (!stopped_) checkBounds();
}

// The reader sets the planner's limit to kMaxRecords, replacing one set before.
void readImportText(std::string_view text, ImportPlanner& planner) {
  ImportReader reader(planner, kMaxRecords);
  if (reader.feed(text)) reader.finish();
}

ImportPlan planImport(std::string_view text) {
  ImportPlanner planner;
  readImportText(text, planner);
  return std::move(planner.plan());
}

std::string importSummary(const ImportPlan& plan) {
  std::string line = amount(plan.added, "contact", "contacts") + " added, " +
                     std::to_string(plan.updated) + " updated, " +
                     std::to_string(plan.unchanged) + " unchanged, " +
                     amount(plan.counts.fieldsCut, "field", "fields") + " cut, " +
                     amount(plan.counts.transliterated, "character", "characters") + " transliterated";
  if (plan.counts.unlike > 0) line += " (" + std::to_string(plan.counts.unlike) + " with no likeness, as ?)";
  // This sum and the reasons below must cover the same counts. With 3 already there, 2 blank and 1
  // unended it reads "6 entries skipped: 3 already there, 2 with no field filled in, 1 cut off by
  // the end of the file".
  line += ", " + amount(plan.blank + plan.unended + plan.already + plan.badFiles, "entry", "entries") +
          " skipped";
  std::vector<std::string> why;
  if (plan.already > 0) why.push_back(std::to_string(plan.already) + " already there");
  if (plan.blank > 0) why.push_back(std::to_string(plan.blank) + " with no field filled in");
  if (plan.unended > 0) why.push_back(std::to_string(plan.unended) + " cut off by the end of the file");
  if (plan.badFiles > 0) why.push_back(amount(plan.badFiles, "file", "files") + " that " +
                                       (plan.badFiles == 1 ? "is" : "are") + " no vCard");
  for (size_t k = 0; k < why.size(); ++k) line += (k == 0 ? ": " : ", ") + why[k];
  // What no field or remark line could hold, by the property it was.
  std::string notKept;
  for (const auto& [property, n] : plan.counts.notKept)
    notKept += (notKept.empty() ? "" : ", ") + std::to_string(n) + " " + property;
  if (!notKept.empty()) line += "; not kept: " + notKept;
  for (size_t k = 0; k < plan.unusedColumns.size(); ++k)
    line += (k == 0 ? "; columns not used: " : ", ") + plan.unusedColumns[k];
  return line;
}

}  // namespace corvalin
