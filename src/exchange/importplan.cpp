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

bool sameRecord(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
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
      } else if (sameRecord(stored_[index], record)) {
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

void readImportText(std::string_view text, ImportPlanner& planner) {
  ImportPlan& plan = planner.plan();
  const DraftSink sink = [&](const ContactDraft& draft) { planner.take(draft); };
  if (looksLikeVCard(text)) {
    plan.unended = readVCards(text, sink).unended;
    return;
  }
  const CsvReading csv = readContactsCsv(text, sink);
  plan.unended = csv.unclosed;
  if (!csv.hasHeader)
    plan.problem = "neither vCard nor CSV with a header row of the field names (Name, Company, ...)";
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
  return line;
}

}  // namespace corvalin
