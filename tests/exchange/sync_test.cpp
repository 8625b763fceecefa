// --sync with a folder of cards, in the test's own folder: what goes each way, what is
// left as it was, and the guards that stop a sync.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "contacts/directory.h"
#include "exchange/cardedit.h"
#include "exchange/commands.h"
#include "exchange/sync.h"
#include "exchange_fixture.h"
#include "../support/contacts.h"

namespace {

namespace fs = std::filesystem;
using exchangetest::fileText;
using exchangetest::trimmed;

using test_support::contact;

// What one sync did: its return code and what it printed. The tests below expect 0 for a sync
// carried through, 1 when cards were left alone, and 2 when it was refused before changing either
// side.
struct Outcome {
  int code;
  std::string out, err;
};

// The helpers open corv.dir afresh on each call and let it go on return, so what a test stores is
// what the next sync finds in the current directory, and what it reads is what the sync left
// there.
class SyncFolder : public exchangetest::InFolder {
 protected:
  void SetUp() override {
    InFolder::SetUp();
    cards_ = dir_ / "cards";
    fs::create_directory(cards_);
  }

  Outcome sync(bool force = false) {
    std::FILE* out = std::tmpfile();
    testing::internal::CaptureStderr();
    // Stderr is captured from just before the sync, and GetCapturedStderr below ends the capture,
    // which lets a test sync several times.
    const int code = corvalin::syncWithFolder({cards_.string(), force}, out);
    return {code, exchangetest::written(out), testing::internal::GetCapturedStderr()};
  }

  // An ASSERT in here returns from the helper only; the test itself goes on with the failure
  // recorded.
  void add(const std::vector<corvalin::ContactRecord>& records) {
    corvalin::Directory directory = corvalin::Directory::open();
    std::string why;
    ASSERT_TRUE(directory.appendAll(records, why)) << why;
  }
  void store(int32_t number, const corvalin::ContactRecord& record) {
    corvalin::Directory directory = corvalin::Directory::open();
    std::string why;
    ASSERT_TRUE(directory.store(number, record, why)) << why;
  }
  // corv.dir's contacts by UID.
  std::map<std::string, corvalin::ContactRecord> byUid() {
    corvalin::Directory directory = corvalin::Directory::open();
    const std::vector<corvalin::ContactRecord> records = directory.readAll();
    // Identities and records are matched by index, so both calls must list the contacts in the
    // same order.
    const auto ids = directory.identities();
    std::map<std::string, corvalin::ContactRecord> out;
    for (size_t k = 0; k < records.size(); ++k) out[ids[k].uid] = records[k];
    return out;
  }
  // The folder's card files and their bytes.
  std::map<std::string, std::string> cards() {
    std::map<std::string, std::string> out;
    // Takes in whatever the folder holds, not just .vcf files, so a stray file shows up in the
    // comparisons; the map makes them independent of the listing order.
    for (const auto& e : fs::directory_iterator(cards_)) out[e.path().filename()] = fileText(e.path());
    return out;
  }

  fs::path cards_;
};

const char* const kNothing = "0 to the folder, 0 to Corvalin, 0 merged, 0 conflicts\n";

TEST_F(SyncFolder, FirstSyncWritesACardPerContactAndASecondChangesNothing) {
  add({contact("Lee, Ann", "Acme", "2125550199"), contact("Bo", "", "3125550142")});
  const Outcome first = sync();
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, "2 to the folder (2 added), 0 to Corvalin, 0 merged, 0 conflicts\n");
  const auto contacts = byUid();
  const auto written = cards();
  ASSERT_EQ(written.size(), 2u);
  for (const auto& [uid, record] : contacts) {
    ASSERT_EQ(written.count(uid + ".vcf"), 1u) << uid;
    EXPECT_EQ(corvalin::outlineOf(written.at(uid + ".vcf")).uid, uid);
    EXPECT_EQ(trimmed(corvalin::cardRecord(written.at(uid + ".vcf")).name), trimmed(record.name));
  }
  const std::string directory = fileText("corv.dir"), state = fileText("corv.syn");
  // The second sync must not even rewrite corv.syn: equal bytes alone would miss that, hence the
  // time as well.
  const auto times = fs::last_write_time("corv.syn");
  const Outcome second = sync();
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out, kNothing);
  EXPECT_EQ(cards(), written);
  EXPECT_EQ(fileText("corv.dir"), directory);
  EXPECT_EQ(fileText("corv.syn"), state);
  EXPECT_EQ(fs::last_write_time("corv.syn"), times);
}

TEST_F(SyncFolder, EachSideTakesTheOthersChangeAndTheCardKeepsItsOtherLines) {
  add({contact("Lee, Ann", "Acme", "2125550199")});
  ASSERT_EQ(sync().code, 0);
  const std::string uid = byUid().begin()->first;
  const fs::path card = cards_ / (uid + ".vcf");
  // Another program's card: a photo, an e-mail and a property of its own.
  const std::string rich = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid +
                           "\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nORG:Acme Widgets\r\n"
                           "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
                           "EMAIL:ann@example.org\r\nX-PHONE-APP-COLOUR:teal\r\n"
                           "TEL;TYPE=WORK,VOICE:(212) 555-0199\r\nEND:VCARD\r\n";
  // The card keeps the contact's UID, so the sync sees a change to a known contact and not a new
  // one.
  std::ofstream(card, std::ios::binary | std::ios::trunc) << rich;
  Outcome o = sync();
  EXPECT_EQ(o.out, "0 to the folder, 1 to Corvalin (1 changed), 0 merged, 0 conflicts\n");
  EXPECT_EQ(trimmed(byUid().at(uid).company), "Acme Widgets");
  EXPECT_EQ(fileText(card), rich);

  // Read back after the sync, so the edit starts from Acme Widgets and the phone is the only
  // difference to carry to the folder.
  corvalin::ContactRecord edited = byUid().at(uid);
  corvalin::setField(edited.phone, "2125550177");
  store(1, edited);
  o = sync();
  EXPECT_EQ(o.out, "1 to the folder (1 changed), 0 to Corvalin, 0 merged, 0 conflicts\n");
  std::string expected = rich;
  // Both strings are eight characters, and nothing else may change: the "(212) " form, the photo
  // and the other program's lines must survive the edit of the card.
  expected.replace(expected.find("555-0199"), 8, "555-0177");
  EXPECT_EQ(fileText(card), expected);
  EXPECT_EQ(sync().out, kNothing);
}

TEST_F(SyncFolder, ACardWithoutAUidGetsOneAndTwoCardsOfOneUidAreLeftAlone) {
  add({contact("Lee, Ann", "Acme", "2125550199")});
  ASSERT_EQ(sync().code, 0);
  std::ofstream(cards_ / "new.vcf", std::ios::binary) << "BEGIN:VCARD\nVERSION:3.0\nFN:Cy\nEND:VCARD\n";
  const std::string twin = "BEGIN:VCARD\nVERSION:3.0\nUID:twin\nFN:Twin\nEND:VCARD\n";
  std::ofstream(cards_ / "twin-a.vcf", std::ios::binary) << twin;
  std::ofstream(cards_ / "twin-b.vcf", std::ios::binary) << twin;
  const Outcome o = sync();
  // Cards left alone give 1 although the rest of the sync was carried out: Cy is added and new.vcf
  // gets its UID.
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "0 to the folder, 1 to Corvalin (1 added), 0 merged, 0 conflicts, 1 UID written, "
                   "2 cards left alone\n");
  EXPECT_NE(o.err.find("left alone: 2 cards have the UID twin"), std::string::npos) << o.err;
  const std::string uid = corvalin::outlineOf(fileText(cards_ / "new.vcf")).uid;
  ASSERT_FALSE(uid.empty());
  EXPECT_EQ(trimmed(byUid().at(uid).name), "Cy");
  EXPECT_EQ(fileText(cards_ / "twin-a.vcf"), twin);
  EXPECT_EQ(byUid().size(), 2u);
  EXPECT_EQ(sync().out, "0 to the folder, 0 to Corvalin, 0 merged, 0 conflicts, 2 cards left alone\n");
}

TEST_F(SyncFolder, AnEmptiedSideOrAnotherFolderStopsTheSyncUnlessForced) {
  add({contact("Lee, Ann", "Acme", "2125550199"), contact("Bo", "", "3125550142")});
  ASSERT_EQ(sync().code, 0);
  const auto written = cards();
  // Removing the files leaves corv.syn remembering two contacts, which is how an emptied folder is
  // told from one that never held cards.
  for (const auto& [name, bytes] : written) fs::remove(cards_ / name);
  Outcome o = sync();
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("holds no cards, and held 2 contacts at the last sync"), std::string::npos) << o.err;
  EXPECT_EQ(byUid().size(), 2u);

  const fs::path elsewhere = cards_;
  cards_ = dir_ / "other";
  fs::create_directory(cards_);
  o = sync();
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("corv.syn is of the sync with"), std::string::npos) << o.err;
  EXPECT_TRUE(cards().empty());

  cards_ = elsewhere;
  // The refused syncs must have left corv.syn as it was: forced on the first folder, the sync
  // still knows both contacts and takes their missing cards as deletions.
  o = sync(true);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "0 to the folder, 2 to Corvalin (2 deleted), 0 merged, 0 conflicts\n");
  EXPECT_TRUE(byUid().empty());
}

// A kill between a card's scratch file and its rename leaves the scratch file: the next
// sync, and the next export into the folder, remove it, and nothing merely like it.
TEST_F(SyncFolder, AScratchFileAKilledWriteLeftIsRemovedByTheNextSyncOrExport) {
  add({contact("Lee, Ann", "Acme", "2125550199")});
  // A scratch name is ".corvalin-" and six letters or digits. The look-alikes below each miss by
  // one thing: a hyphen among the six, five or seven characters, or no leading dot.
  const fs::path leftover = cards_ / ".corvalin-Ab12Cd";
  const std::vector<fs::path> alike = {cards_ / ".corvalin-memo-1", cards_ / ".corvalin-Ab12C",
                                       cards_ / ".corvalin-Ab12Cde", cards_ / "corvalin-Ab12Cd",
                                       cards_ / ".corvalin-Ab-2Cd"};
  for (const fs::path& p : alike) std::ofstream(p) << "kept";
  // This name and the next have the right form but belong to a folder and a symbolic link, not
  // plain files, so both must stay. The link points at corv.dir, which must not be removed through
  // it.
  fs::create_directory(cards_ / ".corvalin-Dir123");
  fs::create_symlink(dir_ / "corv.dir", cards_ / ".corvalin-Lnk123");
  const auto untouched = [&] {
    for (const fs::path& p : alike) EXPECT_EQ(fileText(p), "kept") << p;
    EXPECT_TRUE(fs::is_directory(cards_ / ".corvalin-Dir123"));
    EXPECT_TRUE(fs::is_symlink(cards_ / ".corvalin-Lnk123"));
    EXPECT_TRUE(fs::exists(dir_ / "corv.dir"));
  };

  // Cut off in the middle of the name, with no END line. It must not be read as a card, so the
  // sync reports nothing coming to Corvalin.
  std::ofstream(leftover) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ha";
  const Outcome o = sync();
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "1 to the folder (1 added), 0 to Corvalin, 0 merged, 0 conflicts\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
  untouched();

  std::ofstream(leftover) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ha";
  std::FILE* out = std::tmpfile();
  ASSERT_EQ(corvalin::exportToFolder(cards_.string(), out), 0);
  // The card the sync wrote already matches what the export would write, hence 1 unchanged.
  EXPECT_EQ(exchangetest::written(out), "0 cards written, 1 unchanged\n");
  std::fclose(out);
  EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
  untouched();
}

}  // namespace
