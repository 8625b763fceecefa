// vCards as common producers write them, and as the export writes them.
#include <gtest/gtest.h>

#include <map>

#include "exchange/vcard.h"
#include "contacts/recordtext.h"
#include "contacts/records.h"
#include "exchange_fixture.h"

namespace {

using exchangetest::planOf;
using exchangetest::trimmed;

TEST(VCardRead, FoldedLinesEscapesParametersAndSkippedProperties) {
  const corvalin::ImportPlan plan = planOf("folded30.vcf");
  ASSERT_EQ(plan.records.size(), 1u);
  const corvalin::ContactRecord& r = plan.records[0];
  EXPECT_EQ(trimmed(r.name), "Smith, John Quincy");  // family, given and additional names
  EXPECT_EQ(trimmed(r.company), "Acme, Inc., Sales");
  EXPECT_EQ(trimmed(r.address), "Suite 4, 12 Main St");
  EXPECT_EQ(trimmed(r.city), "Springfield");          // folded inside the word
  EXPECT_EQ(trimmed(r.state), "IL");
  EXPECT_EQ(std::string(r.zip, 10), "627011234 ");
  EXPECT_EQ(std::string(r.phone, 14), "2125550199    ");  // the group name item1. ignored
  EXPECT_EQ(trimmed(r.remarks[0]), "Met at the fair, 1991");
  EXPECT_EQ(trimmed(r.remarks[1]), "Likes ; semicolons");
  EXPECT_EQ(trimmed(r.remarks[2]), "and folded lines");  // the blank note line dropped
  EXPECT_EQ(trimmed(r.remarks[3]), "Home: +44 20 7946 0958");  // the second TEL
  // What no field holds, in labelled lines: EMAIL, N's prefix and suffix; the country
  // finds no line left and the PHOTO no place at all, each counted.
  EXPECT_EQ(trimmed(r.remarks[4]), "E-mail: john@example.com");
  EXPECT_EQ(trimmed(r.remarks[5]), "Prefix: Dr.");
  EXPECT_EQ(trimmed(r.remarks[6]), "Suffix: Jr.");
  EXPECT_EQ(plan.counts.fieldsCut, 1);
  EXPECT_EQ(plan.counts.notKept, (std::map<std::string, int32_t>{{"ADR country", 1}, {"PHOTO", 1}}));
}

TEST(VCardRead, Version21QuotedPrintableCharsetAndThePreferredNumber) {
  const corvalin::ImportPlan plan = planOf("qp21.vcf");
  ASSERT_EQ(plan.records.size(), 1u);
  const corvalin::ContactRecord& r = plan.records[0];
  EXPECT_EQ(trimmed(r.name), "M\x81ller, J\x81rgen");
  EXPECT_EQ(trimmed(r.company), "B\x84" "ckerei Sch\x94n");  // ISO-8859-1 bytes
  EXPECT_EQ(trimmed(r.phone), "3125550142");                // the PREF one
  EXPECT_EQ(trimmed(r.remarks[0]), "First line");
  // The soft break joins the lines whole (the blank after it is text); a line longer
  // than a remark wraps at a blank.
  EXPECT_EQ(trimmed(r.remarks[1]), "Second line is long and goes on past the soft");
  EXPECT_EQ(trimmed(r.remarks[2]), "breakhere");
  EXPECT_EQ(trimmed(r.remarks[3]), "Cell: (312) 555-0143");
  EXPECT_EQ(plan.counts.fieldsCut, 0);
}

TEST(VCardRead, Version40InternationalNumberOutsideTheCodePageAndACutOffCard) {
  const corvalin::ImportPlan plan = planOf("intl40.vcf");
  ASSERT_EQ(plan.records.size(), 2u);
  const corvalin::ContactRecord& r = plan.records[0];
  EXPECT_EQ(trimmed(r.name), "Z\xA2lc, Lukasz");
  EXPECT_EQ(trimmed(r.company), "\"Best\" Sp. z o.o. ?");
  EXPECT_EQ(trimmed(r.address), "ul. Marszalkowska 1");
  EXPECT_EQ(trimmed(r.city), "Warszawa 00-624");
  EXPECT_EQ(trimmed(r.phone), "");
  EXPECT_EQ(trimmed(r.customDial), "01148225550100");  // as a North American modem dials it
  EXPECT_EQ(trimmed(r.remarks[0]), "Extension: 12");     // kept, in a labelled line
  EXPECT_EQ(trimmed(r.remarks[1]), "Country: Poland");
  EXPECT_EQ(trimmed(plan.records[1].name), "Acme Plumbing");  // FN alone
  EXPECT_EQ(trimmed(plan.records[1].phone), "2125550100");
  EXPECT_EQ(trimmed(plan.records[1].ld), "Y");
  EXPECT_EQ(plan.counts.transliterated, 8);
  EXPECT_EQ(plan.counts.unlike, 1);
  EXPECT_EQ(plan.counts.fieldsCut, 0);
  EXPECT_EQ(plan.unended, 1);
  EXPECT_EQ(corvalin::importSummary(plan),
            "2 contacts added, 0 updated, 0 unchanged, 0 fields cut, 8 characters transliterated "
            "(1 with no likeness, as ?), "
            "1 entry skipped: 1 cut off by the end of the file");
}

// What no field holds goes to labelled remark lines, a long note wraps onto the free
// ones, and the export gives each labelled line back as its property.
TEST(VCardRead, WhatNoFieldHoldsGoesToLabelledLinesAndComesBackOut) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:k-1\r\nN:Lee;Ann;;Dr.;\r\nFN:Dr. Ann Lee\r\n"
      "TEL;TYPE=CELL:(212) 555-0199\r\nTEL;TYPE=WORK:(212) 555-0100\r\nEMAIL:ann@example.org\r\n"
      "NICKNAME:Annie\r\nBDAY:1970-05-17\r\nADR:;;1 Main St;Springfield;IL;62701;USA\r\n"
      "NOTE:A note that is a good deal longer than one remark line can hold\\, so it wraps "
      "at a blank\r\nX-SKYPE:ann.lee\r\nEND:VCARD\r\n";
  const corvalin::ImportPlan plan = corvalin::planImport(card);
  ASSERT_EQ(plan.records.size(), 1u);
  const corvalin::ContactRecord& r = plan.records[0];
  const std::vector<std::string> remarks = {
      "A note that is a good deal longer than one remark", "line can hold, so it wraps at a blank",
      "Work: (212) 555-0100", "E-mail: ann@example.org", "Nickname: Annie", "Birthday: 1970-05-17",
      "Prefix: Dr."};
  for (size_t k = 0; k < remarks.size(); ++k) EXPECT_EQ(trimmed(r.remarks[k]), remarks[k]) << k;
  EXPECT_EQ(corvalin::importSummary(plan),
            "1 contact added, 0 updated, 0 unchanged, 1 field cut, 0 characters transliterated, "
            "0 entries skipped; not kept: 1 ADR country, 1 X-SKYPE");
  EXPECT_EQ(corvalin::vcardOf(r, "k-1"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Corvalin//NONSGML Corvalin//EN\r\nUID:k-1\r\nN:Lee;Ann;;Dr.;\r\nFN:Ann Lee\r\n"
            "ADR:;;1 Main St;Springfield;IL;62701;\r\nTEL;TYPE=HOME,VOICE,PREF:(212) 555-0199\r\n"
            "NOTE:A note that is a good deal longer than one remark\\nline can hold\\, so \r\n"
            " it wraps at a blank\r\nTEL;TYPE=WORK:(212) 555-0100\r\nEMAIL:ann@example.org\r\n"
            "NICKNAME:Annie\r\nBDAY:1970-05-17\r\nEND:VCARD\r\n");
}

TEST(VCardRead, OddShapesNeitherCrashNorInventContacts) {
  // Cards nest: the agent's card belongs to the one around it and gives no contact. For the same
  // reason two BEGIN lines without an END leave one unended card, not two.
  struct Case {
    std::string text;
    size_t contacts;
    int unended;
  } cases[] = {
      {"BEGIN:VCARD\r\nEND:VCARD\r\n", 0, 0},  // empty: skipped as blank
      {"begin:vcard\nfn:lower case\nend:vcard", 1, 0},
      {"BEGIN:VCARD\nFN:a\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nFN:agent\nEND:VCARD\nEND:VCARD\n", 1, 0},
      {"BEGIN:VCARD\nno colon here\nFN;X=\"a:b\":quoted colon\nEND:VCARD\n", 1, 0},
      {"BEGIN:VCARD\nFN:x\nBEGIN:VCARD\nFN:y\n", 0, 1},
      {"\n\nBEGIN:VCARD\nFN:=\nEND:VCARD\nEND:VCARD", 1, 0},  // a stray END is ignored
  };
  for (const Case& c : cases) {
    const corvalin::ImportPlan plan = corvalin::planImport(c.text);
    EXPECT_EQ(plan.records.size(), c.contacts) << c.text;
    EXPECT_EQ(plan.unended, c.unended) << c.text;
    // Text recognised as vCard is no problem even when it yields no contact, and blank lines
    // before the first BEGIN do not prevent that.
    EXPECT_EQ(plan.problem, "") << c.text;
  }
}

// A draft as one line: its fields that are not empty, numbers, remark and labelled lines.
std::string described(const corvalin::ContactDraft& d) {
  std::string out;
  for (const corvalin::ContactField& field : corvalin::kContactFields)
    if (!d[field.id].empty()) out += std::string(field.csvName) + "=" + d[field.id] + "|";
  for (const corvalin::DraftPhone& phone : d.phones) out += "tel " + phone.label + "=" + phone.number + "|";
  for (const std::string& remark : d.remarks) out += "remark=" + remark + "|";
  for (const corvalin::LabelledLine& line : d.labelled) out += std::string(line.label->label) + "=" + line.value + "|";
  return out + "uid=" + d.uid;
}

// The drafts of a text read as a file is, a block at a time into one buffer that each
// read overwrites, the blocks `size` bytes long.
std::vector<std::string> draftsInBlocks(std::string_view text, size_t size) {
  std::vector<std::string> drafts;
  corvalin::VCardReader reader([&](const corvalin::ContactDraft& d) { drafts.push_back(described(d)); });
  std::string block;
  for (size_t at = 0; at < text.size(); at += size) {
    block.assign(text.substr(at, size));
    EXPECT_TRUE(reader.feed(block)) << reader.problem();
    block.assign(block.size(), '#');  // what the next read would leave there
  }
  reader.finish();
  return drafts;
}

// Wherever the blocks of a file end, inside a byte-order mark, a CR LF, a UTF-8
// sequence that a fold splits, a soft break or a line, the same cards are read.
TEST(VCardRead, TheSameCardsWhereverTheBlocksOfAFileEnd) {
  const std::string text =
      "\xEF\xBB\xBF"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\r\n \xBC" "rgen M\xC3\xBC\r\n ller\r\n"
      "TEL;TYPE=CELL:(212) 555-0199\nNOTE:one\\n\r\n two\rUID:u-1\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:M=C3=BC=\r\nller;J=\r\n"
      "=C3=BCrgen\r\nNOTE;QUOTED-PRINTABLE:a soft=\r\n break=\r\nEND:VCARD\r\n";
  const std::vector<std::string> whole = {
      "Name=J\xC3\xBC" "rgen M\xC3\xBCller|tel Cell=(212) 555-0199|remark=one|remark=two|uid=u-1",
      "Name=M\xC3\xBCller, J\xC3\xBC" "rgen|remark=a soft break=|uid="};
  for (size_t size = 1; size <= text.size(); ++size) {
    EXPECT_EQ(draftsInBlocks(text, size), whole) << "blocks of " << size;
    if (HasFailure()) break;  // one size tells it
  }
}

corvalin::ContactRecord sampleRecord() {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Smith, John");
  corvalin::setField(r.company, "Acme, Inc.");
  corvalin::setField(r.address, "12 Main St");
  corvalin::setField(r.city, "Springfield");
  corvalin::setField(r.state, "IL");
  corvalin::setField(r.zip, "627011234");
  corvalin::setField(r.phone, "2125550199");
  corvalin::setField(r.ld, "N");
  corvalin::setField(r.customDial, "9;5551234");
  corvalin::setField(r.remarks[1], "a\\b");
  corvalin::setField(r.remarks[3], "  second");
  return r;
}

TEST(VCardWrite, PropertiesEscapedInVersion30) {
  EXPECT_EQ(corvalin::vcardOf(sampleRecord(), "a;b"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Corvalin//NONSGML Corvalin//EN\r\nUID:a\\;b\r\nN:Smith;John;;;\r\nFN:John Smith\r\n"
            "ORG:Acme\\, Inc.\r\nADR:;;12 Main St;Springfield;IL;62701-1234;\r\n"
            "TEL;TYPE=WORK,VOICE,PREF:(212) 555-0199\r\nNOTE:a\\\\b\\n  second\r\nX-CORVALIN-LD:N\r\n"
            "X-CORVALIN-DIAL:9\\;5551234\r\nEND:VCARD\r\n");
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Smith,");  // no first name: all of it in FN
  EXPECT_EQ(corvalin::vcardOf(r), "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Corvalin//NONSGML Corvalin//EN\r\nN:;;;;\r\nFN:Smith\\,\r\nEND:VCARD\r\n");
  corvalin::setField(r.phone, "2125550199");  // no company: a home number
  EXPECT_NE(corvalin::vcardOf(r).find("\r\nTEL;TYPE=HOME,VOICE,PREF:(212) 555-0199\r\n"), std::string::npos);
}

// A call abroad in the dial string goes out as its E.164 number, with the extension of
// its labelled line, and comes back as it was.
TEST(VCardWrite, ANumberAbroadAsE164WithItsExtension) {
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Mustermann, Erika");
  corvalin::setField(r.customDial, "011492115550123");
  corvalin::setField(r.remarks[0], "Extension: 42");
  corvalin::setField(r.remarks[1], "Cell: +1 (917) 555-0142");
  const std::string card = corvalin::vcardOf(r);
  EXPECT_NE(card.find("\r\nTEL;TYPE=HOME,VOICE,PREF:+492115550123 ext. 42\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("\r\nTEL;TYPE=CELL:+1 (917) 555-0142\r\n"), std::string::npos) << card;
  EXPECT_EQ(card.find("Extension"), std::string::npos) << card;
  const corvalin::ImportPlan back = corvalin::planImport(card);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(corvalin::recordBytes(back.records[0]), corvalin::recordBytes(r));
}

TEST(VCardWrite, LongLinesFoldAt75OctetsBetweenCharacters) {
  corvalin::ContactRecord r = corvalin::blankContact();
  // Seven lines of 104 octets make a note of 728 octets before its separators, so it has to be
  // folded many times.
  for (auto& line : r.remarks) corvalin::setField(line, std::string(52, '\x82'));  // é, 2 octets
  const std::string card = corvalin::vcardOf(r);
  std::string unfolded;
  // Takes the card apart at each CRLF and puts the folded lines together again, so the limit is
  // checked on the lines as written and the text on the whole.
  for (size_t at = 0, end; (end = card.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = card.substr(at, end - at);
    EXPECT_LE(line.size(), 75u) << line;
    // A continuation line starts with one blank that belongs to the fold, not to the text.
    const size_t body = line[0] == ' ' ? 1 : 0;
    // UTF-8 bytes of the form 10xxxxxx continue a character. One at the start of a line would mean
    // that the fold fell between the two bytes of é.
    EXPECT_NE(static_cast<unsigned char>(line[body]) & 0xC0, 0x80) << "a character was split";
    unfolded += line.substr(body);
    // The property is complete unless the next line begins with a blank. After the last CRLF the
    // position equals the card's length, which compare accepts, and the empty rest counts as no
    // blank.
    if (card.compare(end + 2, 1, " ") != 0) unfolded += "\n";
  }
  std::string e;
  for (int k = 0; k < 52; ++k) e += "\xC3\xA9";
  EXPECT_NE(unfolded.find("NOTE:" + e + "\\n" + e + "\\n"), std::string::npos);
  const corvalin::ImportPlan back = corvalin::planImport(card);
  ASSERT_EQ(back.records.size(), 1u);
  // The last line is checked because a blank gained or lost at any fold before it would have
  // shifted the text.
  EXPECT_EQ(std::string(back.records[0].remarks[6], 52), std::string(52, '\x82'));
}

// The cards of contacts of every shape the writer treats apart, byte for byte, so a
// faster writer cannot drift: labelled lines turned back into their properties and
// components, a long note and a long UID folded between characters, the PC's characters
// beyond ASCII (a blank and a NUL among them), a number abroad with its extension, a
// partly typed phone and a line that only looks labelled.
TEST(VCardWrite, CardsOfEveryShapeArePinned) {
  std::vector<std::pair<corvalin::ContactRecord, std::string>> contacts;
  corvalin::ContactRecord r = corvalin::blankContact();
  corvalin::setField(r.name, "Lee, Ann");
  corvalin::setField(r.company, "Acme; Tools\\Dies");
  corvalin::setField(r.address, "1 Main St");
  corvalin::setField(r.city, "Springfield");
  corvalin::setField(r.state, "IL");
  corvalin::setField(r.zip, "62701");
  corvalin::setField(r.phone, "2125550199");
  corvalin::setField(r.remarks[0], "Prefix: Dr.");
  corvalin::setField(r.remarks[1], "E-mail: ann@example.org");
  corvalin::setField(r.remarks[2], "Cell: (917) 555-0142");
  corvalin::setField(r.remarks[3], "Country: USA");
  corvalin::setField(r.remarks[4], "Work address: 5 Oak Ave, Suite 2; back door");
  corvalin::setField(r.remarks[5], "Extension: 12");
  corvalin::setField(r.remarks[6], "Suffix: PhD");
  contacts.push_back({r, "0b3c1a2e-5f6d-4e7a-8b9c-0d1e2f3a4b5c"});
  r = corvalin::blankContact();
  corvalin::setField(r.name, "M\x81ller, J\x81rgen Stra\xE1" "e");  // ü ß
  corvalin::setField(r.company, std::string("Caf\x82 \xB0\xDB\xFF", 8) + '\0');  // é ░ █, a no-break blank, NUL
  corvalin::setField(r.state, "I\n");  // byte 10 is a picture, ◙
  corvalin::setField(r.zip, "627011234");
  corvalin::setField(r.phone, "555");  // partly typed
  corvalin::setField(r.ld, "Y");
  corvalin::setField(r.customDial, "9,,5551234");
  corvalin::setField(r.remarks[0], "A note long enough that its line must fold, with commas,");
  corvalin::setField(r.remarks[1], "semicolons; and a back\\slash \x01 \x0F \x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82");
  corvalin::setField(r.remarks[3], "Note: not a label of ours");
  corvalin::setField(r.remarks[4], "E-mail:    ");
  corvalin::setField(r.remarks[6], "Birthday: 1970-05-17");
  contacts.push_back({r, "urn:uuid;a,b\\c-" + std::string(52, 'u') + "\xC3\xA9\xC3\xA9-end"});
  r = corvalin::blankContact();
  corvalin::setField(r.name, "Mustermann, Erika");
  corvalin::setField(r.customDial, "011492115550123");
  corvalin::setField(r.remarks[0], "Extension: 42");
  corvalin::setField(r.remarks[2], "Home address: Hauptstr. 5");
  contacts.push_back({r, ""});
  r = corvalin::blankContact();
  corvalin::setField(r.name, "Acme Plumbing, ");
  corvalin::setField(r.remarks[0], "x" + std::string(51, '\x82'));
  corvalin::setField(r.remarks[1], std::string(51, 'x') + "\x82");
  contacts.push_back({r, "p"});
  std::string cards;
  for (const auto& [record, uid] : contacts) cards += corvalin::vcardOf(record, uid);
  EXPECT_EQ(cards,
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "PRODID:-//Corvalin//NONSGML Corvalin//EN\r\n"
      "UID:0b3c1a2e-5f6d-4e7a-8b9c-0d1e2f3a4b5c\r\n"
      "N:Lee;Ann;;Dr.;PhD\r\n"
      "FN:Ann Lee\r\n"
      "ORG:Acme\\; Tools\\\\Dies\r\n"
      "ADR:;;1 Main St;Springfield;IL;62701;USA\r\n"
      "TEL;TYPE=WORK,VOICE,PREF:(212) 555-0199 ext. 12\r\n"
      "EMAIL:ann@example.org\r\n"
      "TEL;TYPE=CELL:(917) 555-0142\r\n"
      "ADR;TYPE=WORK:;;5 Oak Ave\\, Suite 2\\; back door;;;;\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "PRODID:-//Corvalin//NONSGML Corvalin//EN\r\n"
      "UID:urn:uuid\\;a\\,b\\\\c-uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu\r\n"
      " \xC3\xA9\xC3\xA9-end\r\n"
      "N:M\xC3\xBCller;J\xC3\xBCrgen Stra\xC3\x9F" "e;;;\r\n"
      "FN:J\xC3\xBCrgen Stra\xC3\x9F" "e M\xC3\xBCller\r\n"
      "ORG:Caf\xC3\xA9 \xE2\x96\x91\xE2\x96\x88\xC2\xA0 \r\n"
      "ADR:;;;;I\xE2\x97\x99;62701-1234;\r\n"
      "TEL;TYPE=WORK,VOICE,PREF:(555)    -\r\n"
      "NOTE:A note long enough that its line must fold\\, with com\\nsemicolons\\; an\r\n"
      " d a back\\\\slash \xE2\x98\xBA \xE2\x98\xBC \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\\nNote: not a label of our\r\n"
      " s\\nE-mail:\r\n"
      "BDAY:1970-05-17\r\n"
      "X-CORVALIN-LD:Y\r\n"
      "X-CORVALIN-DIAL:9\\,\\,5551234\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "PRODID:-//Corvalin//NONSGML Corvalin//EN\r\n"
      "N:Mustermann;Erika;;;\r\n"
      "FN:Erika Mustermann\r\n"
      "TEL;TYPE=HOME,VOICE,PREF:+492115550123 ext. 42\r\n"
      "ADR;TYPE=HOME:;;Hauptstr. 5;;;;\r\n"
      "X-CORVALIN-DIAL:011492115550123\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "PRODID:-//Corvalin//NONSGML Corvalin//EN\r\n"
      "UID:p\r\n"
      "N:;;;;\r\n"
      "FN:Acme Plumbing\\,\r\n"
      "NOTE:x\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\r\n"
      " \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"
      " xxxxxxxxxxxxx\xC3\xA9\r\n"
      "END:VCARD\r\n");
}

}  // namespace
