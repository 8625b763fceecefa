// A sync killed (SIGKILL, through strace's fault injection) at each of its file-changing
// steps (each rename, deletion and flush), then synced again: the same contacts on both sides as a sync never killed, none
// doubled or given another's UID, and a third sync changes nothing.
#include "carddav_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

using namespace carddavtest;

// What both sides hold: corv.dir's contacts and the folder's cards as an import reads
// them, by UID, how many card files there are and how many scratch files (a kill before
// a rename leaves one, which the next sync removes).
struct Sides {
  std::map<std::string, std::string> records, cards;
  size_t cardFiles = 0, scratchFiles = 0;
  bool operator==(const Sides&) const = default;
};

class Killed : public CardDav {
 protected:
  Sides sides() {
    Sides s;
    for (const auto& [uid, record] : contacts()) s.records[uid] = std::string(corvalin::recordBytes(record));
    for (const auto& e : fs::directory_iterator(root_ / "cards")) {
      if (e.path().filename().string().starts_with(".corvalin-")) ++s.scratchFiles;
      if (e.path().extension() != ".vcf") continue;
      ++s.cardFiles;
      const std::string text = fileText(e.path());
      s.cards[corvalin::outlineOf(text).uid] = std::string(corvalin::recordBytes(corvalin::cardRecord(text)));
    }
    return s;
  }
  void restore() {
    for (const char* d : {"data", "cards"}) {
      fs::remove_all(root_ / d);
      fs::copy(root_ / "before" / d, root_ / d, fs::copy_options::recursive);
    }
  }
};

TEST_F(Killed, AtEachStepASecondSyncFinishesTheJobWithNothingLost) {
  add({contact("Lee, Ann", "Acme", "2125550199"), contact("Ng, Bo", "", "3125550142"),
       contact("Cyr, Cy", "Cyr & Co", "4155550100"), contact("Dee, Di", "", "6175550111")});
  ASSERT_EQ(round().code, 0);
  // Here: Ann's phone and Cy's phone changed, Bo deleted, Eve new.
  inDirectory([&](corvalin::Directory& d) {
    std::string why;
    const std::vector<corvalin::ContactRecord> records = d.readAll();
    corvalin::ContactRecord ann = records[0], cy = records[2];
    corvalin::setField(ann.phone, "2125550100");
    corvalin::setField(cy.phone, "4155550101");
    EXPECT_TRUE(d.store(1, ann, why) && d.store(3, cy, why)) << why;
    const int16_t keep[] = {1, 3, 4};
    EXPECT_TRUE(d.rewriteKeeping(keep, d.count(), why)) << why;
  });
  add({contact("Eve, Ed", "", "2025550123")});
  // On the server: Ann's company and Cy's phone changed, Di deleted, Fay new.
  const auto phone = cardsIn("phone");
  const auto uidOf = [&](const std::string& name) {
    for (const auto& [u, path] : phone)
      if (fileText(path).find(name) != std::string::npos) return u;
    return std::string();
  };
  editOnPhone(uidOf("Ann Lee"), "ORG:Acme", "ORG:Acme Widgets");
  editOnPhone(uidOf("Cy Cyr"), "(415) 555-0100", "(415) 555-0199");
  fs::remove(phone.at(uidOf("Di Dee")));
  std::ofstream(root_ / "phone" / "fay.vcf", std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:fay\r\nFN:Fay Fox\r\nTEL:(303) 555-0160\r\nEND:VCARD\r\n";
  syncPair("phone");
  syncPair("corvalin");
  fs::create_directory(root_ / "before");
  for (const char* d : {"data", "cards"}) fs::copy(root_ / d, root_ / "before" / d, fs::copy_options::recursive);

  const Outcome plain = corvalinSync();
  ASSERT_EQ(plain.code, 1) << plain.err;  // Cy's phone is a conflict
  ASSERT_EQ(plain.out, "2 to the folder (1 added, 1 deleted), 2 to Corvalin (1 added, 1 deleted), 1 merged, "
                       "1 conflict\n");
  const Sides expected = sides();
  ASSERT_EQ(expected.records, expected.cards);
  EXPECT_EQ(expected.records.size(), 4u);  // Ann, Cy, Eve and Fay; Bo and Di deleted
  EXPECT_EQ(corvalinSync().out, "0 to the folder, 0 to Corvalin, 0 merged, 0 conflicts\n");

  int kills = 0;
  for (const char* call : {"rename", "unlink", "fsync", "fdatasync", "syncfs"}) {
    for (int n = 1; n <= 100; ++n) {
      restore();
      const std::string inject = std::string(call) + ":signal=SIGKILL:when=" + std::to_string(n);
      const Outcome killed = run({"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + call,
                                  "-e", "inject=" + inject, kCorvalin, "--dir", (root_ / "data").string(),
                                  "--sync", (root_ / "cards").string()});
      if (killed.code != 128 + SIGKILL) break;  // the sync made fewer such calls
      ++kills;
      const Outcome again = corvalinSync();
      EXPECT_LE(again.code, 1) << call << " " << n << ": " << again.err;
      EXPECT_EQ(sides(), expected) << "killed at " << call << " " << n;
      EXPECT_EQ(corvalinSync().out, "0 to the folder, 0 to Corvalin, 0 merged, 0 conflicts\n")
          << "killed at " << call << " " << n;
    }
  }
  EXPECT_GE(kills, 10);
  // And on to the server and the phone: the merged contacts there too.
  syncPair("corvalin");
  syncPair("phone");
  EXPECT_EQ(cardsIn("phone").size(), 4u);
}

// The calls of `args` that name files on the disk, as strace writes them, in order.
std::vector<std::string> diskCalls(const fs::path& root, std::vector<std::string> args) {
  const fs::path log = root / "calls.log";
  // The leak checker of a sanitized build cannot run under a tracer, and would say so in
  // the exit status.
  const char* options = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> traced = {"env", "ASAN_OPTIONS=" + std::string(options ? options : "") + ":detect_leaks=0",
                                     "strace", "-f", "-qq", "-o", log.string(), "-e",
                                     "trace=syncfs,rename,renameat,renameat2"};
  traced.insert(traced.end(), args.begin(), args.end());
  EXPECT_EQ(run(traced).code, 0);
  std::vector<std::string> calls;
  std::istringstream lines(fileText(log));
  for (std::string line; std::getline(lines, line);)
    for (const char* call : {"syncfs", "rename"})
      if (line.find(std::string(call) + "(") != std::string::npos || line.find(std::string(call) + "at") != std::string::npos) {
        calls.push_back(call);
        break;
      }
  return calls;
}

// A power cut can lose what was written but not yet flushed: no card may take its name
// before its bytes are on the disk, or a name could come to stand for an empty card.
TEST_F(Killed, NoCardTakesItsNameBeforeTheCardsAreOnTheDisk) {
  add({contact("Lee, Ann", "Acme", "2125550199"), contact("Ng, Bo", "", "3125550142")});
  for (const auto& args : {std::vector<std::string>{kCorvalin, "--dir", (root_ / "data").string(), "--export",
                                                    (root_ / "exported").string() + "/"},
                           std::vector<std::string>{kCorvalin, "--dir", (root_ / "data").string(), "--sync",
                                                    (root_ / "cards").string()}}) {
    const std::vector<std::string> calls = diskCalls(root_, args);
    const auto firstRename = std::find(calls.begin(), calls.end(), "rename");
    ASSERT_NE(firstRename, calls.end()) << args[3];
    EXPECT_NE(std::find(calls.begin(), firstRename, "syncfs"), firstRename) << args[3] << ": a card renamed first";
  }
}

}  // namespace
