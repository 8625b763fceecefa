/*
 * Exports contacts as one card file each and lists the cards a folder holds. An export compares
 * each card's text with the file already under its name and puts only the differing ones into
 * scratch files. A batch then flushes the file system once and renames those files into place, and
 * the folder itself is synced last. Failures travel through errno from the lowest helper up to the
 * export, so the clean-up on those paths must not disturb it.
 */
#include "exchange/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "console/replacefile.h"
#include "exchange/text.h"
#include "exchange/vcard.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

// Leaves room for the ".vcf" added later: 204 bytes at most, under the usual limit of 255 for a
// name.
constexpr size_t kMaxName = 200;

// Without "/" in the set a UID cannot point outside the folder; bytes above 127 fail too, so such
// UIDs get a hashed name.
bool safeNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.' || c == '@' || c == '+' || c == '=';
}

bool endsWithVcf(std::string_view name) {
  return name.size() > 4 && asciiLower(name.substr(name.size() - 4)) == ".vcf";
}

// The file already holds exactly `text`: nothing to write.
bool holds(const std::string& path, const std::string& text) {
  // O_NONBLOCK keeps a FIFO of this name from stalling the open. O_NOFOLLOW makes a symbolic link
  // fail to open, so it counts as different and the rename replaces the link itself.
  const int fd = vpc::diskOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) == text.size();
  if (same) {
    std::string bytes(text.size(), '\0');
    same = vpc::diskRead(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) && bytes == text;
  }
  vpc::diskClose(fd);
  return same;
}

}  // namespace

std::string cardFileName(std::string_view uid) {
  // A leading dot is refused because cardNamesIn skips hidden names and would never list the card.
  const bool safe = !uid.empty() && uid.size() <= kMaxName && uid[0] != '.' &&
                    std::all_of(uid.begin(), uid.end(), safeNameCharacter);
  if (safe) return std::string(uid);
  // FNV-1a: a name of hex digits that stays the same for the same UID.
  uint64_t h = 0xcbf29ce484222325ull;
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would give
  // another name for the same UID.
  for (char c : uid) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = "uid-";
  // Highest four bits first, leading zeros kept, so there are always 16 digits: a hash starting
  // 0xcb gives 12, "c", then 11, "b".
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(h >> shift) & 15];
  return name;
}

FolderExport exportCardsTo(const std::string& folder, std::span<const ContactRecord> records,
                           std::span<const IdentityLine> identities) {
  FolderExport result;
  // EEXIST also comes back for a plain file of this name; the O_DIRECTORY open below then fails
  // with ENOTDIR.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    result.problem = console::fileFailureReason(errno);
    return result;
  }
  const int dir = vpc::diskOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    result.problem = errno == ENOTDIR ? "it is not a folder" : console::fileFailureReason(errno);
    return result;
  }
  // Must run before this export makes scratch files of its own, which carry the same kind of name
  // and would be removed too.
  removeLeftoverScratch(folder);
  // The names already there, read once: a card is compared with its file only when
  // there is one, so a new folder costs no failed open a card.
  std::unordered_set<std::string> present;
  // closedir closes the descriptor it was given, so the listing gets a duplicate; `dir` is still
  // needed for the flush and the sync.
  if (DIR* listing = ::fdopendir(::dup(dir))) {
    for (const dirent* entry; (entry = ::readdir(listing)) != nullptr;) present.insert(entry->d_name);
    ::closedir(listing);
  }
  // Every card to a scratch file first, then all take their names together: a reader
  // of the folder finds each card whole or not at all, after a power cut too.
  CardBatch batch;
  for (size_t k = 0; k < records.size() && result.problem.empty(); ++k) {
    const std::string uid = k < identities.size() ? identities[k].uid : std::string();
    const std::string name = cardFileName(uid) + ".vcf";
    const std::string target = folder + "/" + name;
    const std::string text = vcardOf(records[k], uid);
    if (present.count(name) != 0 && holds(target, text)) {
      ++result.unchanged;
      continue;
    }
    CardScratch scratch;
    if (!writeCardScratch(folder, text, 0600, scratch)) {
      result.problem = console::fileFailureReason(errno);
      // The batch's destructor removes the scratch files made so far, and no card has changed its
      // name yet.
      break;
    }
    batch.add(std::move(scratch), target);
  }
  std::string failed;
  if (result.problem.empty() && !batch.land(dir, failed)) result.problem = console::fileFailureReason(errno);
  result.written = int32_t(batch.landed());
  vpc::diskSync(dir);  // the new names reach the disk too
  vpc::diskClose(dir);
  return result;
}

CardBatch::~CardBatch() {
  for (size_t k = next_; k < cards_.size(); ++k) ::unlink(cards_[k].scratch.path.c_str());
}

bool CardBatch::land(int folderFd, std::string& failed) {
  failed.clear();
  if (!waiting()) return true;
  if (::syncfs(folderFd) != 0) return false;
  // next_ moves on before the rename is tried, landed_ only after it succeeds. If the third of
  // five fails, next_ is 3 and landed_ is 2, and the destructor unlinks the last two.
  for (; next_ < cards_.size(); ++landed_)
    if (const Card& card = cards_[next_++]; !renameCardScratch(card.scratch, card.target)) {
      failed = card.target;  // its scratch file is gone; those after it go with the batch
      return false;
    }
  return true;
}

bool writeCardScratch(const std::string& folder, const std::string& bytes, mode_t mode, CardScratch& scratch) {
  scratch.path = folder + "/" + console::kScratchPrefix + "XXXXXX";
  const int fd = ::mkstemp(scratch.path.data());  // made 0600
  if (fd < 0) return false;
  bool ok = (mode == 0600 || ::fchmod(fd, mode) == 0) &&
            vpc::diskWrite(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
            ::fstat(fd, &scratch.written) == 0;
  // Closing may overwrite errno, so the first error is kept; a failed close counts only when all
  // before it went well.
  int err = errno;
  if (vpc::diskClose(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return true;
  ::unlink(scratch.path.c_str());
  errno = err;
  return false;
}

bool renameCardScratch(const CardScratch& scratch, const std::string& target) {
  if (::rename(scratch.path.c_str(), target.c_str()) == 0) return true;
  const int err = errno;
  ::unlink(scratch.path.c_str());
  errno = err;
  return false;
}

void removeLeftoverScratch(const std::string& folder) {
  if (console::sameFile(folder, ".")) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  for (const dirent* entry; (entry = ::readdir(dir)) != nullptr;) {
    struct stat st{};
    if (console::isMadeUpScratchName(entry->d_name) &&
        ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool cardNamesIn(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  names.clear();
  for (const dirent* entry; (entry = ::readdir(dir)) != nullptr;) {
    // The view points into the entry, which the next readdir may overwrite; emplace_back makes the
    // lasting copy.
    const std::string_view name = entry->d_name;
    if (!name.empty() && name[0] != '.' && endsWithVcf(name)) names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

bool cardFilesIn(const std::string& folder, std::vector<std::string>& paths) {
  std::vector<std::string> names;
  if (!cardNamesIn(folder, names)) return false;
  paths.clear();
  for (const std::string& name : names) {
    struct stat st{};
    const std::string path = folder + "/" + name;
    // stat follows links, so a link to a regular file counts as a card; a name that has vanished
    // since the listing is passed over.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) paths.push_back(path);
  }
  return true;
}

}  // namespace corvalin
