#include "exchange/sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "console/replacefile.h"
#include "console/text.h"
#include "contacts/directory.h"
#include "contacts/folderlock.h"
#include "contacts/identities.h"
#include "exchange/cardedit.h"
#include "exchange/contact.h"
#include "exchange/syncmerge.h"
#include "exchange/syncstate.h"
#include "exchange/vcard.h"
#include "exchange/vdir.h"
#include "platform/cp437.h"
#include "platform/vpc_disk.h"

namespace corvalin {
namespace {

using Clock = std::chrono::steady_clock;

// A line on standard error that says how far the sync is, shown only on a terminal and
// only once the sync has run past a second.
class Progress {
 public:
  Progress() : start_(Clock::now()), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() { done(); }
  void step(const char* what, size_t at, size_t of) {
    if (!shown_ || (at % 256 != 0 && at != of)) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::fprintf(stderr, "\rcorvalin: %s %zu of %zu\033[K", what, at, of);
    drawn_ = true;
  }
  void done() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  Clock::time_point start_, last_;
  bool shown_, drawn_ = false;
};

// A card file of the folder.
struct Card {
  std::string file;  // its name in the folder
  CardStamp stamp;
  std::string uid;
  ContactRecord record{};  // as an import stores it
  std::string bytes;       // read when needed
  bool read = false;       // bytes hold the file
  bool newUid = false;     // the card had none: one is written into it
  bool usable = true;      // one card with a UID, or one given
};

struct Counts {
  int32_t cardsAdded = 0, cardsChanged = 0, cardsDeleted = 0;
  int32_t recordsAdded = 0, recordsChanged = 0, recordsDeleted = 0;
  int32_t merged = 0, conflicts = 0, uidsWritten = 0, leftAlone = 0;
};

// What the sync does to one contact's card and record.
struct Step {
  std::string uid;
  std::optional<ContactRecord> final;  // none: gone from both sides
  int card = -1;                       // in the folder's cards, or none
  int record = -1;                     // index in corv.dir, or none
  std::string cardBytes;               // the card to write, when writeCard
  std::string cardFile;
  CardStamp written;  // of the card file written
  bool writeCard = false, deleteCard = false, keepBeside = false;
  bool writeRecord = false, deleteRecord = false;
  bool conflict = false;
  bool uidOnly = false;  // the card's one change is the UID it was given
};

std::string shown(const std::string& text) { return console::printableText(text); }

std::string amount(int32_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

bool sameRecord(const ContactRecord& a, const ContactRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string nameOf(const ContactRecord& r) {
  const std::string name = fieldUtf8(fieldText(r.name));
  return name.empty() ? "(no name)" : name;
}

bool readWhole(const std::string& path, std::string& bytes) {
  const int fd = vpc::diskOpen(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char block[1 << 14];
  ssize_t got;
  bytes.clear();
  while ((got = vpc::diskRead(fd, block, sizeof block)) > 0) bytes.append(block, size_t(got));
  vpc::diskClose(fd);
  return got == 0;
}

CardStamp stampOf(const struct stat& st) {
  return {int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, int64_t(st.st_size),
          uint64_t(st.st_ino), 0};
}

// A card under its name: a scratch file keeping the old card's mode, which takes the name
// with the batch's others (CardBatch); or, for a card that is a link, written through
// the link at once, as it stays one. `stamp` is the new card's.
bool startCardFile(const std::string& folder, const std::string& path, bool isNew, const std::string& bytes,
                   CardStamp& stamp, CardBatch& batch, std::string& why) {
  struct stat st{};
  const bool exists = !isNew && ::lstat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (!console::replaceFile(path, bytes, why)) return false;
    if (::stat(path.c_str(), &st) == 0) stamp = stampOf(st);
    stamp.hash = cardHash(bytes);
    return true;
  }
  CardScratch scratch;
  if (!writeCardScratch(folder, bytes, exists ? (st.st_mode & 07777) : 0600, scratch)) {
    why = console::fileFailureReason(errno);
    return false;
  }
  stamp = stampOf(scratch.written);
  stamp.hash = cardHash(bytes);
  batch.add(std::move(scratch), path);
  return true;
}

// The cards on the disk before corv.dir and corv.syn say they are: one flush of the
// file system the folder is on, instead of one for each card.
bool flushCards(const std::string& folder, std::string& why) {
  const int fd = vpc::diskOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::syncfs(fd) == 0;
  why = ok ? "" : console::fileFailureReason(errno);
  if (fd >= 0) vpc::diskClose(fd);
  return ok;
}

class Sync {
 public:
  Sync(const SyncRequest& request, std::FILE* out) : request_(request), out_(out) {}

  int run() {
    FolderLock lock;
    std::string problem;
    if (!claimDataFolder(lock, problem)) return refuse(problem);
    if (!openFolder(problem) || !loadSyncState(state_, problem)) return refuse(problem);
    if (!state_.folder.empty() && state_.folder != folder_) {
      if (!request_.force)
        return refuse(std::string(kSyncStateFile) + " is of the sync with " + shown(state_.folder) +
                      ", not " + shown(folder_) + " (give --force to sync with it afresh)");
      state_.entries.clear();
    }
    directory_ = Directory::open();
    records_ = directory_.readAll();
    const std::span<const IdentityLine> ids = directory_.identities();
    for (size_t k = 0; k < records_.size() && k < ids.size(); ++k) recordUids_.push_back(ids[k].uid);
    if (!scanFolder(problem)) return refuse(problem);
    if (const std::string guard = emptiedSide(); !guard.empty()) return refuse(guard);
    plan();
    if (!checkLimit(problem)) return refuse(problem);
    if (!writeCards(problem) || !writeDirectory(problem) || !writeState(problem)) {
      progress_.done();
      std::fprintf(stderr, "corvalin: sync stopped: %s; the next sync finishes it\n", problem.c_str());
      return kSyncRefused;
    }
    progress_.done();
    std::fprintf(out_, "%s\n", summary().c_str());
    return counts_.conflicts > 0 || counts_.leftAlone > 0 ? kSyncLook : kSyncClean;
  }

 private:
  int refuse(const std::string& why) {
    progress_.done();
    std::fprintf(stderr, "corvalin: nothing synced: %s\n", why.c_str());
    return kSyncRefused;
  }

  bool openFolder(std::string& problem) {
    char resolved[PATH_MAX];
    struct stat st{};
    if (::realpath(request_.folder.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
      problem = "cannot use folder " + shown(request_.folder) + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISDIR(st.st_mode)) {
      problem = shown(request_.folder) + " is not a folder";
      return false;
    }
    folder_ = resolved;
    return true;
  }

  std::string pathOf(const std::string& file) const { return folder_ + "/" + file; }

  // Every card of the folder, after the scratch files a killed sync left; a card whose
  // time, size and file are as the last sync left them is not read again.
  bool scanFolder(std::string& problem) {
    removeLeftoverScratch(folder_);
    std::vector<std::string> names;
    if (!cardNamesIn(folder_, names)) {
      problem = "cannot read folder " + shown(folder_) + ": " + std::strerror(errno);
      return false;
    }
    // Never written over by a new card, even if not read.
    takenFiles_.insert(names.begin(), names.end());
    std::unordered_map<std::string, size_t> entryOfFile;
    for (size_t k = 0; k < state_.entries.size(); ++k) entryOfFile.emplace(state_.entries[k].card, k);
    for (size_t n = 0; n < names.size(); ++n) {
      progress_.step("cards looked at:", n + 1, names.size());
      struct stat st{};
      if (::stat(pathOf(names[n]).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      Card card;
      card.file = names[n];
      card.stamp = stampOf(st);
      const auto entry = entryOfFile.find(card.file);
      const SyncEntry* known = entry == entryOfFile.end() ? nullptr : &state_.entries[entry->second];
      if (known != nullptr) card.stamp.hash = known->stamp.hash;
      if (known != nullptr && known->stamp == card.stamp) {
        card.uid = known->uid;
        card.record = known->base;
      } else if (!readCard(card, known)) {
        // A card that cannot be read stays as it is, and so does its contact.
        if (known != nullptr) heldUids_.insert(known->uid);
        continue;
      }
      cards_.push_back(std::move(card));
    }
    return true;
  }

  // Reads a card that is new or changed since the last sync; false when it cannot be used.
  bool readCard(Card& card, const SyncEntry* known) {
    if (!readWhole(pathOf(card.file), card.bytes)) {
      leftAlone(shown(card.file) + " cannot be read: " + std::strerror(errno));
      unreadCards_ = true;
      return false;
    }
    card.read = true;
    card.stamp.hash = cardHash(card.bytes);
    if (known != nullptr && known->stamp.hash == card.stamp.hash) {  // touched, not changed
      card.uid = known->uid;
      card.record = known->base;
      return true;
    }
    const CardOutline outline = outlineOf(card.bytes);
    if (outline.cards != 1) {
      leftAlone(shown(card.file) + (outline.cards == 0 ? " holds no vCard" : " holds " +
                                    std::to_string(outline.cards) + " vCards, not one"));
      if (known != nullptr) heldUids_.insert(known->uid);
      unreadCards_ = true;
      return false;
    }
    card.uid = outline.uid;
    card.record = cardRecord(card.bytes);
    card.newUid = card.uid.empty() || !keepableUid(card.uid);
    return true;
  }

  void leftAlone(const std::string& why, int32_t cards = 1) {
    counts_.leftAlone += cards;
    std::fprintf(stderr, "corvalin: left alone: %s\n", why.c_str());
  }

  // A side that held contacts at the last sync and holds none now is more likely gone
  // (a folder not mounted, a server emptied) than emptied on purpose.
  std::string emptiedSide() const {
    if (request_.force || state_.entries.empty()) return {};
    const std::string held = amount(int32_t(state_.entries.size()), "contact", "contacts");
    if (cards_.empty() && heldUids_.empty())
      return shown(folder_) + " holds no cards, and held " + held +
             " at the last sync (give --force to delete them from corv.dir)";
    if (records_.empty())
      return std::string(kDirectoryFile) + " holds no contacts, and held " + held +
             " at the last sync (give --force to delete them from the folder)";
    return {};
  }

  // Cards without a UID get one: the UID of a contact that holds just what the card says
  // and has no card yet (a folder first filled by an export without UIDs), else a new
  // one. Two cards of one UID are left alone, and so is its contact.
  void settleUids() {
    std::unordered_map<std::string, int> cardsOfUid;
    for (const Card& card : cards_)
      if (!card.newUid) ++cardsOfUid[card.uid];
    std::unordered_set<std::string> inState;
    for (const SyncEntry& e : state_.entries) inState.insert(e.uid);
    std::unordered_map<uint64_t, std::vector<size_t>> unsynced;
    for (size_t k = 0; k < records_.size(); ++k)
      if (!cardsOfUid.count(recordUids_[k]) && !inState.count(recordUids_[k]))
        unsynced[recordFingerprint(compactRemarks(records_[k]))].push_back(k);
    for (Card& card : cards_) {
      if (!card.newUid) {
        if (cardsOfUid[card.uid] > 1) {
          card.usable = false;
          if (heldUids_.insert(card.uid).second)
            leftAlone(amount(cardsOfUid[card.uid], "card has", "cards have") + " the UID " + shown(card.uid),
                      cardsOfUid[card.uid]);
        }
        continue;
      }
      auto same = unsynced.find(recordFingerprint(compactRemarks(card.record)));
      if (same != unsynced.end() && !same->second.empty()) {
        card.uid = recordUids_[same->second.back()];
        same->second.pop_back();
      } else {
        card.uid = newUid();
      }
    }
  }

  void plan() {
    settleUids();
    std::unordered_map<std::string, int> cardOf, recordOf;
    for (size_t k = 0; k < cards_.size(); ++k)
      if (cards_[k].usable) cardOf.emplace(cards_[k].uid, int(k));
    for (size_t k = 0; k < recordUids_.size(); ++k) recordOf.emplace(recordUids_[k], int(k));
    std::vector<std::string> uids;
    std::unordered_set<std::string> seen;
    const auto note = [&](const std::string& uid) {
      if (!heldUids_.count(uid) && seen.insert(uid).second) uids.push_back(uid);
    };
    std::unordered_map<std::string, const SyncEntry*> baseOf;
    for (const SyncEntry& e : state_.entries) {
      baseOf.emplace(e.uid, &e);
      note(e.uid);
      if (heldUids_.count(e.uid)) kept_.push_back(e);
    }
    for (const std::string& uid : recordUids_) note(uid);
    for (const Card& card : cards_)
      if (card.usable) note(card.uid);
    for (size_t n = 0; n < uids.size(); ++n) {
      progress_.step("contacts merged:", n + 1, uids.size());
      Step step;
      step.uid = uids[n];
      const auto c = cardOf.find(step.uid);
      const auto r = recordOf.find(step.uid);
      const auto b = baseOf.find(step.uid);
      step.card = c == cardOf.end() ? -1 : c->second;
      step.record = r == recordOf.end() ? -1 : r->second;
      const SyncEntry* entry = b == baseOf.end() ? nullptr : b->second;
      decide(step, entry);
      // A card that could not be read may be this contact's: no deletion until it can.
      if (step.deleteRecord && unreadCards_) {
        if (entry != nullptr) kept_.push_back(*entry);
        continue;
      }
      steps_.push_back(std::move(step));
    }
  }

  std::optional<ContactRecord> theirs(const Step& step) const {
    if (step.card < 0) return std::nullopt;
    return cards_[size_t(step.card)].record;
  }

  // The card's bytes, read now if the scan trusted its stamp.
  const std::string& cardBytes(int index) {
    Card& card = cards_[size_t(index)];
    if (!card.read) card.read = readWhole(pathOf(card.file), card.bytes);
    return card.bytes;
  }

  void decide(Step& step, const SyncEntry* entry) {
    const std::optional<ContactRecord> base = entry ? std::optional(entry->base) : std::nullopt;
    const std::optional<ContactRecord> ours =
        step.record >= 0 ? std::optional(records_[size_t(step.record)]) : std::nullopt;
    const std::optional<ContactRecord> card = theirs(step);
    const bool uidToWrite = step.card >= 0 && cards_[size_t(step.card)].newUid;
    if (base && ours && card && !uidToWrite && sameRecord(*base, *ours) && sameRecord(*base, *card)) {
      step.final = base;
      return;  // the usual case: nothing changed on either side
    }
    const ContactMerge m = mergeContact(base, ours, card);
    step.final = m.merged;
    if (!m.merged) {
      step.deleteCard = card.has_value();
      step.deleteRecord = ours.has_value();
      return;
    }
    if (card) {
      std::string bytes = cardBytes(step.card);
      if (uidToWrite) bytes = cardWithUid(bytes, step.uid);
      step.cardBytes = editCard(bytes, *m.merged, m.toCard);
      step.cardFile = cards_[size_t(step.card)].file;
      step.writeCard = step.cardBytes != cardBytes(step.card);
      step.keepBeside = m.conflictKeptBeside;
      step.uidOnly = uidToWrite && m.toCard.none();
    } else {
      step.cardBytes = vcardOf(*m.merged, step.uid);
      step.cardFile = freeCardFile(step.uid);
      step.writeCard = true;
    }
    // What the card now says is what both sides hold: where the card could not say the
    // record exactly (its next number stepped into an emptied phone), corv.dir follows it.
    if (step.writeCard) {
      const ContactRecord written = compactRemarks(cardRecord(step.cardBytes));
      if (!sameRecord(written, *m.merged)) step.final = written;
    }
    step.writeRecord = !ours || !sameRecord(*step.final, compactRemarks(*ours));
    if (m.conflicts.any()) {
      step.conflict = true;
      ++counts_.conflicts;
      std::string fields;
      for (const ContactField& field : kContactFields)
        if (m.conflicts.test(size_t(field.id))) fields += (fields.empty() ? "" : ", ") + std::string(field.csvName);
      std::fprintf(stderr, "corvalin: conflict in %s: %s; the folder's value is %s\n",
                   shown(nameOf(*step.final)).c_str(), fields.c_str(),
                   m.conflictKeptBeside ? ("in " + shown(step.cardFile) + ".conflict").c_str()
                                        : "in its remarks");
    }
  }

  // A card file name no other card has.
  std::string freeCardFile(const std::string& uid) {
    const std::string stem = cardFileName(uid);
    std::string name = stem + ".vcf";
    for (int k = 2; takenFiles_.count(name); ++k) name = stem + "-" + std::to_string(k) + ".vcf";
    takenFiles_.insert(name);
    return name;
  }

  bool checkLimit(std::string& problem) const {
    int64_t total = int64_t(records_.size());
    for (const Step& s : steps_) total += (s.record < 0 && s.final ? 1 : 0) - (s.deleteRecord ? 1 : 0);
    if (total <= kMaxRecords) return true;
    problem = "corv.dir would hold " + std::to_string(total) + " contacts, past its limit of " +
              std::to_string(kMaxRecords);
    return false;
  }

  // The cards first: a sync killed after them finds them as its own changes next time.
  // The new cards take their names together once they are all on the disk (CardBatch),
  // then the deleted ones go, and the names are flushed last.
  bool writeCards(std::string& problem) {
    size_t done = 0;
    CardBatch batch;
    bool wrote = false;
    for (Step& step : steps_) {
      progress_.step("cards written:", ++done, steps_.size());
      if (!step.writeCard) continue;
      std::string why;
      CardStamp beside;  // of a card kept beside a conflict, which no state holds
      if (step.keepBeside && !startCardFile(folder_, pathOf(step.cardFile + ".conflict"), false,
                                            cardBytes(step.card), beside, batch, why)) {
        problem = "cannot write " + shown(step.cardFile) + ".conflict: " + why;
        return false;
      }
      if (!startCardFile(folder_, pathOf(step.cardFile), step.card < 0, step.cardBytes, step.written, batch, why)) {
        problem = "cannot write " + shown(step.cardFile) + ": " + why;
        return false;
      }
      wrote = true;
    }
    std::string why;
    if (batch.waiting() && !landCards(batch, problem)) return false;
    for (const Step& step : steps_) {
      if (!step.deleteCard) continue;
      if (::unlink(pathOf(cards_[size_t(step.card)].file).c_str()) != 0 && errno != ENOENT) {
        problem = "cannot delete " + shown(cards_[size_t(step.card)].file) + ": " + std::strerror(errno);
        return false;
      }
      wrote = true;
    }
    if (wrote && !flushCards(folder_, why)) {
      problem = "cannot flush the cards of " + shown(folder_) + ": " + why;
      return false;
    }
    return true;
  }

  bool landCards(CardBatch& batch, std::string& problem) {
    std::string failed;
    const int folder = vpc::diskOpen(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool landed = folder >= 0 && batch.land(folder, failed);
    const std::string reason = landed ? "" : console::fileFailureReason(errno);
    if (folder >= 0) vpc::diskClose(folder);
    if (landed) return true;
    problem = failed.empty() ? "cannot flush the cards of " + shown(folder_) + ": " + reason
                             : "cannot write " + shown(failed) + ": " + reason;
    return false;
  }

  bool writeDirectory(std::string& problem) {
    std::vector<Directory::Change> changes;
    std::vector<ContactRecord> added;
    std::vector<std::string> addedUids;
    std::vector<int16_t> kept;
    bool deleting = false;
    std::vector<bool> deleted(records_.size());
    for (const Step& step : steps_) {
      if (step.deleteRecord) deleted[size_t(step.record)] = deleting = true;
      if (!step.final || !step.writeRecord) continue;
      if (step.record >= 0) {
        changes.push_back({step.record + 1, *step.final});
      } else {
        added.push_back(*step.final);
        addedUids.push_back(step.uid);
      }
    }
    std::string why;
    if ((!changes.empty() || !added.empty()) && !directory_.storeChanges(changes, added, addedUids, why)) {
      problem = "cannot write " + std::string(kDirectoryFile) + ": " + why;
      return false;
    }
    if (!deleting) return true;
    const int32_t listed = int32_t(records_.size() + added.size());
    for (int32_t k = 0; k < listed; ++k)
      if (size_t(k) >= deleted.size() || !deleted[size_t(k)]) kept.push_back(int16_t(k + 1));
    if (!directory_.rewriteKeeping(kept, listed, why)) {
      problem = "cannot write " + std::string(kDirectoryFile) + ": " + why;
      return false;
    }
    return true;
  }

  // corv.syn last, once both sides hold what it says; not written when nothing changed.
  bool writeState(std::string& problem) {
    SyncState next;
    next.folder = folder_;
    next.entries = kept_;
    bool changed = state_.folder != folder_;
    std::unordered_map<std::string, const SyncEntry*> before;
    for (const SyncEntry& e : state_.entries) before.emplace(e.uid, &e);
    for (const Step& step : steps_) {
      tally(step);
      if (!step.final) continue;
      SyncEntry e{step.uid, step.cardFile, {}, *step.final};
      if (step.writeCard) {
        e.stamp = step.written;
      } else {
        e.card = cards_[size_t(step.card)].file;
        e.stamp = cards_[size_t(step.card)].stamp;
      }
      const auto old = before.find(step.uid);
      changed = changed || old == before.end() || old->second->card != e.card ||
                !(old->second->stamp == e.stamp) || !sameRecord(old->second->base, e.base);
      next.entries.push_back(std::move(e));
    }
    changed = changed || next.entries.size() != state_.entries.size();
    std::string why;
    if (changed && !saveSyncState(next, why)) {
      problem = "cannot write " + std::string(kSyncStateFile) + ": " + why;
      return false;
    }
    return true;
  }

  void tally(const Step& step) {
    if (step.writeCard && step.card >= 0 && cards_[size_t(step.card)].newUid) ++counts_.uidsWritten;
    const bool toFolder = (step.writeCard && !step.uidOnly) || step.deleteCard;
    const bool toUs = step.writeRecord || step.deleteRecord;
    if (step.conflict) return;  // counted as one
    if (toFolder && toUs && step.card >= 0 && step.record >= 0) {
      ++counts_.merged;
      return;
    }
    if (step.deleteCard) ++counts_.cardsDeleted;
    else if (toFolder) ++(step.card < 0 ? counts_.cardsAdded : counts_.cardsChanged);
    if (step.deleteRecord) ++counts_.recordsDeleted;
    else if (step.writeRecord) ++(step.record < 0 ? counts_.recordsAdded : counts_.recordsChanged);
  }

  // "2 to the folder (1 added, 1 changed), 1 to Corvalin (1 deleted), 1 merged, 0 conflicts"
  std::string summary() const {
    const auto way = [](int32_t added, int32_t changed, int32_t deleted, const char* where) {
      std::string line = std::to_string(added + changed + deleted) + " to " + where;
      std::string parts;
      for (const auto& [n, what] : {std::pair{added, "added"}, {changed, "changed"}, {deleted, "deleted"}})
        if (n > 0) parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
      return parts.empty() ? line : line + " (" + parts + ")";
    };
    std::string line = way(counts_.cardsAdded, counts_.cardsChanged, counts_.cardsDeleted, "the folder") +
                       ", " + way(counts_.recordsAdded, counts_.recordsChanged, counts_.recordsDeleted, "Corvalin") +
                       ", " + std::to_string(counts_.merged) + " merged, " +
                       amount(counts_.conflicts, "conflict", "conflicts");
    if (counts_.uidsWritten > 0) line += ", " + amount(counts_.uidsWritten, "UID", "UIDs") + " written";
    if (counts_.leftAlone > 0) line += ", " + amount(counts_.leftAlone, "card", "cards") + " left alone";
    return line;
  }

  const SyncRequest& request_;
  std::FILE* out_;
  Progress progress_;
  std::string folder_;
  SyncState state_;
  Directory directory_;
  std::vector<ContactRecord> records_;
  std::vector<std::string> recordUids_;
  std::vector<Card> cards_;
  std::unordered_set<std::string> heldUids_;
  bool unreadCards_ = false;  // a card file that is no one card, or cannot be read
  std::vector<SyncEntry> kept_;  // of held contacts, as they were
  std::vector<Step> steps_;
  std::unordered_set<std::string> takenFiles_;
  Counts counts_;
};

}  // namespace

int syncWithFolder(const SyncRequest& request, std::FILE* out) { return Sync(request, out).run(); }

}  // namespace corvalin
