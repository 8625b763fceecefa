// corv.syn: every contact as both sides held it after the last --sync, with what its card
// file looked like then (time, size and a hash of its bytes), so a card whose time and
// size are unchanged is not read again. Written whole in one step after everything else a
// sync writes, so a sync killed midway leaves the state of the sync before it, and the
// next sync redoes what was not finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/records.h"

namespace corvalin {

// A card file as it was seen: a change of time, size or file (a rename over it) means it
// must be read again.
struct CardStamp {
  int64_t mtimeNs = 0;
  int64_t size = -1;
  uint64_t inode = 0;
  uint64_t hash = 0;  // of the bytes, to tell a rewrite with the same contents
  bool operator==(const CardStamp&) const = default;
};

struct SyncEntry {
  std::string uid;
  std::string card;  // the card's file name in the folder
  CardStamp stamp;
  ContactRecord base;  // the contact as both sides held it, in the form of an import
};

struct SyncState {
  std::string folder;  // the folder synced with, as an absolute path
  std::vector<SyncEntry> entries;
};

// The hash a CardStamp keeps.
uint64_t cardHash(std::string_view bytes);

// The state of the last sync; a missing corv.syn is no sync yet (true, empty). False,
// with `problem` in plain words, when it cannot be read or is not a whole state file.
bool loadSyncState(SyncState& state, std::string& problem);
// corv.syn replaced in one step; false with `why` in plain words.
bool saveSyncState(const SyncState& state, std::string& why);

// The bytes of corv.syn, and a state from them (false when they are not one).
std::string syncStateBytes(const SyncState& state);
bool syncStateFromBytes(std::string_view bytes, SyncState& state);

}  // namespace corvalin
