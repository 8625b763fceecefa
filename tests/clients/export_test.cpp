// What the export writes, read by address books nobody here wrote: khard, abook and
// python3-vobject each see every contact with its name, phone, address and note.
#include <string>
#include <vector>

#include "clients_fixture.h"

namespace {

using clientstest::InFolder;
using clientstest::kPython;
using clientstest::run;
namespace fs = std::filesystem;

// Exports three contacts once as vCards and lets three independent readers judge the text.
// Exported::SetUp writes the directory, runs the export and keeps its output both in cards_ and in
// all.vcf. khard gets the cards through asFolder, split into files, while abook and vobject read
// all.vcf whole. The contacts differ in what they fill: the first has a company, address and
// remarks, the second a non-ASCII name and no company, the third just a name and a phone. The
// strings the tests look for depend on these values.
std::vector<corvalin::ContactRecord> threeContacts() {
  std::vector<corvalin::ContactRecord> v;
  v.push_back(clientstest::contact("Smith, John", "Acme, Inc.", "2125550199"));
  corvalin::setField(v.back().address, "12 Main St");
  corvalin::setField(v.back().city, "Springfield");
  corvalin::setField(v.back().state, "IL");
  corvalin::setField(v.back().zip, "627011234");
  corvalin::setField(v.back().remarks[0], "Met at the fair, 1991");
  corvalin::setField(v.back().remarks[2], "Likes long calls");
  v.push_back(clientstest::contact("M\x81ller, J\x81rgen", "", "3125550142"));  // ü
  corvalin::setField(v.back().address, "1 Oak Ave");
  corvalin::setField(v.back().city, "Chicago");
  corvalin::setField(v.back().state, "IL");
  corvalin::setField(v.back().zip, "60601");
  v.push_back(clientstest::contact("Acme Plumbing", "", "2125550100"));
  return v;
}

class Exported : public InFolder {
 protected:
  void SetUp() override {
    // The base class makes dir_ and its data folder, which the steps after it write into.
    InFolder::SetUp();
    writeDirectory(threeContacts());
    const clientstest::Outcome o = corvalin({"--export", "vcard"});
    ASSERT_EQ(o.code, 0) << o.err;
    cards_ = o.out;
    std::ofstream(dir_ / "all.vcf", std::ios::binary) << cards_;
  }
  // The cards as khard reads them: one file a card.
  fs::path asFolder() {
    const fs::path book = dir_ / "book";
    fs::create_directory(book);
    int n = 0;
    // The end mark with its CRLF is 11 characters long. If the first one is found at 200, the
    // first file gets characters 0 to 210 and the search goes on at 211. Text after the last end
    // mark is not written.
    for (size_t at = 0, end; (end = cards_.find("END:VCARD\r\n", at)) != std::string::npos; at = end + 11)
      std::ofstream(book / (std::to_string(++n) + ".vcf"), std::ios::binary) << cards_.substr(at, end + 11 - at);
    return book;
  }
  std::string cards_;
};

TEST_F(Exported, KhardListsEveryContactWithNamePhoneAddressAndNote) {
  const fs::path book = asFolder();
  // Names stored with the last name first are expected the other way round, and the ten stored
  // digits as a formatted phone number.
  const clientstest::Outcome list = khard({"list"}, book);
  EXPECT_EQ(list.code, 0) << list.err;
  // khard can list a card and still complain about it on standard error, so a card without a UID
  // is looked for there.
  EXPECT_EQ(list.err.find("no UID"), std::string::npos) << list.err;
  for (const char* shown : {"John Smith", "J\xC3\xBCrgen M\xC3\xBCller", "Acme Plumbing",
                            "(212) 555-0199", "(312) 555-0142", "(212) 555-0100"})
    EXPECT_NE(list.out.find(shown), std::string::npos) << shown << " in\n" << list.out;
  const clientstest::Outcome show = khard({"show", "--format", "yaml", "Smith"}, book);
  EXPECT_EQ(show.code, 0) << show.err;
  // The nine stored digits of the zip code come out with a dash: 627011234 as 62701-1234. The two
  // remarks have an empty one between them, and both must survive the gap.
  for (const char* shown : {"12 Main St", "Springfield", "62701-1234", "Acme, Inc.",
                            "Met at the fair, 1991", "Likes long calls"})
    EXPECT_NE(show.out.find(shown), std::string::npos) << shown << " in\n" << show.out;
}

TEST_F(Exported, AbookKeepsEveryPhone) {
  // The dash as output file sends the converted book to standard output, where the test reads it.
  const clientstest::Outcome o =
      run({"abook", "--convert", "--informat", "vcard", "--infile", (dir_ / "all.vcf").string(),
           "--outformat", "abook", "--outfile", "-"});
  EXPECT_EQ(o.code, 0) << o.err;
  // The newline in front ties each key to the start of a line; without it "phone=" would also
  // match inside "workphone=". The contact with a company has its number under workphone, those
  // without one under phone.
  for (const char* line : {"\nworkphone=(212) 555-0199\n", "\nphone=(312) 555-0142\n",
                           "\nphone=(212) 555-0100\n", "\nname=J\xC3\xBCrgen M\xC3\xBCller\n",
                           "\naddress=12 Main St\n", "\nzip=62701-1234\n"})
    EXPECT_NE(o.out.find(line), std::string::npos) << line << " in\n" << o.out;
}

TEST_F(Exported, VobjectReadsEveryCardWithItsUid) {
  // The path is passed as an argument, not pasted into the script, so it needs no quoting. A card
  // lacking one of the properties read here raises an error, and the exit code then fails the
  // test.
  const clientstest::Outcome o = run(
      {kPython, "-c",
       "import sys, vobject\n"
       "for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):\n"
       "    print(c.uid.value, '|', c.fn.value, '|', c.tel.value, '|', c.tel.params['TYPE'])\n",
       (dir_ / "all.vcf").string()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("| John Smith | (212) 555-0199 | ['WORK', 'VOICE']\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("| J\xC3\xBCrgen M\xC3\xBCller | (312) 555-0142 | ['HOME', 'VOICE']\n"),
            std::string::npos) << o.out;
  // The script prints one line for each card, so three lines mean that no card was lost or split.
  size_t lines = 0;
  for (char c : o.out) lines += c == '\n';
  EXPECT_EQ(lines, 3u) << o.out;
  // Each card's UID is the one the next export gives again.
  const clientstest::Outcome again = corvalin({"--export", "vcard"});
  // The whole text is compared, so anything that changed from one export to the next, not just a
  // new UID, would fail here.
  EXPECT_EQ(again.out, cards_);
  EXPECT_NE(cards_.find("\r\nUID:"), std::string::npos);
}

}  // namespace
