#include "exchange/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "contacts/directory.h"
#include "contacts/folderlock.h"
#include "contacts/recordtext.h"
#include "exchange/csv.h"
#include "exchange/vcard.h"
#include "exchange/vdir.h"
#include "console/text.h"
#include "platform/cp437.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

// "1 field", "2 fields".
std::string amount(int32_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The fields a person looks in, as one searchFolded text, a line end between fields so
// that no word runs on from one into the next. Into `text`, which keeps its room from
// one contact to the next.
void searchedText(const ContactRecord& r, std::string& text) {
  text.clear();
  for (const ContactField& field : kContactFields)
    if (field.id == FieldId::Name || field.id == FieldId::Company || field.id == FieldId::City ||
        field.role == ExchangeRole::Line)
      appendSearchFolded(text, trimPadding(storedText(r, field))), text.push_back('\n');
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

// Each card file of a folder into the planner. A file that is no card is left out,
// said and counted; the others are read, until the directory would be full.
void readCardFiles(const std::vector<std::string>& files, ImportPlanner& planner, int64_t room) {
  ImportPlan& plan = planner.plan();
  for (const std::string& file : files) {
    ImportReader reader(planner, room, true);
    const int fd = vpc::diskOpen(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool read = fd >= 0 && readInput(fd, reader);
    const int readErrno = errno;
    if (fd >= 0) vpc::diskClose(fd);
    if (reader.full()) return;
    if (read && plan.problem.empty()) continue;
    ++plan.badFiles;
    std::fprintf(stderr, "corvalin: %s: %s; skipped\n", console::printableText(file).c_str(),
                 read ? plan.problem.c_str() : std::strerror(readErrno));
    plan.problem.clear();
  }
}

// Every record in order, read a block at a time, never all at once, to `each` until it
// returns false (then false).
bool eachRecord(const Directory& directory, const std::function<bool(const ContactRecord&)>& each) {
  std::vector<ContactRecord> block(256);
  const int32_t count = directory.count();
  const auto next = [&](int32_t first) {
    return directory.readBlock(first, std::span(block).first(size_t(std::min<int32_t>(256, count - first + 1))));
  };
  for (int32_t first = 1, got; first <= count && (got = next(first)) > 0; first += got)
    for (int32_t k = 0; k < got; ++k)
      if (!each(block[size_t(k)])) return false;
  return true;
}

// Where corv.uid was not in step (an older folder, a crash), the UIDs the cards were given
// are kept when the folder is free, so the next export gives the same.
void keepExportedIdentities(Directory& directory) {
  FolderLock folder;
  std::string problem;
  if (claimDataFolder(folder, problem)) directory.keepIdentities(problem);
}

// The UIDs the cards carry, kept as above.
std::span<const IdentityLine> exportedIdentities(Directory& directory,
                                                 const std::vector<ContactRecord>& records) {
  directory.identities(records);
  if (!directory.identitiesInStep()) keepExportedIdentities(directory);
  return directory.identities();
}

// The export written in blocks as it is made, so that it is never held whole.
class BlockWriter {
 public:
  explicit BlockWriter(std::FILE* out) : out_(out) { block_.reserve(kBlock + 4096); }
  std::string& text() { return block_; }
  bool pass() { return block_.size() < kBlock || flush(); }
  bool flush() {
    const bool ok = block_.empty() || std::fwrite(block_.data(), 1, block_.size(), out_) == block_.size();
    block_.clear();
    return ok;
  }

 private:
  static constexpr size_t kBlock = size_t(1) << 18;
  std::FILE* out_;
  std::string block_;
};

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
  FindQuery query;
  const std::string text = searchFolded(utf8ToCp437(utf8, ignored));
  // Words apart by blanks or commas ("Müller, Hans"); one of neither letters nor digits
  // ("-") finds nothing by itself.
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find_first_of(" ,", at), text.size());
    const std::string word = text.substr(at, end - at);
    if (std::any_of(word.begin(), word.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
        }))
      query.words.push_back(word);
    at = end + 1;
  }
  return query;
}

bool contactMatches(const ContactRecord& r, const FindQuery& query) {
  if (query.words.empty()) return false;
  thread_local std::string text;
  bool folded = false;  // the text is made only when a word is looked for in it
  std::string phones;   // and the digits of the numbers only when a number is
  return std::all_of(query.words.begin(), query.words.end(), [&](const std::string& word) {
    // A word of digits and punctuation ("555-0199") is found in a number too.
    const bool number = std::none_of(word.begin(), word.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    });
    if (const std::string digits = digitsOf(word); number && !digits.empty()) {
      if (phones.empty()) phones = digitsOf(fieldText(r.phone)) + " " + digitsOf(fieldText(r.customDial));
      if (phones.find(digits) != std::string::npos) return true;
    }
    if (!folded) searchedText(r, text);
    folded = true;
    return text.find(word) != std::string::npos;
  });
}

std::string findLine(const ContactRecord& r) {
  const bool hasPhone = !trimPadding(fieldText(r.phone)).empty();
  const std::string phone = hasPhone ? formatPhone(fieldText(r.phone)) : fieldText(r.customDial);
  return std::string(trimPadding(vpc::cp437ToUtf8(fieldText(r.name) + "  " + fieldText(r.company) +
                                                  "  " + phone)));
}

int exportContacts(ExchangeFormat format, std::FILE* out) {
  Directory directory;
  if (std::string why; !Directory::openIfPresent(directory, why)) {
    std::fprintf(stderr, "corvalin: %s\n", why.c_str());
    return 1;
  }
  BlockWriter writer(out);
  bool ok = true;
  if (format == ExchangeFormat::Csv) {
    writer.text() = csvHeader();
    ok = eachRecord(directory, [&](const ContactRecord& r) {
      appendCsvRow(writer.text(), r);
      return writer.pass();
    });
  } else {
    // The records and corv.uid read alongside, a block at a time.
    bool inStep = true;
    ok = directory.eachWithIdentity(
        [&](const ContactRecord& r, std::string_view uid) {
          appendVCard(writer.text(), r, uid);
          return writer.pass();
        },
        inStep);
    if (!inStep) keepExportedIdentities(directory);
  }
  if (!ok || !writer.flush() || std::fflush(out) != 0) {
    std::fprintf(stderr, "corvalin: cannot write the export: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

int exportToFolder(const std::string& folder, std::FILE* out) {
  Directory directory;
  if (std::string why; !Directory::openIfPresent(directory, why)) {
    std::fprintf(stderr, "corvalin: %s\n", why.c_str());
    return 1;
  }
  const std::vector<ContactRecord> records = directory.readAll();
  const FolderExport done = exportCardsTo(folder, records, exportedIdentities(directory, records));
  if (!done.problem.empty()) {
    std::fprintf(stderr, "corvalin: cannot write the cards into %s: %s\n",
                 console::printableText(folder).c_str(), done.problem.c_str());
    return 1;
  }
  std::fprintf(out, "%s written, %d unchanged\n", amount(done.written, "card", "cards").c_str(), done.unchanged);
  return 0;
}

int importContacts(const std::string& path, std::FILE* out) {
  const std::string shown = path == "-" ? "standard input" : console::printableText(path);
  struct stat st {};
  const bool folderOfCards = path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  std::vector<std::string> files;
  int fd = -1;
  if (folderOfCards ? !cardFilesIn(path, files)
                    : (fd = path == "-" ? STDIN_FILENO : vpc::diskOpen(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    std::fprintf(stderr, "corvalin: cannot read %s: %s\n", shown.c_str(), std::strerror(errno));
    return 1;
  }
  const auto closeInput = [fd] {
    if (fd >= 0 && fd != STDIN_FILENO) vpc::diskClose(fd);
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
  const std::span<const IdentityLine> identities = directory.identities(stored);
  const int64_t room = std::max<int64_t>(0, kMaxRecords - directory.storedCount());
  // The input is read while the new directory is written: each contact goes to it as
  // soon as it is planned.
  ImportPlan plan;
  bool read = true;
  int readErrno = 0;
  std::string why;
  const auto readAll = [&](ImportTarget& target) {
    ImportPlanner planner(stored, identities, &target);
    if (folderOfCards) {
      readCardFiles(files, planner, room);
    } else {
      ImportReader reader(planner, room);
      read = readInput(fd, reader);
      readErrno = errno;
    }
    plan = std::move(planner.plan());
    // A write that failed stops the reading and fails the store, saying why.
    return read && plan.problem.empty();
  };
  const bool kept = directory.storeImport(readAll, why);
  closeInput();
  if (!read) {
    std::fprintf(stderr, "corvalin: cannot read %s: %s\n", shown.c_str(), std::strerror(readErrno));
    return 1;
  }
  if (!plan.problem.empty()) {
    std::fprintf(stderr, "corvalin: %s: %s; nothing added\n", shown.c_str(), plan.problem.c_str());
    return 1;
  }
  if (!kept) {
    std::fprintf(stderr, "corvalin: nothing added: cannot write %s: %s\n", kDirectoryFile, why.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", importSummary(plan).c_str());
  if (readAnyContact(plan)) return 0;
  std::fprintf(stderr, "corvalin: %s holds no contact that could be kept\n", shown.c_str());
  return 1;
}

int findContacts(std::string_view text, std::FILE* out) {
  Directory directory;
  if (std::string why; !Directory::openIfPresent(directory, why)) {
    std::fprintf(stderr, "corvalin: %s\n", why.c_str());
    return 2;
  }
  const FindQuery query = findQuery(text);
  std::string lines;
  eachRecord(directory, [&](const ContactRecord& r) {
    if (contactMatches(r, query)) lines += findLine(r) + "\n";
    return true;
  });
  std::fputs(lines.c_str(), out);
  return lines.empty() ? 1 : 0;
}

}  // namespace corvalin
