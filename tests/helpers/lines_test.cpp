/*
 * Pins down, on small literal inputs, how the console helpers treat text held as rows of strings,
 * as one flat buffer of fixed-width pieces and as lines ending in CR LF. The row helpers take a
 * pointer into the array and a count, so the tests pass element addresses rather than the vector.
 * The last tests read the help table as one run of 57-byte lines.
 */
#include "console/lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace console;
using Rows = std::vector<std::string>;

TEST(Rows, LastNonEmptyLooksBackFromTheGivenElement) {
  Rows rows = {"a", "", "c", "", ""};
  // The pointer marks the last element and the count reaches backwards from it. The answer is a
  // position within that range, counted from 1, and 0 when every row in it is empty.
  EXPECT_EQ(lastNonEmpty(&rows[4], 5), 3);
  EXPECT_EQ(lastNonEmpty(&rows[1], 2), 1);
  EXPECT_EQ(lastNonEmpty(&rows[4], 2), 0);
  EXPECT_EQ(lastNonEmpty(&rows[0], 0), 0);
}

TEST(Rows, DeleteRowSendsTheLineToTheEnd) {
  Rows rows = {"a", "b", "c", "d", "e"};
  // The count is the number of rows after the deleted one: d and e move up and c lands behind
  // them.
  deleteRow(&rows[2], 2);
  EXPECT_EQ(rows, (Rows{"a", "b", "d", "e", "c"}));
  deleteRow(&rows[0], 0);
  EXPECT_EQ(rows, (Rows{"a", "b", "d", "e", "c"}));
}

TEST(Rows, InsertRowHandsBackTheLineItPushesOut) {
  Rows rows = {"a", "b", "c", "d"};
  std::string extra = "X";
  insertRow(&rows[1], extra, 2);
  EXPECT_EQ(rows, (Rows{"a", "X", "b", "c"}));
  EXPECT_EQ(extra, "d");
}

TEST(Buffers, PackRowsCutsAndPadsColumns) {
  Rows rows = {"abcdef", "ab", ""};
  std::string buffer;
  // Columns 2 to 4 of each row are taken: bcd, then b and two blanks, then three blanks.
  packRows(rows.data(), 3, 2, 3, buffer);
  EXPECT_EQ(buffer, "bcdb     ");
}

TEST(Buffers, RecordsAndLinesComeOutAsFixedLengthTexts) {
  std::string records = "AAAABBBBCC";
  std::string text(4, '?');
  // The size of text sets the record length, so record 2 is bytes 5 to 8.
  getBufferRecord(text, 2, records);
  EXPECT_EQ(text, "BBBB");
  getBufferRecord(text, 3, records);
  EXPECT_EQ(text, "CC  ");

  const std::string lines = "one\r\ntwo\r\nthree\r\n";
  std::string line(5, '?');
  getTextLine(line, lines, 2);
  EXPECT_EQ(line, "two\r\n");
  getTextLine(line, lines, 0);
  EXPECT_EQ(line, "two\r\n");
  getTextLine(line, lines, 9);
  EXPECT_EQ(line, "     ");
}

TEST(Buffers, TextLineLengthStopsAtTheCarriageReturnOrTheLimit) {
  const std::string lines = "one\r\ntwo!\r\nthree";
  struct Case {
    int32_t limit;
    int16_t n;
    int16_t length;
  } cases[] = {
      {100, 1, 3}, {100, 2, 4}, {100, 3, 5}, {100, 4, 0}, {100, 0, 0},
      {6, 2, 2},   // the scan ends inside line 2
      {2, 2, 0},   // never reaches line 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(textLineLength(lines, c.limit, c.n), c.length) << c.limit << " " << c.n;
}

TEST(Buffers, JoinAndSplitRoundTrip) {
  Rows rows = {"first", "", "last line"};
  // 5 + 0 + 9 characters plus CR LF for three lines make 20, so five of the 25 filler bytes must
  // survive the join.
  EXPECT_EQ(textByteSize(rows.data(), 3), 14 + 6);
  std::string buffer(25, '#');
  joinLines(rows.data(), buffer, 3);
  EXPECT_EQ(buffer, "first\r\n\r\nlast line\r\n#####");

  Rows back = {std::string(5, ' '), "", std::string(9, ' ')};
  splitLines(back.data(), buffer, 3);
  EXPECT_EQ(back, rows);
}

TEST(EditorHelp, IsTheThirtyFourLineTable) {
  std::string help;
  copyEditorHelp(help);
  // 34 lines of 57 bytes. A shorter table has to stop the test here, because substr throws when
  // its start lies past the end.
  ASSERT_EQ(help.size(), 1938u);
  auto line = [&](int n) { return help.substr((n - 1) * 57, 57); };
  EXPECT_EQ(line(1), "\xc9" + std::string(23, '\xcd') + "\xb5 Help \xc6" + std::string(24, '\xcd') + "\xbb");
  EXPECT_EQ(line(10), "\xc8" + std::string(13, '\xcd') + "\xb5 Press Escape to exit help \xc6" +
                          std::string(13, '\xcd') + "\xbc");
  EXPECT_EQ(line(2), "\xba Home/End        - Move cursor to start/end of line    \xba");
  EXPECT_EQ(line(9), "\xba Escape          - Exit edit window                    \x12");
  EXPECT_EQ(line(11), "\xba" + std::string(55, ' ') + "\xba");
  EXPECT_EQ(line(24), "\xba moved up or down, marking is in \"sentence\" mode.  To  \xba");
  EXPECT_EQ(line(34), "\xba it to the desired new position.                       \x12");
  EXPECT_EQ(line(18), "\xba Ctrl-K R reads a text file into a memo at the cursor. \x12");
  EXPECT_EQ(line(26), "\xba" + std::string(55, ' ') + "\x12");
  for (int n = 2; n <= 34; ++n) {
    if (n == 10) continue;
    EXPECT_EQ(line(n)[0], '\xba') << n;
  }
}

TEST(EditorHelp, WritesOverTheBufferStart) {
  std::string buffer(2000, 'x');
  copyEditorHelp(buffer);
  EXPECT_EQ(buffer.size(), 2000u);
  EXPECT_EQ(buffer.substr(1938), std::string(62, 'x'));
}

}  // namespace
