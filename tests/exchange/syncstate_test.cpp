// corv.syn: what the last sync left, written whole and refused when it is not whole.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "exchange/syncstate.h"
#include "exchange_fixture.h"

namespace {

using exchangetest::fileText;

// Gives the same state at each call, so a test can save one and compare what it reads back with
// another.
corvalin::SyncState twoContacts() {
  corvalin::SyncState state;
  state.folder = "/home/ann/.contacts/default";
  for (int k = 0; k < 2; ++k) {
    corvalin::SyncEntry e;
    e.uid = "uid-" + std::to_string(k);
    e.card = e.uid + ".vcf";
    // Each number differs between the two entries, so stamps swapped or shared would show. The
    // first needs more than 32 bits and would not survive being narrowed.
    e.stamp = {1700000000123456789 + k, 310 + k, 4711u + unsigned(k), corvalin::cardHash(e.uid)};
    e.base = corvalin::blankContact();
    corvalin::setField(e.base.name, "Lee, Ann " + std::to_string(k));
    state.entries.push_back(e);
  }
  return state;
}

void expectSame(const corvalin::SyncState& a, const corvalin::SyncState& b) {
  EXPECT_EQ(a.folder, b.folder);
  // Ends the helper on a mismatch, as the loop indexes b by the size of a.
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (size_t k = 0; k < a.entries.size(); ++k) {
    EXPECT_EQ(a.entries[k].uid, b.entries[k].uid);
    EXPECT_EQ(a.entries[k].card, b.entries[k].card);
    EXPECT_EQ(a.entries[k].stamp, b.entries[k].stamp);
    // Compares the raw bytes, so a difference in a field's padding counts too.
    EXPECT_EQ(std::memcmp(&a.entries[k].base, &b.entries[k].base, sizeof(corvalin::ContactRecord)), 0);
  }
}

class SyncStateFile : public exchangetest::InFolder {};

TEST_F(SyncStateFile, MissingIsNoSyncYetAndASavedStateReadsBack) {
  corvalin::SyncState loaded;
  std::string problem;
  // With no corv.syn in the folder the load succeeds and leaves no entries; only a damaged file is
  // a failure.
  ASSERT_TRUE(corvalin::loadSyncState(loaded, problem)) << problem;
  EXPECT_TRUE(loaded.entries.empty());
  std::string why;
  ASSERT_TRUE(corvalin::saveSyncState(twoContacts(), why)) << why;
  ASSERT_TRUE(corvalin::loadSyncState(loaded, problem)) << problem;
  expectSame(loaded, twoContacts());
}

TEST_F(SyncStateFile, ACutOrChangedFileIsRefusedNotReadAsFewerContacts) {
  const std::string bytes = corvalin::syncStateBytes(twoContacts());
  std::string flipped = bytes;
  // One bit changes and the length stays, so a check of the size alone would miss it.
  flipped[40] ^= 1;
  // The state must be longer than 700 bytes, or the second of these would be the whole file and
  // load.
  for (const std::string& damaged : {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 700), flipped,
                                     std::string("not a state")}) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the load.
    std::ofstream(corvalin::kSyncStateFile, std::ios::binary | std::ios::trunc) << damaged;
    corvalin::SyncState loaded;
    std::string problem;
    EXPECT_FALSE(corvalin::loadSyncState(loaded, problem)) << damaged.size();
    EXPECT_EQ(problem, "corv.syn is damaged (remove it to sync afresh)");
  }
}

}  // namespace
