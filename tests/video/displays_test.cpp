// The display kinds' table against the rules as the program's parts name their codes:
// each property read for every code 0-12, so a row typed wrong shows by code.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "console/displays.h"

using namespace console;

namespace {

bool among(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST(DisplayKinds, EachCodeHasTheRulesProperties) {
  for (int code = 0; code <= 12; ++code) {
    const DisplayInfo& d = displayInfo(int16_t(code));
    EXPECT_EQ(int(d.kind), code <= 11 ? code : 0) << "code " << code;
    EXPECT_EQ(d.colourSet, among(code, {3, 5, 6, 7, 8, 9, 11})) << "code " << code;
    EXPECT_EQ(d.egaClass, among(code, {4, 5, 6, 7, 10, 11})) << "code " << code;
    EXPECT_EQ(d.mostRows, among(code, {6, 7, 11}) ? 50 : among(code, {4, 5}) ? 43 : 25)
        << "code " << code;
    EXPECT_EQ(d.pickListCursor, among(code, {3, 4, 5}) ? 7 : 12) << "code " << code;
    EXPECT_EQ(d.editorCursor, among(code, {3, 5, 10}) ? 7 : 12) << "code " << code;
    EXPECT_EQ(d.memoTextAttr, among(code, {3, 5, 7, 9, 10}) ? 0x17 : 0x07) << "code " << code;
    EXPECT_EQ(d.monochromeFieldCursor, among(code, {1, 2})) << "code " << code;
  }
  EXPECT_EQ(&displayInfo(int16_t(-1)), &displayInfo(Display::Undetected));
}

}  // namespace
