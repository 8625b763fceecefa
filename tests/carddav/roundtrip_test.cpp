// corvalin --sync against a real CardDAV server through vdirsyncer: each side's edits
// reach the other, a conflict is kept on both and counted, an edit beats a deletion, a
// server emptied stops the sync, and a name Corvalin had to cut is never written back.
#include "carddav_fixture.h"

namespace {

using namespace carddavtest;

// Each test changes corv.dir, the phone's folder or both, runs a sync and compares the printed
// counts with what the two sides hold. A change to corv.dir stays local until the next round(),
// while an edit on the phone is on the server by then, so the two meet in one sync. A further
// round that prints kNothing shows that the result has settled.
const char* const kNothing = "0 to the folder, 0 to Corvalin, 0 merged, 0 conflicts\n";

class RoundTrip : public CardDav {
 protected:
  // Ann in corv.dir, synced to the server and on to the phone; gives her UID.
  std::string annEverywhere() {
    add({contact("Lee, Ann", "Acme", "2125550199")});
    const Outcome first = round();
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "1 to the folder (1 added), 0 to Corvalin, 0 merged, 0 conflicts\n");
    // Ann is the only contact in a fresh folder, so the map's first entry is hers.
    const std::string uid = contacts().begin()->first;
    EXPECT_EQ(cardsIn("phone").count(uid), 1u);
    return uid;
  }
  // Replaces record 1, counting from 1, so the contact to change must have been added first.
  // Nothing is synced here: the edit waits in corv.dir for the next round().
  void storeFirst(const corvalin::ContactRecord& record) {
    inDirectory([&](corvalin::Directory& d) {
      std::string why;
      EXPECT_TRUE(d.store(1, record, why)) << why;
    });
  }
  std::string phoneCard(const std::string& uid) { return fileText(cardsIn("phone").at(uid)); }
  // Bo beside Ann everywhere, then Ann deleted in corv.dir.
  void deleteAnnBesideBo() {
    // Bo keeps both sides from being empty once Ann is gone, since an emptied folder stops the
    // sync. He is synced first, so the next round finds only her deletion here.
    add({contact("Ng, Bo", "", "3125550142")});
    EXPECT_EQ(round().out, "1 to the folder (1 added), 0 to Corvalin, 0 merged, 0 conflicts\n");
    inDirectory([](corvalin::Directory& d) {
      std::string why;
      // The list names the records that stay: Bo was added second, so {2} drops Ann's record 1.
      const int16_t bo[] = {2};
      EXPECT_TRUE(d.rewriteKeeping(bo, d.count(), why)) << why;
    });
  }
};

TEST_F(RoundTrip, APhoneEditedHereAndTheCompanyThereAreBothKept) {
  const std::string uid = annEverywhere();
  // Both edits start from the last synced state, phone 2125550199 and company Acme, and touch
  // different fields, so the sync can take one from each side and count 1 merged with exit status
  // 0.
  storeFirst(contact("Lee, Ann", "Acme", "2125550100"));
  editOnPhone(uid, "ORG:Acme", "ORG:Acme Widgets");
  const Outcome o = round();
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "0 to the folder, 0 to Corvalin, 1 merged, 0 conflicts\n");
  EXPECT_EQ(trimmed(contacts().at(uid).company), "Acme Widgets");
  EXPECT_EQ(trimmed(contacts().at(uid).phone), "2125550100");
  const corvalin::ContactRecord onPhone = corvalin::cardRecord(phoneCard(uid));
  EXPECT_EQ(trimmed(onPhone.company), "Acme Widgets");
  EXPECT_EQ(trimmed(onPhone.phone), "2125550100");
  EXPECT_EQ(round().out, kNothing);
}

TEST_F(RoundTrip, BothEditingThePhoneIsAConflictKeptOnBothSidesAndCounted) {
  const std::string uid = annEverywhere();
  storeFirst(contact("Lee, Ann", "Acme", "2125550100"));
  // The card holds the number formatted and the record holds bare digits, so 2125550199 is
  // searched for as (212) 555-0199.
  editOnPhone(uid, "(212) 555-0199", "(212) 555-0177");
  const Outcome o = round();
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "0 to the folder, 0 to Corvalin, 0 merged, 1 conflict\n");
  EXPECT_NE(o.err.find("conflict in Lee, Ann: Phone"), std::string::npos) << o.err;
  const corvalin::ContactRecord here = contacts().at(uid);
  EXPECT_EQ(trimmed(here.phone), "2125550100");
  // Corvalin's number keeps the phone field and the server's goes into the first remark, on both
  // sides, so neither value is lost.
  EXPECT_EQ(trimmed(here.remarks[0]), "Conflict Phone: (212) 555-0177");
  const corvalin::ContactRecord onPhone = corvalin::cardRecord(phoneCard(uid));
  EXPECT_EQ(trimmed(onPhone.phone), "2125550100");
  EXPECT_EQ(trimmed(onPhone.remarks[0]), "Conflict Phone: (212) 555-0177");
  // A conflict is reported once: with both sides now alike, the next round exits with 0.
  const Outcome again = round();
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, kNothing);
}

TEST_F(RoundTrip, AContactDeletedHereAndEditedOnTheServerComesBackWithTheEdit) {
  const std::string uid = annEverywhere();
  deleteAnnBesideBo();
  editOnPhone(uid, "ORG:Acme", "ORG:Acme Widgets");
  const Outcome o = round();
  EXPECT_EQ(o.code, 0) << o.err;
  // Counted as added because Ann's record is gone from corv.dir, yet she returns under her old
  // UID.
  EXPECT_EQ(o.out, "0 to the folder, 1 to Corvalin (1 added), 0 merged, 0 conflicts\n");
  ASSERT_EQ(contacts().count(uid), 1u);
  EXPECT_EQ(trimmed(contacts().at(uid).company), "Acme Widgets");
  EXPECT_EQ(cardsIn("phone").count(uid), 1u);
}

TEST_F(RoundTrip, AContactDeletedHereAndUnchangedThereIsDeletedOnTheServer) {
  const std::string uid = annEverywhere();
  deleteAnnBesideBo();
  EXPECT_EQ(round().out, "1 to the folder (1 deleted), 0 to Corvalin, 0 merged, 0 conflicts\n");
  EXPECT_EQ(cardsIn("phone").count(uid), 0u);
  EXPECT_EQ(cardsIn("phone").size(), 1u);
  EXPECT_EQ(contacts().count(uid), 0u);
}

TEST_F(RoundTrip, AContactMadeOnTheServerAppearsInViewRecords) {
  annEverywhere();
  std::ofstream(root_ / "phone" / "made-on-phone.vcf", std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:made-on-phone\r\nN:Ng;Bo;;;\r\nFN:Bo Ng\r\n"
         "TEL;TYPE=CELL:+1 312 555 0142\r\nEMAIL:bo@example.org\r\nEND:VCARD\r\n";
  syncPair("phone");
  const Outcome o = round();
  EXPECT_EQ(o.out, "0 to the folder, 1 to Corvalin (1 added), 0 merged, 0 conflicts\n");
  // The selection window lists what --find finds: the name, the company, the phone.
  const Outcome listed = run({kCorvalin, "--dir", (root_ / "data").string(), "--find", "ng"});
  EXPECT_TRUE(listed.out.starts_with("Ng, Bo ")) << listed.out;
  EXPECT_NE(listed.out.find("(312) 555-0142"), std::string::npos) << listed.out;
  EXPECT_EQ(contacts().count("made-on-phone"), 1u);
}

TEST_F(RoundTrip, AServerEmptiedStopsTheSyncAndCorvalinKeepsItsContacts) {
  const std::string uid = annEverywhere();
  fs::remove(cardsIn("phone").at(uid));
  // vdirsyncer refuses to carry an emptied side over without --force-delete, so both pairs need it
  // before the cards folder is empty too.
  syncPair("phone", true);
  syncPair("corvalin", true);
  EXPECT_TRUE(cardsIn("cards").empty());
  const Outcome o = corvalinSync();
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("holds no cards, and held 1 contact at the last sync"), std::string::npos) << o.err;
  EXPECT_EQ(contacts().count(uid), 1u);
}

TEST_F(RoundTrip, ANameCutToItsFieldIsNotWrittenBackUnlessChangedHere) {
  const std::string n = "N:Wi\xC5\x9Bniewski-Kowalczyk;\xC5\x81ukasz Bart\xC5\x82omiej;;;";
  const std::string fn = "FN:\xC5\x81ukasz Bart\xC5\x82omiej Wi\xC5\x9Bniewski-Kowalczyk";
  std::ofstream(root_ / "phone" / "lukasz.vcf", std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:lukasz\r\n" << n << "\r\n" << fn << "\r\n"
      << "TEL;TYPE=WORK:(212) 555-0123\r\nEND:VCARD\r\n";
  syncPair("phone");
  EXPECT_EQ(round().out, "0 to the folder, 1 to Corvalin (1 added), 0 merged, 0 conflicts\n");
  corvalin::ContactRecord here = contacts().at("lukasz");
  // The accents are folded to plain letters and the name ends after 27 characters: 20 for the
  // surname, 2 for the comma and space, 5 for "Lukas".
  EXPECT_EQ(trimmed(here.name), "Wisniewski-Kowalczyk, Lukas");
  corvalin::setField(here.phone, "2125550124");
  // The whole record goes back, cut name included, with only the phone different. The card must
  // then be rewritten for the phone while its N and FN lines keep their full text.
  storeFirst(here);
  EXPECT_EQ(round().out, "1 to the folder (1 changed), 0 to Corvalin, 0 merged, 0 conflicts\n");
  const std::string card = phoneCard("lukasz");
  EXPECT_NE(card.find(n), std::string::npos) << card;
  EXPECT_NE(card.find(fn), std::string::npos) << card;
  EXPECT_NE(card.find("(212) 555-0124"), std::string::npos) << card;
}

}  // namespace
