// Main-menu items 2 and 4: the form's screen shows with the cursor in the first field, F10
// or a click on its key-bar place goes back, and a missing or damaged form file ends the
// program with its message.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/screens.h"
#include "app_fixture.h"
#include "console/keys.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace {

using namespace apptest;

struct FormScreen {
  const char* form;
  void (*run)();
  const char* title;
  int firstRow, firstCol;
  int f2Col, f10Col;  // a column inside each key's place on row 24
  int idleCol;        // a column of row 24 outside every place
};

const FormScreen kScreens[] = {
    {"corv", corvalin::addUpdateRecords, "Corvalin Add/Update Records", 5, 31, 20, 70, 14},
    {"configur", corvalin::configurationScreen, "Corvalin Configuration", 8, 38, 30, 65, 45},
};

void PrintTo(const FormScreen& s, std::ostream* os) {
  *os << s.form << ".KSL and " << s.form << ".Frm: \"" << s.title << "\"";
}

class FormScreens : public AppTest, public ::testing::WithParamInterface<FormScreen> {
 protected:
  static std::string built(const std::string& name) {
    return fileText(std::string(CORVALIN_BINARY_DIR) + "/" + name);
  }
  // Into the current folder, which is searched before the program's folder.
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string fatalMessage() {
    try {
      GetParam().run();
    } catch (const headless::FatalExit& e) {
      return e.what();
    }
    return "no fatal end";
  }
};

TEST_P(FormScreens, ShowsUntilF10) {
  const FormScreen& s = GetParam();
  headless::call([&] {
    EXPECT_TRUE(rowHas(2, s.title)) << headless::screenDump();
    EXPECT_EQ(headless::attrAt(s.firstRow, s.firstCol), 0x70);
    int row0 = 0, col0 = 0;
    vpc::getCursor(vpc::activePage(), row0, col0);
    EXPECT_EQ(row0 + 1, s.firstRow);
    EXPECT_EQ(col0 + 1, s.firstCol);
    int16_t col = 0, row = 0, buttons = 0;
    console::mouseState(col, row, buttons);
    EXPECT_EQ(row, s.firstRow);
    EXPECT_EQ(col, s.firstCol);
  });
  headless::extended(console::kScanF2);  // stores; the screen stays
  headless::extended(console::kScanF10);
  s.run();
  EXPECT_EQ(headless::stepsLeft(), 0u);
}

TEST_P(FormScreens, AClickOnTheF10PlaceGoesBack) {
  const FormScreen& s = GetParam();
  // A button still held as the screen opens and dragged onto the place does nothing;
  // other places do not leave.
  headless::mousePress(1, 30, 12);
  headless::deliver();
  headless::mouseMove(s.f10Col, 24);
  headless::mouseRelease(1, s.f10Col, 24);
  click(s.f2Col, 24);
  click(s.idleCol, 24);
  bool stillShown = false;
  headless::call([&] { stillShown = rowHas(2, s.title); });
  click(s.f10Col, 24);
  s.run();
  EXPECT_TRUE(stillShown);
}

TEST_P(FormScreens, MonochromeSwitchMapsTheColours) {
  const FormScreen& s = GetParam();
  corvalin::monochromeRequested = true;
  headless::call([&] {
    EXPECT_EQ(headless::attrAt(s.firstRow, s.firstCol), console::mapAttribute(0x70, 3));
  });
  headless::extended(console::kScanF10);
  s.run();
}

TEST_P(FormScreens, MissingOrDamagedFilesEndTheProgram) {
  const std::string form = GetParam().form;
  std::string library = built(form + ".KSL");
  library[9] = 27;  // the signature
  put(form + ".KSL", library);
  EXPECT_EQ(fatalMessage(), form + ".KSL is not a Korba compatible library.");
  std::filesystem::remove(form + ".KSL");

  put(form + ".Frm", std::string(64, '\0'));  // no fields
  EXPECT_EQ(fatalMessage(), "Can't find " + form + ".FRM");
  std::string fields = built(form + ".Frm");
  fields[64 + 2] = 30;  // the first field's row, below the screen
  put(form + ".Frm", fields);
  EXPECT_EQ(fatalMessage(), "Can't find " + form + ".FRM");
}

TEST_P(FormScreens, AScreenOfMoreRowsGivesBack25) {
  const FormScreen& s = GetParam();
  std::string library = built(std::string(s.form) + ".KSL");
  library[7 + 2 * 9 + 1] = 43;  // the entry's rows byte
  put(std::string(s.form) + ".KSL", library);
  headless::call([] { EXPECT_EQ(vpc::textRows(), 43); });
  headless::extended(console::kScanF10);
  s.run();
  EXPECT_EQ(vpc::textRows(), 25);
}

INSTANTIATE_TEST_SUITE_P(Items, FormScreens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.form); });

}  // namespace
