// A folder of vCards as khard and vdirsyncer keep one (a "vdir"): one card a file,
// named by the contact's UID and ending in .vcf, each written whole under a scratch
// name and renamed, so a reader never finds half a card. The folder export and the
// sync both write and read such folders through these.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contacts/identities.h"
#include "contacts/records.h"

namespace corvalin {

// The file name of a card, without ".vcf": the UID itself where it is a safe file name,
// else a name made from it (the same for the same UID).
std::string cardFileName(std::string_view uid);

// A card's bytes in a scratch file of the folder, to be renamed into place: hidden, so
// no program reading the folder takes it for a card, and named as replaceFile names
// its scratch files, so a later sync or export removes one a kill left behind.
struct CardScratch {
  std::string path;
  struct stat written{};  // the scratch file once written (a rename keeps it)
};
// Made with `mode`; false with errno set and no scratch file left.
bool writeCardScratch(const std::string& folder, const std::string& bytes, mode_t mode, CardScratch& scratch);
// The scratch file takes `target`'s place; when it cannot, it is removed (errno set).
bool renameCardScratch(const CardScratch& scratch, const std::string& target);
// Cards in scratch files of one folder, which take their names together once all of
// them are on the disk, so that a power cut never leaves a card's name standing for
// bytes it lost. One flush for all: a flush a card would make a large export crawl.
// Scratch files that have not taken their names go with the batch.
class CardBatch {
 public:
  CardBatch() = default;
  CardBatch(const CardBatch&) = delete;
  CardBatch& operator=(const CardBatch&) = delete;
  ~CardBatch();
  void add(CardScratch scratch, std::string target) { cards_.push_back({std::move(scratch), std::move(target)}); }
  // Cards wait to take their names.
  bool waiting() const { return next_ < cards_.size(); }
  // The file system of the folder `folderFd` flushed, then each card renamed into place
  // in order. False with errno set: `failed` is the target that could not be renamed, or
  // empty when the flush failed; landed() counts the cards that took their names.
  bool land(int folderFd, std::string& failed);
  size_t landed() const { return landed_; }

 private:
  struct Card {
    CardScratch scratch;
    std::string target;
  };
  std::vector<Card> cards_;
  size_t next_ = 0;    // the first card whose scratch file is still there
  size_t landed_ = 0;  // of those before it, the cards that took their names
};

// Scratch files a killed sync or export left in the folder (regular files named exactly
// as writeCardScratch names them). The data folder's are left to its lock's clean-up, as
// a running Corvalin may be saving there.
void removeLeftoverScratch(const std::string& folder);

struct FolderExport {
  int32_t written = 0;    // cards new or changed
  int32_t unchanged = 0;  // files that already held the card
  std::string problem;    // not empty: the folder could not be written; why
};
// Every contact's card into `folder` (made when missing). Files of other names are
// left alone.
FolderExport exportCardsTo(const std::string& folder, std::span<const ContactRecord> records,
                           std::span<const IdentityLine> identities);

// The names in a folder that stand for cards: those ending in .vcf (any letter case), in
// name order; hidden and scratch files are not cards. What they are (a file, a link, a
// folder) is not looked at. False with errno set when it cannot be listed.
bool cardNamesIn(const std::string& folder, std::vector<std::string>& names);
// The cards of a folder: the paths of its card names that are regular files.
bool cardFilesIn(const std::string& folder, std::vector<std::string>& paths);

}  // namespace corvalin
