// --sync FOLDER: one two-way pass between corv.dir and a folder of vCards (a "vdir", one
// card a file, as vdirsyncer keeps in step with a CardDAV server), three-way against
// corv.syn. Its steps are ordered so that a sync killed at any of them loses nothing and
// the next one finishes the job: the cards first, then corv.dir (with corv.uid), then
// corv.syn last.
#pragma once

#include <cstdio>
#include <string>

namespace corvalin {

// Exit statuses: all went through and nothing needs a look; something needs a person's
// look (a conflict, cards left alone); the sync was refused or stopped.
inline constexpr int kSyncClean = 0;
inline constexpr int kSyncLook = 1;
inline constexpr int kSyncRefused = 2;

struct SyncRequest {
  std::string folder;  // absolute, or from the current folder
  // Go on where a guard would stop: a side that held contacts at the last sync and now
  // holds none, or a folder other than the one corv.syn was made with (synced afresh).
  bool force = false;
};

// Runs in the data folder (the current one), holding it. One summary line on `out`; what
// needs a look, and progress past a second on a terminal, on standard error.
int syncWithFolder(const SyncRequest& request, std::FILE* out);

}  // namespace corvalin
