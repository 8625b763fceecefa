// corv.uid beside corv.dir: every contact keeps one UID through stores, updates, imports
// and the delete rebuild, and a crash between the two files never hands a UID to
// another contact.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/directory.h"
#include "contacts/identities.h"
#include "contacts_fixture.h"
#include "platform/vpc_disk.h"

namespace {

using contactstest::fileText;
using contactstest::InFolder;
using contactstest::named;
using corvalin::ContactRecord;
using corvalin::Directory;
using corvalin::kDirectoryFile;
using corvalin::kIdentityFile;

// Name to UID, as a fresh reader pairs the two files.
std::map<std::string, std::string> uidsByName() {
  Directory d = Directory::open(Directory::Access::Read);
  const std::vector<ContactRecord> records = d.readAll();
  const auto lines = d.identities();
  std::map<std::string, std::string> out;
  for (size_t k = 0; k < records.size(); ++k) {
    std::string name = corvalin::fieldText(records[k].name);
    out[name.erase(name.find_last_not_of(' ') + 1)] = lines[k].uid;
  }
  return out;
}

void writeBytes(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool isVersion4Uid(const std::string& uid) {
  if (uid.size() != 36 || uid[14] != '4' || std::string("89ab").find(uid[19]) == std::string::npos)
    return false;
  for (size_t k = 0; k < uid.size(); ++k)
    if ((k == 8 || k == 13 || k == 18 || k == 23) ? uid[k] != '-' : !std::isxdigit(uid[k])) return false;
  return true;
}

using Identities = InFolder;

// A fingerprint is part of corv.uid: the same bytes give the same one in every version
// (these were written by the first), one at a time or many together.
TEST(Fingerprints, StayTheSameAndManyAtOnceGiveEachOnesOwn) {
  ContactRecord blank;
  std::memset(&blank, ' ', sizeof blank);
  ContactRecord ann = blank;
  std::memcpy(ann.name, "Ann", 3);
  ContactRecord last = ann;
  last.remarks[6][51] = 'z';  // the last byte, past the whole words
  EXPECT_EQ(corvalin::recordFingerprint(blank), 0xb114bf3d63f0427cull);
  EXPECT_EQ(corvalin::recordFingerprint(ann), 0xbc40b3102f59db43ull);
  EXPECT_EQ(corvalin::recordFingerprint(last), 0xbc40ed102f5a3dd1ull);
  std::vector<ContactRecord> many;
  for (int n = 0; n < 11; ++n) many.push_back(named("Contact " + std::to_string(n)));
  for (size_t count = 0; count <= many.size(); ++count) {
    std::vector<uint64_t> out(count);
    corvalin::recordFingerprints(std::span(many).first(count), out);
    for (size_t k = 0; k < count; ++k) EXPECT_EQ(out[k], corvalin::recordFingerprint(many[k])) << count << " " << k;
  }
}

TEST_F(Identities, EveryStepKeepsEachContactsUidAndRecordsStay551Bytes) {
  std::string why;
  {
    Directory d = Directory::open();
    ASSERT_TRUE(d.store(1, named("Ann"), why)) << why;
    ASSERT_TRUE(d.store(2, named("Bob"), why)) << why;
    const std::vector<ContactRecord> more = {named("Cy"), named("Dee")};
    const std::vector<std::string> theirs = {"card-cy", ""};  // one card had its own
    ASSERT_TRUE(d.appendAll(more, why, theirs)) << why;
  }
  const auto first = uidsByName();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first.at("Cy"), "card-cy");
  std::set<std::string> distinct;
  for (const auto& [name, uid] : first) {
    if (name != "Cy") {
      EXPECT_TRUE(isVersion4Uid(uid)) << name << ": " << uid;
    }
    distinct.insert(uid);
  }
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(std::filesystem::file_size(kDirectoryFile), 4 * sizeof(ContactRecord));

  {  // an update in place keeps the UID; the changes of an import too
    Directory d = Directory::open();
    ContactRecord bob = named("Bob");
    corvalin::setField(bob.company, "Acme");
    ASSERT_TRUE(d.store(2, bob, why)) << why;
    ContactRecord ann = named("Ann");
    corvalin::setField(ann.city, "Springfield");
    const std::vector<Directory::Change> changes = {{1, ann}};
    const std::vector<ContactRecord> added = {named("Eve")};
    ASSERT_TRUE(d.storeChanges(changes, added, std::vector<std::string>{"card-eve"}, why)) << why;
    ASSERT_TRUE(d.store(4, named("Dee"), why)) << why;  // unchanged
  }
  auto second = uidsByName();
  EXPECT_EQ(second.at("Eve"), "card-eve");
  second.erase("Eve");
  EXPECT_EQ(second, first);

  {  // the delete rebuild: the kept records in their new order, with their UIDs
    Directory d = Directory::open(Directory::Access::Read);
    const std::vector<int16_t> kept = {4, 1};
    ASSERT_TRUE(d.rewriteKeeping(kept, 4, why)) << why;
  }
  const auto third = uidsByName();
  EXPECT_EQ(third, (std::map<std::string, std::string>{
                       {"Dee", first.at("Dee")}, {"Ann", first.at("Ann")}, {"Eve", "card-eve"}}));
  EXPECT_EQ(std::filesystem::file_size(kDirectoryFile), 3 * sizeof(ContactRecord));
}

// An undo brings the contacts it restores back with the UIDs they had, and a redo
// takes them away again; the contacts that stay keep theirs throughout.
TEST_F(Identities, AnUndoRestoresTheUidsOfTheContactsItBringsBack) {
  std::string why;
  {
    Directory d = Directory::open();
    const std::vector<ContactRecord> all = {named("Ann"), named("Bob"), named("Cy")};
    ASSERT_TRUE(d.appendAll(all, why, std::vector<std::string>{"u-ann", "u-bob", "u-cy"})) << why;
  }
  {
    Directory d = Directory::open(Directory::Access::Read);
    const std::vector<int16_t> kept = {1, 3};
    ASSERT_TRUE(d.rewriteKeeping(kept, 3, why)) << why;
  }
  const std::map<std::string, std::string> all = {{"Ann", "u-ann"}, {"Bob", "u-bob"}, {"Cy", "u-cy"}};
  std::string said;
  ASSERT_TRUE(corvalin::restoreBackup(said, why)) << why;
  EXPECT_EQ(uidsByName(), all) << said;
  ASSERT_TRUE(corvalin::restoreBackup(said, why)) << why;
  EXPECT_EQ(uidsByName(), (std::map<std::string, std::string>{{"Ann", "u-ann"}, {"Cy", "u-cy"}}));
}

// Each step killed between its two files: the one it writes second as it was before the
// step. Every contact still there keeps its UID, a new one gets none of theirs. With the
// other file as it was (a crash no step can have), still no UID goes to another contact.
TEST_F(Identities, ACrashBetweenTheTwoFilesIsPairedAgainByContent) {
  struct Step {
    const char* what;
    void (*run)(Directory&);
    const char* second = kDirectoryFile;
  } steps[] = {
      {"a store of a new record",
       [](Directory& d) { std::string why; ASSERT_TRUE(d.store(4, named("Dee"), why)); }},
      {"an update in place",
       [](Directory& d) {
         ContactRecord bob = named("Bob");
         corvalin::setField(bob.remarks[0], "changed");
         std::string why;
         ASSERT_TRUE(d.store(2, bob, why));
       }},
      {"an import's append",
       [](Directory& d) {
         std::string why;
         const std::vector<ContactRecord> more = {named("Dee"), named("Eve")};
         ASSERT_TRUE(d.appendAll(more, why));
       }},
      {"an import's changes",
       [](Directory& d) {
         ContactRecord cy = named("Cy");
         corvalin::setField(cy.phone, "2125550199");
         const std::vector<Directory::Change> changes = {{3, cy}};
         const std::vector<ContactRecord> added = {named("Dee")};
         std::string why;
         ASSERT_TRUE(d.storeChanges(changes, added, {}, why));
       }},
      {"a delete rebuild",
       [](Directory& d) {
         const std::vector<int16_t> kept = {3, 1};
         std::string why;
         ASSERT_TRUE(d.rewriteKeeping(kept, 3, why));
       },
       kIdentityFile},
  };
  for (const Step& step : steps) {
    for (const char* stale : {kDirectoryFile, kIdentityFile}) {
      SCOPED_TRACE(std::string(step.what) + ", " + stale + " as it was");
      std::filesystem::remove(kDirectoryFile);
      std::filesystem::remove(kIdentityFile);
      {
        Directory d = Directory::open();
        const std::vector<ContactRecord> three = {named("Ann"), named("Bob"), named("Cy")};
        std::string why;
        ASSERT_TRUE(d.appendAll(three, why)) << why;
      }
      const auto before = uidsByName();
      const std::string old = fileText(stale);
      {
        Directory d = Directory::open();
        step.run(d);
      }
      writeBytes(stale, old);
      const auto after = uidsByName();
      std::set<std::string> seen;
      for (const auto& [name, uid] : after) {
        EXPECT_TRUE(seen.insert(uid).second) << uid << " given twice";
        if (before.count(name) && stale == step.second) {
          EXPECT_EQ(uid, before.at(name)) << name;
        }
        for (const auto& [other, theirs] : before) {
          if (other != name) {
            EXPECT_NE(uid, theirs) << name << " got " << other << "'s";
          }
        }
      }
    }
  }
}

TEST_F(Identities, ADamagedOrForeignFileGivesNoUidTwiceNorToAnother) {
  {
    Directory d = Directory::open();
    const std::vector<ContactRecord> two = {named("Ann"), named("Bob")};
    std::string why;
    ASSERT_TRUE(d.appendAll(two, why)) << why;
  }
  const auto before = uidsByName();
  const std::string lines = fileText(kIdentityFile);
  const std::string annLine = lines.substr(0, lines.find('\n') + 1);
  const std::string bobLine = lines.substr(annLine.size());
  struct Case {
    const char* what;
    std::string file;
    bool annKeeps, bobKeeps;
  } cases[] = {
      {"the lines in the other order", bobLine + annLine, true, true},
      {"a torn last line", annLine + bobLine.substr(0, 40), true, false},
      {"junk and a control character", "junk\n" + annLine.substr(0, 40) + "\x01x\n" + bobLine, false, true},
      // Which of the two lines is right cannot be told: neither is trusted.
      {"Bob's UID on Ann's line too", annLine.substr(0, 34) + before.at("Bob") + "\n" + bobLine, false, false},
      {"none at all", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(kIdentityFile, c.file);
    const auto after = uidsByName();
    EXPECT_EQ(after.at("Ann") == before.at("Ann"), c.annKeeps);
    EXPECT_EQ(after.at("Bob") == before.at("Bob"), c.bobKeeps);
    EXPECT_NE(after.at("Ann"), before.at("Bob"));
    EXPECT_NE(after.at("Ann"), after.at("Bob"));
    EXPECT_NE(after.at("Bob"), before.at("Ann"));
  }
  writeBytes(kIdentityFile, lines);
  EXPECT_EQ(uidsByName(), before);
}

// A reader that goes through the records in order with corv.uid read alongside gives each
// the UID a pairing of the whole gives it, in every state the file can be found in, also
// past the block of records read first, and says whether the file was in step.
TEST_F(Identities, ReadAlongsideTheRecordsEachGetsTheUidThePairingGives) {
  std::vector<ContactRecord> records;
  for (int k = 0; k < 300; ++k) records.push_back(named("Contact " + std::to_string(k)));
  {
    Directory d = Directory::open();
    std::string why;
    ASSERT_TRUE(d.appendAll(records, why)) << why;
  }
  const std::string file = fileText(kIdentityFile);
  std::vector<std::string> lines, uids;
  for (size_t at = 0, end; (end = file.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(file.substr(at, end + 1 - at));
    uids.push_back(file.substr(at + 34, end - at - 34));
  }
  ASSERT_EQ(lines.size(), records.size());
  // The file with its lines changed by `change`.
  const auto changed = [&](const std::function<void(std::vector<std::string>&)>& change) {
    std::vector<std::string> v = lines;
    change(v);
    std::string text;
    for (const std::string& line : v) text += line;
    return text;
  };
  std::set<size_t> all;
  for (size_t k = 0; k < records.size(); ++k) all.insert(k);
  struct Case {
    const char* what;
    std::string file;
    bool inStep;
    std::set<size_t> fresh;  // the records that get a new UID
  } cases[] = {
      {"in step", file, true, {}},
      {"two lines past the first block swapped", changed([](auto& v) { std::swap(v[280], v[281]); }), false, {}},
      {"an early line missing", changed([](auto& v) { v.erase(v.begin() + 5); }), false, {5}},
      {"the last line missing", changed([](auto& v) { v.pop_back(); }), false, {299}},
      {"a line of no record at the end", file + lines[0].substr(0, 34) + "gone\n", false, {}},
      {"junk at the end", file + "junk\n", true, {}},
      {"a line longer than a block first", std::string(70000, 'x') + "\n" + file, true, {}},
      {"line 10's UID on line 280 too",
       changed([&](auto& v) { v[280] = v[280].substr(0, 34) + uids[10] + "\n"; }), false, {10, 280}},
      {"none at all", "", false, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(kIdentityFile, c.file);
    Directory d = Directory::open(Directory::Access::Read);
    std::vector<std::string> given;
    bool inStep = !c.inStep;
    ASSERT_TRUE(d.eachWithIdentity(
        [&](const ContactRecord&, std::string_view uid) {
          given.emplace_back(uid);
          return true;
        },
        inStep));
    EXPECT_EQ(inStep, c.inStep);
    EXPECT_EQ(d.identitiesInStep(), c.inStep);
    const auto paired = d.identities();
    ASSERT_EQ(given.size(), records.size());
    ASSERT_EQ(paired.size(), records.size());
    const std::set<std::string> old(uids.begin(), uids.end());
    for (size_t k = 0; k < given.size(); ++k) {
      EXPECT_EQ(given[k], paired[k].uid) << k;
      if (c.fresh.count(k)) {
        EXPECT_EQ(old.count(given[k]), 0u) << k;
      } else {
        EXPECT_EQ(given[k], uids[k]) << k;
      }
    }
    EXPECT_EQ(std::set<std::string>(given.begin(), given.end()).size(), given.size());
  }
}

}  // namespace
