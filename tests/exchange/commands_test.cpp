// The three commands on a folder of their own: round trips, the record limit, --find.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "contacts/folderlock.h"
#include "contacts/directory.h"
#include "exchange_fixture.h"
#include "../support/no_override.h"

namespace {

using exchangetest::InFolder;
using exchangetest::written;

corvalin::ContactRecord record(const std::string& name, const std::string& company,
                               const std::string& phone) {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, name);
  corvalin::setField(r.company, company);
  corvalin::setField(r.phone, phone);
  return r;
}

// Contacts with the shapes a round trip could spoil.
std::vector<corvalin::ContactRecord> variedContacts() {
  std::vector<corvalin::ContactRecord> v;
  v.push_back(record("Smith, John", "Acme, Inc.", "2125550199"));
  corvalin::setField(v.back().address, "12 \"Main\" St; Apt 4");
  corvalin::setField(v.back().city, "Springfield");
  corvalin::setField(v.back().state, "IL");
  corvalin::setField(v.back().zip, "627011234");
  corvalin::setField(v.back().ld, "Y");
  corvalin::setField(v.back().remarks[0], "first, with a comma");
  corvalin::setField(v.back().remarks[4], "after gaps \\ backslash");
  v.push_back(record("Acme Plumbing", "", "555"));  // no comma; a partly typed phone
  corvalin::setField(v.back().customDial, "9,,5551234");
  v.push_back(record("M\x81ller, J\x81rgen \xC4\xC4", "Caf\x82 \xB0\xDB", ""));  // ü, ─, ░ █
  corvalin::setField(v.back().zip, "62701");
  v.push_back(record("Smith,", ", John", "3125550142"));
  v.push_back(record(std::string(27, 'W'), std::string(27, 'x'), "2125550100"));
  for (auto& line : v.back().remarks) corvalin::setField(line, std::string(52, '\x82'));
  return v;
}

void writeDirectory(const std::vector<corvalin::ContactRecord>& records) {
  corvalin::Directory f = corvalin::Directory::open();
  std::string why;
  ASSERT_TRUE(f.appendAll(records, why)) << why;
  f.close();
}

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
  std::FILE* out = std::tmpfile();
  code = corvalin::importContacts(file.string(), out);
  const std::string summary = written(out);
  std::fclose(out);
  return summary;
}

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
    if (readOnly) EXPECT_EQ(std::filesystem::file_size(corvalin::kDirectoryFile), 551u);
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
  struct Case {
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"555-0199", {"Smith, John"}},
      {"(212) 555 0199", {"Smith, John"}},
      {"5550199", {"Smith, John"}},
      {"SMITH", {"Smith, John", "Jones, Ann"}},  // name or company, any letter case
      {"7946", {"Nobody"}},                     // the dial string
      {"zebra", {}},
      {"-", {}},                                // no digits: no phone matches
  };
  for (const Case& c : cases) {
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
  std::FILE* f = std::tmpfile();
  corvalin::findContacts("acme", f);
  EXPECT_EQ(written(f), "Smith, John                  Acme                         (212) 555-0199\n");
  std::fclose(f);
  std::fclose(out);
}

}  // namespace
