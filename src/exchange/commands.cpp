#include "exchange/commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "contacts/directory.h"
#include "contacts/folderlock.h"
#include "contacts/recordtext.h"
#include "exchange/csv.h"
#include "exchange/vcard.h"
#include "console/text.h"
#include "platform/cp437.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

// "1 field", "2 fields".
std::string amount(int32_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string folded(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), foldCase);
  return out;
}

bool containsFolded(std::string_view field, const std::string& text) {
  return folded(trimPadding(field)).find(text) != std::string::npos;
}

// The input read block by block into the reader, until it ends or the reader stops;
// false with errno set when a read fails.
bool readInput(int fd, ImportReader& reader) {
  std::vector<char> block(size_t(1) << 16);
  ssize_t got;
  while ((got = vpc::diskRead(fd, block.data(), block.size())) > 0)
    if (!reader.feed(std::string_view(block.data(), size_t(got)))) return true;
  if (got < 0) return false;
  reader.finish();
  return true;
}

// The directory for reading only: a missing corv.dir is no contacts, and is not made.
bool readDirectory(std::vector<ContactRecord>& records) {
  Directory directory;
  if (!Directory::openIfPresent(directory)) return false;
  records = directory.readAll();
  return true;
}

// The plan stored whole, or not at all; "" when it was.
std::string storePlan(Directory& directory, const ImportPlan& plan) {
  const int64_t stored = directory.storedCount();
  if (stored + int64_t(plan.records.size()) > kMaxRecords)
    return "nothing added: " + amount(int32_t(plan.records.size()), "contact", "contacts") +
           " and the " + std::to_string(stored) + " stored would pass the directory's limit of " +
           std::to_string(kMaxRecords);
  std::string why;
  if (directory.storeChanges(plan.changes, plan.records, plan.uids, why)) return {};
  return "nothing added: cannot write " + std::string(kDirectoryFile) + ": " + why;
}

// The UIDs the cards carry. Where corv.uid is not in step (an older folder, a crash),
// the new UIDs are kept when the folder is free, so the next export gives the same.
std::span<const IdentityLine> exportedIdentities(Directory& directory) {
  if (!directory.identitiesInStep()) {
    FolderLock folder;
    std::string problem;
    if (claimDataFolder(folder, problem)) directory.keepIdentities(problem);
  }
  return directory.identities();
}

}  // namespace

std::string exportText(const std::vector<ContactRecord>& records, ExchangeFormat format,
                       std::span<const IdentityLine> identities) {
  std::string out = format == ExchangeFormat::Csv ? csvHeader() : std::string();
  out.reserve(records.size() * 360);
  for (size_t k = 0; k < records.size(); ++k) {
    if (format == ExchangeFormat::Csv) out += csvRowOf(records[k]);
    else out += vcardOf(records[k], k < identities.size() ? identities[k].uid : std::string_view());
  }
  return out;
}

FindQuery findQuery(std::string_view utf8) {
  TextCounts ignored;
  return {folded(utf8ToCp437(utf8, ignored)), digitsOf(utf8)};
}

bool contactMatches(const ContactRecord& r, const FindQuery& query) {
  if (containsFolded(fieldText(r.name), query.text) || containsFolded(fieldText(r.company), query.text))
    return true;
  if (query.digits.empty()) return false;
  return digitsOf(fieldText(r.phone)).find(query.digits) != std::string::npos ||
         digitsOf(fieldText(r.customDial)).find(query.digits) != std::string::npos;
}

std::string findLine(const ContactRecord& r) {
  const bool hasPhone = !trimPadding(fieldText(r.phone)).empty();
  const std::string phone = hasPhone ? formatPhone(fieldText(r.phone)) : fieldText(r.customDial);
  return std::string(trimPadding(vpc::cp437ToUtf8(fieldText(r.name) + "  " + fieldText(r.company) +
                                                  "  " + phone)));
}

int exportContacts(ExchangeFormat format, std::FILE* out) {
  Directory directory;
  if (!Directory::openIfPresent(directory)) {
    std::fprintf(stderr, "corvalin: cannot read %s: %s\n", kDirectoryFile, std::strerror(errno));
    return 1;
  }
  const std::vector<ContactRecord> records = directory.readAll();
  const std::string text = exportText(records, format, exportedIdentities(directory));
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
    std::fprintf(stderr, "corvalin: cannot write the export: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

int importContacts(const std::string& path, std::FILE* out) {
  const std::string shown = path == "-" ? "standard input" : console::printableText(path);
  const int fd = path == "-" ? STDIN_FILENO : vpc::diskOpen(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "corvalin: cannot read %s: %s\n", shown.c_str(), std::strerror(errno));
    return 1;
  }
  const auto closeInput = [fd] {
    if (fd != STDIN_FILENO) vpc::diskClose(fd);
  };
  // Held from the first look at the stored contacts to the last write.
  FolderLock folder;
  std::string problem;
  if (!claimDataFolder(folder, problem)) {
    closeInput();
    std::fprintf(stderr, "corvalin: nothing added: %s\n", problem.c_str());
    return 1;
  }
  Directory directory = Directory::open();
  const std::vector<ContactRecord> stored = directory.readAll();
  ImportPlanner planner(stored, directory.identities());
  ImportReader reader(planner, std::max<int64_t>(0, kMaxRecords - directory.storedCount()));
  const bool read = readInput(fd, reader);
  const int readErrno = errno;
  closeInput();
  if (!read) {
    std::fprintf(stderr, "corvalin: cannot read %s: %s\n", shown.c_str(), std::strerror(readErrno));
    return 1;
  }
  const ImportPlan& plan = planner.plan();
  if (!plan.problem.empty()) {
    std::fprintf(stderr, "corvalin: %s: %s; nothing added\n", shown.c_str(), plan.problem.c_str());
    return 1;
  }
  if (const std::string why = storePlan(directory, plan); !why.empty()) {
    std::fprintf(stderr, "corvalin: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", importSummary(plan).c_str());
  if (readAnyContact(plan)) return 0;
  std::fprintf(stderr, "corvalin: %s holds no contact that could be kept\n", shown.c_str());
  return 1;
}

int findContacts(std::string_view text, std::FILE* out) {
  std::vector<ContactRecord> records;
  if (!readDirectory(records)) {
    std::fprintf(stderr, "corvalin: cannot read %s: %s\n", kDirectoryFile, std::strerror(errno));
    return 2;
  }
  const FindQuery query = findQuery(text);
  std::string lines;
  for (const ContactRecord& r : records)
    if (contactMatches(r, query)) lines += findLine(r) + "\n";
  std::fputs(lines.c_str(), out);
  return lines.empty() ? 1 : 0;
}

}  // namespace corvalin
