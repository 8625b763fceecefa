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

constexpr std::string_view kVCardStart = "BEGIN:VCARD";
constexpr std::string_view kNeitherKind =
    "neither vCard nor CSV with a header row of the field names (Name, Company, ...)";
// Blanks before the first word, at most; an input of nothing else is neither kind.
constexpr size_t kMaxBlankStart = size_t(64) << 10;
// No file that a directory could hold has more entries, or a longer stretch without one.
constexpr int64_t kMaxEntries = kMaxRecords;
constexpr uint64_t kMaxWithoutEntry = uint64_t(64) << 20;

// The same contact as the cards give it: a stored record whose remark lines have gaps
// or another order reads back with the lines closed up, and differs in nothing.
bool sameContact(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || vcardOf(a) == vcardOf(b);
}

}  // namespace

bool readAnyContact(const ImportPlan& plan) {
  return !plan.records.empty() || !plan.changes.empty() || plan.unchanged > 0 || plan.already > 0;
}

uint64_t ImportPlanner::sameness(const ContactRecord& r) {
  // Held only while the import runs, so the library's own hash will do.
  const std::hash<std::string_view> hash;
  uint64_t h = hash({r.name, sizeof r.name});
  for (const std::string_view field : {std::string_view(r.company, sizeof r.company),
                                       std::string_view(r.phone, sizeof r.phone),
                                       std::string_view(r.customDial, sizeof r.customDial)})
    h = (h ^ hash(field)) * 0x100000001b3ull;
  return h;
}

bool ImportPlanner::same(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
         std::memcmp(a.company, b.company, sizeof a.company) == 0 &&
         std::memcmp(a.phone, b.phone, sizeof a.phone) == 0 &&
         std::memcmp(a.customDial, b.customDial, sizeof a.customDial) == 0;
}

void ImportPlanner::know(const ContactRecord& record, int64_t at) {
  if (indexed_) known_.emplace(sameness(record), at);
  else knownList_.emplace_back(sameness(record), at);
}

bool ImportPlanner::known(const ContactRecord& record) const {
  if (!indexed_) {
    known_.reserve(size_t(kMaxRecords));
    known_.insert(knownList_.begin(), knownList_.end());
    indexed_ = true;
  }
  const auto [from, to] = known_.equal_range(sameness(record));
  for (auto it = from; it != to; ++it) {
    const int64_t at = it->second;
    const ContactRecord& other = at >= 0 ? stored_[size_t(at)] : plan_.records[size_t(-1 - at)];
    if (same(other, record)) return true;
  }
  return false;
}

ImportPlanner::ImportPlanner(std::span<const ContactRecord> stored,
                             std::span<const IdentityLine> identities)
    : stored_(stored) {
  // Room for a full directory from the start: no table grown and hashed again.
  storedByUid_.reserve(identities.size());
  knownList_.reserve(stored.size());
  addedByUid_.reserve(size_t(kMaxRecords) - std::min(stored.size(), size_t(kMaxRecords)));
  for (size_t k = 0; k < stored.size(); ++k) {
    if (k < identities.size()) storedByUid_.emplace(identities[k].uid, k);
    know(stored[k], int64_t(k));
  }
  // The room it can take at most, reserved but not touched: no copying as it grows.
  plan_.records.reserve(size_t(kMaxRecords) - std::min(stored.size(), size_t(kMaxRecords)));
}

void ImportPlanner::take(const ContactDraft& draft) {
  const ContactRecord record = recordFromDraft(draft, plan_.counts);
  if (isBlankContact(record)) {
    ++plan_.blank;
    return;
  }
  const bool hasUid = keepableUid(draft.uid);
  if (hasUid) {
    if (const auto found = storedByUid_.find(draft.uid); found != storedByUid_.end()) {
      const size_t index = found->second;
      // A card given twice counts once: the later one is what the contact becomes.
      if (const auto change = changeOf_.find(index); change != changeOf_.end()) {
        plan_.changes[change->second].record = record;
      } else if (sameContact(stored_[index], record)) {
        ++plan_.unchanged;
      } else {
        changeOf_.emplace(index, plan_.changes.size());
        plan_.changes.push_back({int32_t(index + 1), record});
      }
      return;
    }
    if (const auto found = addedByUid_.find(draft.uid); found != addedByUid_.end()) {
      plan_.records[found->second] = record;
      know(record, -1 - int64_t(found->second));
      return;
    }
  } else if (known(record)) {
    ++plan_.already;
    return;
  }
  if (hasUid) addedByUid_.emplace(draft.uid, plan_.records.size());
  know(record, -1 - int64_t(plan_.records.size()));
  plan_.records.push_back(record);
  plan_.uids.push_back(hasUid ? draft.uid : std::string());
}

ImportReader::ImportReader(ImportPlanner& planner, int64_t room, bool cardsOnly)
    : planner_(planner), room_(room), cardsOnly_(cardsOnly) {}
ImportReader::~ImportReader() = default;

bool ImportReader::stop(std::string problem) {
  if (planner_.plan().problem.empty()) planner_.plan().problem = std::move(problem);
  stopped_ = true;
  return false;
}

// The kind, once the first bytes that are not blanks tell it.
bool ImportReader::start(bool atEnd) {
  std::string_view head = head_;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const size_t first = head.find_first_not_of(" \t\r\n");
  const bool decided = first != std::string_view::npos && head.size() - first >= kVCardStart.size();
  if (!decided && !atEnd && head_.size() < kMaxBlankStart) return true;
  if (first == std::string_view::npos) return stop(std::string(kNeitherKind));
  const DraftSink sink = [this](const ContactDraft& draft) {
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
  if (int64_t(plan.records.size()) > room_) {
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
  const std::string_view first = undecided ? std::string_view(head_) : std::string_view();
  if (first.substr(0, 2) == "\xFF\xFE" || first.substr(0, 2) == "\xFE\xFF")
    return stop("UTF-16 text, which is read only as UTF-8: save it as UTF-8");
  if (piece.find('\0') != std::string_view::npos)
    return stop("a zero byte, which no vCard or CSV text holds");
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
  if (!stopped_) checkBounds();
}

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
  std::string line = amount(int32_t(plan.records.size()), "contact", "contacts") + " added, " +
                     std::to_string(plan.changes.size()) + " updated, " +
                     std::to_string(plan.unchanged) + " unchanged, " +
                     amount(plan.counts.fieldsCut, "field", "fields") + " cut, " +
                     amount(plan.counts.transliterated, "character", "characters") + " transliterated";
  if (plan.counts.unlike > 0) line += " (" + std::to_string(plan.counts.unlike) + " with no likeness, as ?)";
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
