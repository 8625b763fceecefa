// A folder of vCards as khard and vdirsyncer keep one (a "vdir"): one card a file,
// named by the contact's UID and ending in .vcf, each written whole under a scratch
// name and renamed, so a reader never finds half a card.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/identities.h"
#include "contacts/records.h"

namespace corvalin {

// The file name of a card: the UID itself where it is a safe file name, else a name
// made from it (the same for the same UID).
std::string cardFileName(std::string_view uid);

struct FolderExport {
  int32_t written = 0;    // cards new or changed
  int32_t unchanged = 0;  // files that already held the card
  std::string problem;    // not empty: the folder could not be written; why
};
// Every contact's card into `folder` (made when missing). Files of other names are
// left alone.
FolderExport exportCardsTo(const std::string& folder, std::span<const ContactRecord> records,
                           std::span<const IdentityLine> identities);

// The cards of a folder: its regular files ending in .vcf (any letter case), in name
// order; hidden and scratch files are not cards. False with errno set when it cannot
// be listed.
bool cardFilesIn(const std::string& folder, std::vector<std::string>& paths);

}  // namespace corvalin
