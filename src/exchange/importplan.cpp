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

std::string ImportPlanner::sameness(const ContactRecord& r) {
  return fieldText(r.name) + fieldText(r.company) + fieldText(r.phone) + fieldText(r.customDial);
}

ImportPlanner::ImportPlanner(std::span<const ContactRecord> stored,
                             std::span<const IdentityLine> identities)
    : stored_(stored) {
  for (size_t k = 0; k < stored.size(); ++k) {
    if (k < identities.size()) storedByUid_.emplace(identities[k].uid, k);
    known_.insert(sameness(stored[k]));
  }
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
      known_.insert(sameness(record));
      return;
    }
    if (const auto found = addedByUid_.find(draft.uid); found != addedByUid_.end()) {
      plan_.records[found->second] = record;
      known_.insert(sameness(record));
      return;
    }
  } else if (known_.count(sameness(record)) != 0) {
    ++plan_.already;
    return;
  }
  if (hasUid) addedByUid_.emplace(draft.uid, plan_.records.size());
  known_.insert(sameness(record));
  plan_.records.push_back(record);
  plan_.uids.push_back(hasUid ? draft.uid : std::string());
}

ImportReader::ImportReader(ImportPlanner& planner, int64_t room) : planner_(planner), room_(room) {}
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
  csv_ = std::make_unique<CsvReader>(sink);
  return csv_->feed(text) || stop(csv_->problem());
}

bool ImportReader::checkBounds() {
  const ImportPlan& plan = planner_.plan();
  if (int64_t(plan.records.size()) > room_)
    return stop("more contacts than the " + std::to_string(room_) +
                " the directory has room for (at most " + std::to_string(kMaxRecords) + ")");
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
  line += ", " + amount(plan.blank + plan.unended + plan.already, "entry", "entries") + " skipped";
  std::vector<std::string> why;
  if (plan.already > 0) why.push_back(std::to_string(plan.already) + " already there");
  if (plan.blank > 0) why.push_back(std::to_string(plan.blank) + " with no field filled in");
  if (plan.unended > 0) why.push_back(std::to_string(plan.unended) + " cut off by the end of the file");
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
