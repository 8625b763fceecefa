// The three commands on a folder of their own: round trips, the record limit, --find.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "contacts/folderlock.h"
#include "contacts/directory.h"
#include "exchange/vdir.h"
#include "exchange_fixture.h"
#include "../support/no_override.h"
#include "../support/contacts.h"

namespace {

using exchangetest::InFolder;
using exchangetest::written;

constexpr auto* record = &test_support::contact;

// --find of `text` prints one line for each of `names` (holding it), and no other line;
// its exit status says whether any was found.
struct FindCase {
  std::string text;
  std::vector<std::string> names;
};
void expectFinds(const FindCase& c) {
  std::FILE* f = std::tmpfile();
  const int code = corvalin::findContacts(c.text, f);
  const std::string text = written(f);
  std::fclose(f);
  EXPECT_EQ(code, c.names.empty() ? 1 : 0) << c.text;
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, c.names.size()) << c.text << ":\n" << text;
  for (const std::string& name : c.names) EXPECT_NE(text.find(name), std::string::npos) << c.text;
}


// Contacts with the shapes a round trip could spoil.
std::vector<corvalin::ContactRecord> variedContacts() {
  std::vector<corvalin::ContactRecord> v;
  // Both texts hold a comma, which CSV has to quote and vCard has to escape. The name is also
  // split there into family and given name for the vCard and must come back joined.
  v.push_back(record("Smith, John", "Acme, Inc.", "2125550199"));
  // The quotes must be doubled in CSV, and the semicolon must be escaped in a vCard, where it
  // separates the parts of an address.
  corvalin::setField(v.back().address, "12 \"Main\" St; Apt 4");
  corvalin::setField(v.back().city, "Springfield");
  corvalin::setField(v.back().state, "IL");
  corvalin::setField(v.back().zip, "627011234");
  corvalin::setField(v.back().ld, "Y");
  corvalin::setField(v.back().remarks[0], "first, with a comma");
  corvalin::setField(v.back().remarks[4], "after gaps \\ backslash");
  v.push_back(record("Acme Plumbing", "", "555"));  // no comma; a partly typed phone
  // The commas are part of the dial string and must not end a CSV field.
  corvalin::setField(v.back().customDial, "9,,5551234");
  v.push_back(record("M\x81ller, J\x81rgen \xC4\xC4", "Caf\x82 \xB0\xDB", ""));  // ü, ─, ░ █
  corvalin::setField(v.back().zip, "62701");
  // A name with nothing after its comma has no given name to split off, and the company begins
  // with a comma.
  v.push_back(record("Smith,", ", John", "3125550142"));
  // 27 characters fill the name completely, so one character gained on the way would show up as a
  // cut field.
  v.push_back(record(std::string(27, 'W'), std::string(27, 'x'), "2125550100"));
  // Each of these bytes becomes two in UTF-8, so a full line of 52 takes 104 octets and has to be
  // folded in a vCard.
  for (auto& line : v.back().remarks) corvalin::setField(line, std::string(52, '\x82'));
  return v;
}

void writeDirectory(const std::vector<corvalin::ContactRecord>& records) {
  corvalin::Directory f = corvalin::Directory::open();
  std::string why;
  ASSERT_TRUE(f.appendAll(records, why)) << why;
  f.close();
}

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns a string. The text is read before fclose, which deletes the temporary file.
std::string exported(corvalin::ExchangeFormat format) {
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(corvalin::exportContacts(format, out), 0);
  const std::string text = written(out);
  std::fclose(out);
  return text;
}

// Imports `text` through a file in the test's folder; the summary line, or "" on failure.
std::string imported(const std::filesystem::path& file, const std::string& text, int& code) {
  { std::ofstream(file, std::ios::binary) << text; }
  // The unnamed stream above is destroyed at the end of its statement, so the text is on disk
  // before the import opens the file by name.
  std::FILE* out = std::tmpfile();
  code = corvalin::importContacts(file.string(), out);
  const std::string summary = written(out);
  std::fclose(out);
  return summary;
}

// Every test gets a fixture object and a fresh folder of its own, so none starts with a directory
// file left by another.
class Commands : public InFolder {};

TEST_F(Commands, ExportImportExportIsTheSameInBothFormats) {
  for (const auto format : {corvalin::ExchangeFormat::VCard, corvalin::ExchangeFormat::Csv}) {
    SCOPED_TRACE(format == corvalin::ExchangeFormat::Csv ? "csv" : "vcard");
    std::filesystem::current_path(dir_);
    std::filesystem::remove(corvalin::kDirectoryFile);
    writeDirectory(variedContacts());
    const std::string first = exported(format);
    enterNewFolder(format == corvalin::ExchangeFormat::Csv ? "csv" : "vcard");
    int code = -1;
    EXPECT_EQ(imported(dir_ / "out.txt", first, code),
              "5 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
              "0 entries skipped\n");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(exported(format), first);
  }
}

// An export from a corv.uid out of step (a crash, an older folder) gives each card the UID
// the pairing gives, the one its line holds where it has one, and keeps them all in
// corv.uid, so the next export gives the same.
TEST_F(Commands, AnExportOutOfStepGivesThePairedUidsAndKeepsThem) {
  std::vector<corvalin::ContactRecord> many;
  for (int k = 0; k < 300; ++k) many.push_back(record("Contact " + std::to_string(k), "", "2125550100"));
  writeDirectory(many);
  const auto uidsOf = [](const std::string& cards) {
    std::vector<std::string> uids;
    for (size_t at = 0; (at = cards.find("\r\nUID:", at)) != std::string::npos; at += 6)
      uids.push_back(cards.substr(at + 6, cards.find("\r\n", at + 6) - at - 6));
    return uids;
  };
  const std::vector<std::string> before = uidsOf(exported(corvalin::ExchangeFormat::VCard));
  ASSERT_EQ(before.size(), 300u);
  // Record 260's line lost, past the first block of records read.
  std::string lines = exchangetest::fileText(corvalin::kIdentityFile);
  const size_t line = lines.find(before[260]) - 34;
  lines.erase(line, lines.find('\n', line) + 1 - line);
  { std::ofstream(corvalin::kIdentityFile, std::ios::binary | std::ios::trunc) << lines; }

  const std::string cards = exported(corvalin::ExchangeFormat::VCard);
  const std::vector<std::string> after = uidsOf(cards);
  ASSERT_EQ(after.size(), 300u);
  for (size_t k = 0; k < after.size(); ++k) {
    if (k == 260) {
      EXPECT_EQ(std::count(before.begin(), before.end(), after[k]), 0) << k;
    } else {
      EXPECT_EQ(after[k], before[k]) << k;
    }
  }
  corvalin::Directory directory;
  std::string why;
  ASSERT_TRUE(corvalin::Directory::openIfPresent(directory, why)) << why;
  EXPECT_TRUE(directory.identitiesInStep());
  EXPECT_EQ(exported(corvalin::ExchangeFormat::VCard), cards);
}

// A second import of the same cards or rows adds nothing and is no failure; a card whose
// UID is stored updates its contact in place, keeping the UID.
TEST_F(Commands, ASecondImportAddsNothingAndAChangedCardUpdatesItsContact) {
  writeDirectory(variedContacts());
  const std::string cards = exported(corvalin::ExchangeFormat::VCard);
  const std::string rows = exported(corvalin::ExchangeFormat::Csv);
  enterNewFolder("again");
  int code = -1;
  EXPECT_EQ(imported(dir_ / "cards.vcf", cards, code),
            "5 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "0 entries skipped\n");
  EXPECT_EQ(imported(dir_ / "cards.vcf", cards, code),
            "0 contacts added, 0 updated, 5 unchanged, 0 fields cut, 0 characters transliterated, "
            "0 entries skipped\n");
  EXPECT_EQ(code, 0);
  {  // also where they came from, though the gaps between remark lines close up on the way
    std::filesystem::current_path(dir_);
    const std::string before = exchangetest::fileText(corvalin::kDirectoryFile);
    EXPECT_EQ(imported(dir_ / "cards.vcf", cards, code),
              "0 contacts added, 0 updated, 5 unchanged, 0 fields cut, 0 characters transliterated, "
              "0 entries skipped\n");
    EXPECT_EQ(exchangetest::fileText(corvalin::kDirectoryFile), before);
    std::filesystem::current_path(dir_ / "again");
  }
  EXPECT_EQ(imported(dir_ / "rows.csv", rows, code),
            "0 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "5 entries skipped: 5 already there\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), 5 * 551u);
  EXPECT_EQ(exported(corvalin::ExchangeFormat::VCard), cards);

  // The first card changed (its company), twice in one file: the later one wins.
  const size_t end = cards.find("END:VCARD\r\n") + 11;
  std::string first = cards.substr(0, end);
  const size_t org = first.find("ORG:Acme\\, Inc.");
  ASSERT_NE(org, std::string::npos);
  std::string twice = first;
  twice.replace(twice.find("ORG:Acme\\, Inc."), 15, "ORG:Bcme");
  first.replace(org, 15, "ORG:Ccme");
  EXPECT_EQ(imported(dir_ / "changed.vcf", twice + first, code),
            "0 contacts added, 1 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "0 entries skipped\n");
  EXPECT_EQ(code, 0);
  std::string expected = cards;
  expected.replace(expected.find("ORG:Acme\\, Inc."), 15, "ORG:Ccme");
  EXPECT_EQ(exported(corvalin::ExchangeFormat::VCard), expected);

  // Changed again, then the same contact without its UID in the same file: already there.
  std::string again = first;
  again.replace(again.find("ORG:Ccme"), 8, "ORG:Dcme");
  std::string withoutUid = again;
  const size_t uid = withoutUid.find("UID:");
  ASSERT_NE(uid, std::string::npos);
  withoutUid.erase(uid, withoutUid.find("\r\n", uid) + 2 - uid);
  EXPECT_EQ(imported(dir_ / "again.vcf", again + withoutUid, code),
            "0 contacts added, 1 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "1 entry skipped: 1 already there\n");
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), 5 * 551u);
}

// A file of many cards goes to the new directory as it is read, so the checks against
// the contacts added before look at records already written: a later card with an
// earlier one's UID takes its place (and the UID stays paired with it), an entry without
// a UID equal to an early contact is skipped, one equal to a contact as it was before
// such a card is not.
TEST_F(Commands, AManyCardImportChecksAgainstTheContactsAlreadyWritten) {
  const auto card = [](const std::string& uid, const std::string& name, int n) {
    char phone[16];
    std::snprintf(phone, sizeof phone, "212555%04d", n);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + (uid.empty() ? "" : "UID:" + uid + "\r\n") + "FN:" + name +
           "\r\nTEL:" + phone + "\r\nEND:VCARD\r\n";
  };
  std::string text;
  for (int n = 0; n < 3000; ++n) text += card("u-" + std::to_string(n), "Person " + std::to_string(n), n);
  text += card("u-1", "Changed One", 1);     // over the second contact, long written
  text += card("u-2998", "Changed Late", 2998);  // over one not written yet
  text += card("", "Person 5", 5);           // already there
  text += card("", "Person 2999", 2999);     // already there, among the latest
  text += card("", "Person 1", 1);           // as the second contact was: new again
  int code = -1;
  EXPECT_EQ(imported(dir_ / "many.vcf", text, code),
            "3001 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
            "2 entries skipped: 2 already there\n");
  EXPECT_EQ(code, 0);
  const std::string cards = exported(corvalin::ExchangeFormat::VCard);
  for (const auto& [uid, name] : {std::pair{"u-1", "Changed One"}, {"u-2998", "Changed Late"}, {"u-0", "Person 0"}}) {
    const size_t at = cards.find(std::string("UID:") + uid + "\r\n");
    ASSERT_NE(at, std::string::npos) << uid;
    EXPECT_EQ(cards.find(std::string("UID:") + uid + "\r\n", at + 1), std::string::npos) << uid;
    const std::string rest = cards.substr(at, cards.find("END:VCARD", at) - at);
    EXPECT_NE(rest.find(std::string("FN:") + name + "\r\n"), std::string::npos) << uid << ":\n" << rest;
  }
}

// An import that gives no contact exits 1, saying so; one that gives any exits 0. A
// byte-order mark is read as one, not as the start of the first line.
TEST_F(Commands, AnImportThatGivesNoContactExitsOne) {
  struct Case {
    const char* what;
    std::string text;
    int code;
    std::string says;  // a part of the summary, or of the error line
  } cases[] = {
      {"a card cut off before END:VCARD", "BEGIN:VCARD\r\nFN:Ann\r\nTEL:2125550199\r\n", 1,
       "1 entry skipped: 1 cut off by the end of the file"},
      {"a soft break at the end of the file", "BEGIN:VCARD\nVERSION:2.1\nFN;QUOTED-PRINTABLE:Ann=", 1,
       "1 cut off by the end of the file"},
      {"a header-only CSV", "Name,Company,Phone\r\n", 1, "0 contacts added"},
      {"BEGIN:VCARD and random bytes", "BEGIN:VCARD\n\x8f\xe2q\x01\x7f\xff:\xc3(;;\n\x9b=\xfe", 1,
       "1 cut off by the end of the file"},
      {"only blank cards", "BEGIN:VCARD\nEND:VCARD\nBEGIN:VCARD\nFN: \nEND:VCARD\n", 1,
       "2 with no field filled in"},
      {"a zero byte", std::string("BEGIN:VCARD\nFN:Ann\n\0\nEND:VCARD\n", 31), 1, "a zero byte"},
      {"UTF-16", std::string("\xFF\xFE" "B\0E\0", 6), 1, "UTF-16"},
      {"a vCard with a byte-order mark", "\xEF\xBB\xBF" "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n", 0,
       "1 contact added"},
      {"a CSV with a byte-order mark", "\xEF\xBB\xBF" "Name,Phone\r\nBob,2125550100\r\n", 0, "1 contact added"},
      {"a soft break a careless writer left before END:VCARD",
       "BEGIN:VCARD\nVERSION:2.1\nNOTE;QUOTED-PRINTABLE:last=\nEND:VCARD\n", 0, "1 contact added"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::current_path(dir_);
    enterNewFolder(std::to_string(&c - cases));
    int code = -1;
    testing::internal::CaptureStderr();
    const std::string summary = imported(dir_ / "in.txt", c.text, code);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << summary << err;
    EXPECT_NE((summary + err).find(c.says), std::string::npos) << summary << err;
    if (c.code == 1) {
      EXPECT_NE(err, "");
    }
  }
}

// A file arrives in pieces of any size, from a pipe or a disk: the plan is the same.
TEST(ImportReading, PiecesOfAnySizeReadAsTheWhole) {
  for (const char* sample : {"folded30.vcf", "qp21.vcf", "intl40.vcf", "shuffled.csv"}) {
    const std::string text = exchangetest::fileText(exchangetest::kSamples + sample);
    const corvalin::ImportPlan whole = corvalin::planImport(text);
    for (const size_t size : {size_t(1), size_t(2), size_t(7), size_t(64)}) {
      SCOPED_TRACE(std::string(sample) + " in pieces of " + std::to_string(size));
      corvalin::ImportPlanner planner;
      corvalin::ImportReader reader(planner, corvalin::kMaxRecords);
      bool going = true;
      for (size_t at = 0; at < text.size() && going; at += size) going = reader.feed(std::string_view(text).substr(at, size));
      if (going) reader.finish();
      const corvalin::ImportPlan& plan = planner.plan();
      EXPECT_EQ(corvalin::importSummary(plan), corvalin::importSummary(whole));
      ASSERT_EQ(plan.records.size(), whole.records.size());
      for (size_t k = 0; k < plan.records.size(); ++k)
        EXPECT_EQ(corvalin::recordBytes(plan.records[k]), corvalin::recordBytes(whole.records[k])) << k;
    }
  }
}

// A folder of cards, one a contact named by its UID: exported, imported into an empty
// directory and exported again it is the same, file for file; a second import adds
// nothing. Hidden and scratch files are no cards; a file that is no card is counted.
TEST_F(Commands, AFolderOfCardsGoesOutAndComesBackTheSame) {
  writeDirectory(variedContacts());
  std::FILE* out = std::tmpfile();
  ASSERT_EQ(corvalin::exportToFolder((dir_ / "book").string(), out), 0);
  EXPECT_EQ(written(out), "5 cards written, 0 unchanged\n");
  std::fclose(out);
  const auto filesOf = [](const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files[entry.path().filename().string()] = exchangetest::fileText(entry.path().string());
    return files;
  };
  const auto book = filesOf(dir_ / "book");
  ASSERT_EQ(book.size(), 5u);
  for (const auto& [name, text] : book)
    EXPECT_NE(text.find("\r\nUID:" + name.substr(0, name.size() - 4) + "\r\n"), std::string::npos) << name;
  {
    std::ofstream(dir_ / "book" / ".scratch.vcf.Ab12Cd") << "BEGIN:VCARD\nFN:half";
    std::ofstream(dir_ / "book" / "notes.txt") << "BEGIN:VCARD\nFN:not a card file\nEND:VCARD\n";
    std::ofstream(dir_ / "book" / "zz-junk.vcf") << "Name,Phone\nAnn,2125550199\n";
  }
  enterNewFolder("empty");
  int code = -1;
  testing::internal::CaptureStderr();
  out = std::tmpfile();
  code = corvalin::importContacts((dir_ / "book").string(), out);
  EXPECT_EQ(written(out), "5 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
                          "1 entry skipped: 1 file that is no vCard\n");
  std::fclose(out);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("zz-junk.vcf: no vCard"), std::string::npos);
  EXPECT_EQ(code, 0);
  out = std::tmpfile();
  ASSERT_EQ(corvalin::exportToFolder((dir_ / "again").string(), out), 0);
  std::fclose(out);
  EXPECT_EQ(filesOf(dir_ / "again"), book);
  // Exported over itself, nothing is written; imported again, nothing is added.
  out = std::tmpfile();
  ASSERT_EQ(corvalin::exportToFolder((dir_ / "again").string(), out), 0);
  EXPECT_EQ(written(out), "0 cards written, 5 unchanged\n");
  std::fclose(out);
  out = std::tmpfile();
  EXPECT_EQ(corvalin::importContacts((dir_ / "again").string(), out), 0);
  EXPECT_NE(written(out).find("0 contacts added, 0 updated, 5 unchanged"), std::string::npos);
  std::fclose(out);
}

TEST(CardFiles, NamedByTheUidWhereItIsASafeFileName) {
  EXPECT_EQ(corvalin::cardFileName("1b4e28ba-2fa1-41d2-883f-0016d3cca427"), "1b4e28ba-2fa1-41d2-883f-0016d3cca427");
  EXPECT_EQ(corvalin::cardFileName("abc@example.com"), "abc@example.com");
  for (const std::string& uid : std::vector<std::string>{"a/b", "../x", ".hidden", "with space", "", std::string(300, 'x')}) {
    const std::string name = corvalin::cardFileName(uid);
    EXPECT_EQ(name.rfind("uid-", 0), 0u) << uid;
    EXPECT_EQ(name.size(), 20u) << uid;
    EXPECT_EQ(name, corvalin::cardFileName(uid)) << uid;
  }
  EXPECT_NE(corvalin::cardFileName("a/b"), corvalin::cardFileName("a/c"));
}

TEST_F(Commands, AnImportThatWouldPassTheLimitAddsNothing) {
  {
    std::ofstream(corvalin::kDirectoryFile, std::ios::binary);  // and a partial record:
    std::filesystem::resize_file(corvalin::kDirectoryFile, uintmax_t(corvalin::kMaxRecords - 1) * 551 + 100);
  }
  const std::string two = "BEGIN:VCARD\nFN:a\nEND:VCARD\nBEGIN:VCARD\nFN:b\nEND:VCARD\n";
  int code = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(imported(dir_ / "two.vcf", two, code), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing added"), std::string::npos);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), uintmax_t(corvalin::kMaxRecords - 1) * 551 + 100);
  // One fits: it takes the place of the partial record.
  EXPECT_NE(imported(dir_ / "one.vcf", "BEGIN:VCARD\nFN:c\nEND:VCARD\n", code).find("1 contact added"),
            std::string::npos);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), uintmax_t(corvalin::kMaxRecords) * 551);
}

// Also where the running copy could make no lock file: the lock on the folder itself
// keeps the import out all the same.
TEST_F(Commands, AnImportWaitsForNoCopyThatHoldsTheFolder) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "a read-only folder with a writable corv.dir" : "a folder");
    enterNewFolder(readOnly ? "read-only" : "writable");
    if (readOnly) {
      writeDirectory({record("Ann", "", "")});
      ::chmod(".", 0500);
    }
    const test_support::WithoutFileOverride asAUser;
    corvalin::FolderLock running;
    std::string problem;
    ASSERT_TRUE(corvalin::claimDataFolder(running, problem)) << problem;
    int code = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(imported(dir_ / "one.vcf", "BEGIN:VCARD\nFN:c\nEND:VCARD\n", code), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing added: the data folder"),
              std::string::npos);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(std::filesystem::exists(corvalin::kDirectoryFile), readOnly);
    if (readOnly) {
      EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), 551u);
    }
    // Looking up only reads, so it goes on beside the running copy.
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(corvalin::findContacts("c", out), 1);
    std::fclose(out);
  }
}

TEST_F(Commands, FindByTextOrDigitsWithItsExitStatus) {
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(corvalin::findContacts("x", out), 1);  // no corv.dir: nothing, and none made
  EXPECT_FALSE(std::filesystem::exists(corvalin::kDirectoryFile));
  std::vector<corvalin::ContactRecord> v = {record("Smith, John", "Acme", "2125550199"),
                                            record("Jones, Ann", "Smithy Works", "3125550142"),
                                            record("Nobody", "", "")};
  corvalin::setField(v[2].customDial, "011 44 20 7946 0958");
  writeDirectory(v);
  const FindCase cases[] = {
      {"555-0199", {"Smith, John"}},
      {"(212) 555 0199", {"Smith, John"}},
      {"5550199", {"Smith, John"}},
      {"SMITH", {"Smith, John", "Jones, Ann"}},  // name or company, any letter case
      {"7946", {"Nobody"}},                     // the dial string
      {"zebra", {}},
      {"-", {}},                                // no digits: no phone matches
  };
  for (const FindCase& c : cases) expectFinds(c);
  std::FILE* f = std::tmpfile();
  corvalin::findContacts("acme", f);
  EXPECT_EQ(written(f), "Smith, John                  Acme                         (212) 555-0199\n");
  std::fclose(f);
  std::fclose(out);
}

// A pipe where corv.dir should be is refused at once, naming it: opened the usual way it
// would wait for a writer for good.
// An output that takes nothing (a full disk) fails the export, saying so, past a first
// block of cards written and at the last; the UIDs stay as they were.
TEST_F(Commands, AnExportThatCannotBeWrittenSaysSo) {
  std::vector<corvalin::ContactRecord> many;
  for (int k = 0; k < 1000; ++k) many.push_back(record("Contact " + std::to_string(k), "Acme", "2125550100"));
  for (const size_t count : {size_t(3), many.size()}) {
    for (const auto format : {corvalin::ExchangeFormat::VCard, corvalin::ExchangeFormat::Csv}) {
      SCOPED_TRACE(std::to_string(count) + (format == corvalin::ExchangeFormat::Csv ? " csv" : " vcard"));
      std::filesystem::remove(corvalin::kDirectoryFile);
      std::filesystem::remove(corvalin::kIdentityFile);
      writeDirectory({many.begin(), many.begin() + long(count)});
      const std::string uids = exchangetest::fileText(corvalin::kIdentityFile);
      std::FILE* full = std::fopen("/dev/full", "w");
      ASSERT_NE(full, nullptr);
      testing::internal::CaptureStderr();
      EXPECT_EQ(corvalin::exportContacts(format, full), 1);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "corvalin: cannot write the export: No space left on device\n");
      std::fclose(full);
      EXPECT_EQ(exchangetest::fileText(corvalin::kIdentityFile), uids);
    }
  }
}

TEST_F(Commands, APipeForCorvDirIsRefusedNotWaitedOn) {
  ASSERT_EQ(::mkfifo(corvalin::kDirectoryFile, 0600), 0);
  ::alarm(10);  // a wait that comes back ends the test loudly
  std::FILE* out = std::tmpfile();
  testing::internal::CaptureStderr();
  EXPECT_EQ(corvalin::findContacts("x", out), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "corvalin: corv.dir is a named pipe, not a file\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(corvalin::exportContacts(corvalin::ExchangeFormat::Csv, out), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "corvalin: corv.dir is a named pipe, not a file\n");
  EXPECT_EQ(written(out), "");
  std::fclose(out);
  ::alarm(0);
}

// --find as a person searches: in the city and remark lines too, words in any order,
// letter case and accents ignored.
TEST_F(Commands, FindAsAPersonSearches) {
  std::vector<corvalin::ContactRecord> v = {record("M\x81ller, Hans", "B\x84" "ckerei", "2215550199"),
                                            record("Smith, John", "Acme", "2125550199"),
                                            record("Jones, Ann", "", "3125550142")};
  corvalin::setField(v[0].city, "K\x94ln");
  corvalin::setField(v[0].remarks[3], "Plays chess, Gro\xE1" "e Stra\xE1" "e 5");
  corvalin::setField(v[2].city, "Springfield");
  writeDirectory(v);
  const FindCase cases[] = {
      {"Hans M\xC3\xBCller", {"M\xC3\xBCller, Hans"}},  // the words in another order
      {"muller", {"M\xC3\xBCller, Hans"}},               // without the accent
      {"M\xC3\x9CLLER", {"M\xC3\xBCller, Hans"}},       // in capitals, Ü
      {"baeckerei", {}},                                   // ä is a, not ae
      {"backerei koln", {"M\xC3\xBCller, Hans"}},         // company and city
      {"chess", {"M\xC3\xBCller, Hans"}},                // a remark line
      {"strasse", {"M\xC3\xBCller, Hans"}},              // ß
      {"springfield", {"Jones, Ann"}},
      {"Smith 212", {"Smith, John"}},                      // a word and a number
      {"Hans Jones", {}},                                  // every word must be found
      {"555-0199", {"M\xC3\xBCller, Hans", "Smith, John"}},
  };
  for (const FindCase& c : cases) expectFinds(c);
}

}  // namespace
