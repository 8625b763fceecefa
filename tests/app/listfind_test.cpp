// Finding by typing in the selection and deletion windows, on a list of a few hundred.
#include "app/listfind.h"

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"

namespace {

using namespace apptest;

// The name on the highlighted row of the list window, without its padding.
std::string highlighted() {
  for (int row = 7; row <= 19; ++row)
    if (headless::attrAt(row, 7) == 112) {
      std::string name = headless::textAt(row, 7, 27);
      return name.erase(name.find_last_not_of(' ') + 1);
    }
  return "(none)";
}

class ListFind : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const char* surnames[] = {"Abbott", "Baker", "Carter", "Davis", "Evans", "Fisher",
                              "Garcia", "Harris", "Jones", "Kelly", "Lopez", "Miller",
                              "Nelson", "Owens", "Parker", "Smith", "Turner", "Walker"};
    std::vector<corvalin::ContactRecord> records;
    for (int given = 0; given < 17; ++given)
      for (const char* surname : surnames)
        records.push_back(contact(std::string(surname) + ", " + char('A' + given) + "l"));
    for (const char* name : {"Mac", "Mac Neil, Al", "MacAdam, Bo", "zeta, lower", "Smithers, Z"})
      records.push_back(contact(name));
    writeDirectory(records);  // 311 contacts
  }
  // Checks the highlighted name at this point of the script.
  void expectHighlight(const std::string& name) {
    headless::call([name] { EXPECT_EQ(highlighted(), name); });
  }
};

TEST_F(ListFind, TypedLettersJumpShownOnRow25AndForgottenAfterASecond) {
  auto row25 = std::make_shared<std::string>();
  headless::call([row25] { *row25 = headless::rowBytes(25); });
  headless::keys("smi");
  expectHighlight("Smith, Al");
  headless::call([] { EXPECT_TRUE(rowHas(25, " smi ")); });
  headless::keys("thers");
  expectHighlight("Smithers, Z");
  for (int k = 0; k < 5; ++k) headless::key(console::kKeyBackspace);
  expectHighlight("Smith, Al");
  headless::keys("xyz");  // no name begins so: the highlight stays
  expectHighlight("Smith, Al");
  headless::call([] { EXPECT_TRUE(rowHas(25, " smixyz ")); });
  headless::ticks(19);
  headless::call([row25] { EXPECT_EQ(headless::rowBytes(25), *row25); });
  headless::keys("ZE");  // a fresh start, letter case ignored: small letters sort last
  expectHighlight("zeta, lower");
  headless::ticks(19);
  headless::keys("mac n");  // a blank goes on with the name in this window
  headless::call([] { EXPECT_TRUE(rowHas(25, " mac n ")) << headless::rowText(25); });
  expectHighlight("Mac Neil, Al");
  headless::ticks(19);
  headless::keys("mac");
  expectHighlight("Mac");
  headless::key(console::kKeyEnter);  // Enter still chooses
  headless::extended(console::kScanF10);
  setModemPort('1');
  corvalin::viewRecords();
  EXPECT_EQ(headless::textAt(5, 31, 4), "Mac ");
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_F(ListFind, HomeEndPgUpPgDnGoToTheEndsAndByAPage) {
  headless::extended(console::kScanPgDn);
  expectHighlight("Abbott, Nl");  // entry 14: the second page
  headless::extended(console::kScanDown);
  headless::extended(console::kScanPgUp);
  expectHighlight("Abbott, Bl");  // entry 2
  headless::extended(console::kScanEnd);
  expectHighlight("zeta, lower");
  headless::extended(console::kScanPgDn);  // at the end it stays
  expectHighlight("zeta, lower");
  headless::extended(console::kScanHome);
  expectHighlight("Abbott, Al");
  headless::extended(console::kScanF10);
  corvalin::viewRecords();
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_F(ListFind, TheDeletionWindowFindsAndItsSpaceBarStillMarks) {
  headless::keys("walker, c");  // the blank marks Walker, Al; the typing after starts afresh
  headless::call([] {
    EXPECT_EQ(highlighted(), "Carter, Al");
  });
  headless::extended(console::kScanHome);
  headless::key(console::kKeyEnter);
  corvalin::deleteRecords();
  const std::vector<std::string> names = directoryNames();
  EXPECT_EQ(names.size(), 310u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Walker, Al"), 0);
}

}  // namespace
