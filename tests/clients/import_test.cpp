// Cards made by khard and by abook, imported and exported again: what a field or a
// labelled remark line can hold arrives, and goes back to the client it came from.
#include <string>
#include <vector>

#include "clients_fixture.h"

namespace {

using clientstest::InFolder;
using clientstest::kSamples;
using clientstest::run;
namespace fs = std::filesystem;

// Takes sample cards made by khard and abook through a full round trip: import, a look at the
// stored fields as CSV, export as vCard, and a reading by the client they came from. The CSV step
// shows where each value was put, including those kept as labelled remark lines such as "Cell:" or
// "Nickname:". The last step shows that these labels turn back into the client's own properties
// instead of staying plain note text. Both tests start from an empty data folder, so the counts
// the import prints are exact.
class MadeElsewhere : public InFolder {
 protected:
  std::string csv() {
    const clientstest::Outcome o = corvalin({"--export", "csv"});
    EXPECT_EQ(o.code, 0) << o.err;
    return o.out;
  }
};

TEST_F(MadeElsewhere, AKhardCardArrivesWholeAndGoesBackToKhard) {
  // Cutting a field is reported in the summary but is no failure: the exit code stays 0.
  const clientstest::Outcome in = corvalin({"--import", kSamples + "khard.vcf"});
  EXPECT_EQ(in.code, 0) << in.err;
  // The region NRW is longer than a state; nothing else is lost.
  EXPECT_EQ(in.out, "1 contact added, 0 updated, 0 unchanged, 1 field cut, 0 characters transliterated, "
                    "0 entries skipped\n");
  const std::string rows = csv();
  // NRW is stored as NR. The note is too long for one remark and is broken between words, "she
  // prefers" ending the first line and "calls in the morning" opening the second. The labelled
  // lines come after it. Quotes appear just around values holding a comma.
  for (const char* part :
       {"\"Mustermann, Erika\",Beispiel GmbH,K\xC3\xB6nigsallee 12,D\xC3\xBCsseldorf,NR,40212,",
        ",Met at the trade fair in D\xC3\xBCsseldorf; she prefers,\"calls in the morning, never after six.\","
        "Cell: +1 (917) 555-0142,E-mail: erika@example.de,Nickname: Riki,Birthday: 1964-08-12,"
        "Country: Germany\r\n"})
    EXPECT_NE(rows.find(part), std::string::npos) << part << " in\n" << rows;

  // Back to khard, by its own UID, with what the remark lines held as its properties.
  fs::create_directory(dir_ / "book");
  const clientstest::Outcome out = corvalin({"--export", "vcard"});
  std::ofstream(dir_ / "book" / "erika.vcf", std::ios::binary) << out.out;
  // khard is asked for the UID in the sample card, so the export must have kept that UID and not
  // given a new one.
  const clientstest::Outcome show =
      khard({"show", "--format", "yaml", "nrbn10jqp3yu7rqnmcoy79xzmru89ezrtpvy"}, dir_ / "book");
  EXPECT_EQ(show.code, 0) << show.err;
  for (const char* shown : {"First name: Erika", "Last name: Mustermann", "Nickname: Riki",
                            "1964-08-12", "erika@example.de", "+1 (917) 555-0142",
                            "Country: Germany", "calls in the morning"})
    EXPECT_NE(show.out.find(shown), std::string::npos) << shown << " in\n" << show.out;

  // Imported again: nothing added, nothing changed.
  const clientstest::Outcome again = corvalin({"--import", kSamples + "khard.vcf"});
  EXPECT_EQ(again.code, 0) << again.err;
  // The card still says NRW while the record holds NR, yet this must count as unchanged. Only the
  // start of the summary is compared, which leaves the count of cut fields open.
  EXPECT_NE(again.out.find("0 contacts added, 0 updated, 1 unchanged"), std::string::npos) << again.out;
}

TEST_F(MadeElsewhere, AbookCardsArriveWholeAndGoBackToAbook) {
  const clientstest::Outcome in = corvalin({"--import", kSamples + "abook.vcf"});
  EXPECT_EQ(in.code, 0) << in.err;
  // The first card has no state, which is left empty and not counted as cut or skipped.
  EXPECT_EQ(in.out, "2 contacts added, 0 updated, 0 unchanged, 0 fields cut, 0 characters transliterated, "
                    "0 entries skipped\n");
  const std::string rows = csv();
  // A number with letters, 1-800-FLOWERS, is expected unaltered in a "Cell:" line, while the
  // second card's plain number is formatted in the phone column.
  for (const char* part : {"\"M\xC3\xBCller, J\xC3\xBCrgen\",,Hauptstr. 5,K\xC3\xB6ln,,50667,",
                           "Prefers letters.,", "Cell: 1-800-FLOWERS,E-mail: jm@example.com,Nickname: Jo,"
                           "Web: https://example.com,Country: Germany\r\n",
                           "\"Lee, Ann\",,12 Main St,Springfield,IL,62701,(217) 555-0100,,,E-mail: ann@example.org,"})
    EXPECT_NE(rows.find(part), std::string::npos) << part << " in\n" << rows;

  const clientstest::Outcome cards = corvalin({"--export", "vcard"});
  // Both cards go back in one file, as abook reads a whole address book from a single input.
  std::ofstream(dir_ / "back.vcf", std::ios::binary) << cards.out;
  const clientstest::Outcome back =
      run({"abook", "--convert", "--informat", "vcard", "--infile", (dir_ / "back.vcf").string(),
           "--outformat", "abook", "--outfile", "-"});
  EXPECT_EQ(back.code, 0) << back.err;
  // Each string spans a whole line, so the value must match to its end. For notes this proves that
  // no labelled line was left behind in the note text, and the number kept as "Cell:" has to
  // return as mobile.
  for (const char* line : {"\nname=J\xC3\xBCrgen M\xC3\xBC" "ller\n", "\nemail=jm@example.com\n",
                           "\naddress=Hauptstr. 5\n", "\ncity=K\xC3\xB6ln\n", "\nzip=50667\n",
                           "\ncountry=Germany\n", "\nmobile=1-800-FLOWERS\n", "\nnick=Jo\n",
                           "\nurl=https://example.com\n", "\nnotes=Prefers letters.\n",
                           "\nname=Ann Lee\n", "\nemail=ann@example.org\n", "\nphone=(217) 555-0100\n"})
    EXPECT_NE(back.out.find(line), std::string::npos) << line << " in\n" << back.out;
}

}  // namespace
