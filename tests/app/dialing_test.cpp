// The pure parts of dialing: the modem's answers, the dial command's words and output,
// and the E.164 form of a contact's number.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dialcommand.h"
#include "app/dialing.h"
#include "app_fixture.h"
#include "contacts/phonenumber.h"

namespace {

using namespace corvalin;

// Brackets keep the edges visible: the parts "a" and "b c" give [a][b c], an empty part gives []
// and an empty list gives nothing, so a blank line and a missing one look different.
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += "[" + p + "]";
  return out;
}

// Every answer reads the same whole, byte by byte, and after an answer of the other
// form: a read may end anywhere, and a modem may be switched between V0 and V1.
TEST(ModemAnswers, EachResultCodeVerbalAndNumeric) {
  struct Case {
    const char* bytes;
    ModemResult result;
    const char* screen;
    const char* outcome;
    bool ends;
  };
  // Five results end the attempt: no carrier, error, no dial tone, busy and no answer. The others
  // leave it running, OK and CONNECT included. An echo or an unknown answer has screen text but an
  // empty outcome. The digit 5 reads as CONNECT 1200, while 42 is no known code and is shown as it
  // came.
  const Case cases[] = {
      {"\r\nOK\r\n", ModemResult::Ok, "The modem has dialed.", "Dialed", false},
      {"0\r", ModemResult::Ok, "The modem has dialed.", "Dialed", false},
      {"\r\nCONNECT\r\n", ModemResult::Connect, "Connected.", "Connected", false},
      {"1\r", ModemResult::Connect, "Connected.", "Connected", false},
      {"\r\nCONNECT 1200\r\n", ModemResult::Connect, "Connected at 1200.", "Connected 1200", false},
      {"5\r", ModemResult::Connect, "Connected at 1200.", "Connected 1200", false},
      {"\r\nCONNECT 2400/ARQ\r\n", ModemResult::Connect, "Connected at 2400/ARQ.",
       "Connected 2400/ARQ", false},
      {"\r\nRING\r\n", ModemResult::Ring, "The telephone is ringing.", "Ringing", false},
      {"2\r", ModemResult::Ring, "The telephone is ringing.", "Ringing", false},
      {"\r\nNO CARRIER\r\n", ModemResult::NoCarrier, "The call did not get through (no carrier).",
       "No carrier", true},
      {"3\r", ModemResult::NoCarrier, "The call did not get through (no carrier).", "No carrier",
       true},
      {"\r\nERROR\r\n", ModemResult::Error, "The modem did not take the dial command.",
       "Modem error", true},
      {"4\r", ModemResult::Error, "The modem did not take the dial command.", "Modem error", true},
      {"\r\nNO DIALTONE\r\n", ModemResult::NoDialtone,
       "There is no dial tone: is the telephone line plugged in?", "No dial tone", true},
      {"\r\nNO DIAL TONE\r\n", ModemResult::NoDialtone,
       "There is no dial tone: is the telephone line plugged in?", "No dial tone", true},
      {"6\r", ModemResult::NoDialtone, "There is no dial tone: is the telephone line plugged in?",
       "No dial tone", true},
      {"\r\nBUSY\r\n", ModemResult::Busy, "The line is busy.", "Busy", true},
      {"7\r", ModemResult::Busy, "The line is busy.", "Busy", true},
      {"\r\nNO ANSWER\r\n", ModemResult::NoAnswer, "Nobody answers.", "No answer", true},
      {"8\r", ModemResult::NoAnswer, "Nobody answers.", "No answer", true},
      {"ATDT5551234\r", ModemResult::Echo, "The modem is dialing.", "", false},
      {"\r\n+FCERROR\r\n", ModemResult::Other, "The modem answered: +FCERROR", "", false},
      {"42\r", ModemResult::Other, "The modem answered: 42", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const std::string bytes = c.bytes;
    std::vector<std::string> whole = ModemLines{}.take(bytes);
    // Fed one byte at a time, the parser has to keep the unfinished line between calls.
    ModemLines byByte;
    std::vector<std::string> pieces;
    for (char b : bytes)
      for (std::string& line : byByte.take(std::string(1, b))) pieces.push_back(line);
    // This parser has already taken a verbal OK and a numeric 7, whose lines are dropped here;
    // what they leave behind must not change how the next answer reads.
    ModemLines after;
    after.take("\r\nOK\r\n7\r");
    EXPECT_EQ(join(after.take(bytes)), join(whole));
    EXPECT_EQ(join(pieces), join(whole));
    // The CR LF before a verbal answer must not count as a line of its own, and whole[0] below
    // needs the line to be there.
    ASSERT_EQ(whole.size(), 1u);
    const ModemAnswer a = modemAnswer(whole[0]);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.screen, c.screen);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.endsAttempt, c.ends);
  }
}

TEST(ModemAnswers, LinesWaitForTheirEndAndBlankOnesAreDropped) {
  ModemLines lines;
  EXPECT_EQ(join(lines.take("\r\n\r\nBU")), "");
  EXPECT_EQ(join(lines.take("SY")), "");
  // The line end completes BUSY from the BU and SY kept so far; the line of two blanks gives
  // nothing.
  EXPECT_EQ(join(lines.take("\r\n  \r\nOK\r\n")), "[BUSY][OK]");
  EXPECT_EQ(modemAnswer(" busy ").result, ModemResult::Busy);  // any case, blanks around
  EXPECT_EQ(lines.take(std::string(1000, 'x')).size(), 0u);
  EXPECT_LE(lines.partial.size(), 256u);  // noise on the line stays bounded
}

// The ATDT or ATDP in front goes, and so do blanks wherever they stand, while commas and * stay:
// ATDT*70, 555 1234 becomes *70,5551234.
TEST(DialDigits, WhatTheModemWouldDialWithoutItsCommand) {
  EXPECT_EQ(dialDigits("ATDT9,15551234567    "), "9,15551234567");
  EXPECT_EQ(dialDigits("ATDP1234567    "), "1234567");
  EXPECT_EQ(dialDigits("ATDT*70, 555 1234" + std::string(35, ' ')), "*70,5551234");
  EXPECT_EQ(dialDigits(""), "");
}

TEST(DialCommandWords, SplitWithoutAShellAndFillTheNumber) {
  struct Case {
    const char* setting;
    const char* words;  // joined as [word]...; empty: refused
  };
  // A setting without a placeholder gets the E.164 number and the digits as two added arguments,
  // as dial-it shows; with one, nothing is added. A placeholder may fill part of a word, as in
  // tel:{e164}. Two quotes with nothing between them make an empty word, and an unclosed quote or
  // a blank setting is refused.
  const Case cases[] = {
      {"dial-it", "[dial-it][+15551234567][9,15551234567]"},
      {"  xdg-open\ttel:{e164}  ", "[xdg-open][tel:+15551234567]"},
      {"mmcli-dial --number={digits}", "[mmcli-dial][--number=9,15551234567]"},
      {"say 'two words' \"and three here\" {e164}{e164}",
       "[say][two words][and three here][+15551234567+15551234567]"},
      {"a\\ b c\\'d '' {digits}", "[a b][c'd][][9,15551234567]"},
      {"sh -c 'echo; rm -rf /' {e164}", "[sh][-c][echo; rm -rf /][+15551234567]"},
      {"'unclosed {e164}", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::vector<std::string> words;
    std::string why;
    const bool ok = dialCommandWords(c.setting, "+15551234567", "9,15551234567", words, why);
    EXPECT_EQ(ok, *c.words != '\0') << why;
    if (ok) EXPECT_EQ(join(words), c.words);
    else EXPECT_NE(why.find("CORVALIN_DIAL"), std::string::npos) << why;
  }
}

// A number with shell characters in it stays one argument: it is never read by a shell.
TEST(DialCommandWords, TheNumberIsOneArgumentWhateverItHolds) {
  std::vector<std::string> words;
  std::string why;
  // The setting is split before the number is filled in; the other way round, the blank before the
  // 1 would make a third word. The empty E.164 form is accepted here, where the setting asks only
  // for {digits}.
  ASSERT_TRUE(dialCommandWords("call {digits}", "", "*70;$(reboot) 1", words, why));
  EXPECT_EQ(join(words), "[call][*70;$(reboot) 1]");
}

TEST(CommandOutput, RowTwentyFiveShowsTheNewestLineWithText) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    const char* shown;
  };
  // The literal is cut after \x07 because a hex escape runs on as long as hex digits follow, and
  // the f of failed is one. A CR lets new text replace the line, but the old text stays until some
  // comes, so the trailing CR does not blank the row.
  const Case cases[] = {
      {"nothing yet", {}, ""},
      {"the newest of several lines", {"one\ntwo\n"}, "two"},
      {"a line still being printed", {"one\nDialing"}, "Dialing"},
      {"a line cut between reads", {"Ring", "ing\n"}, "Ringing"},
      {"blank lines keep the one before", {"Ringing\n\n   \n"}, "Ringing"},
      {"a progress display rewrites its line with CR", {"[0:00:01] up\r[0:00:02] up\r"},
       "[0:00:02] up"},
      {"colours and controls go", {"\x1b[31mua: \x07" "failed\x1b[;m\n"}, "ua: failed"},
      {"UTF-8 comes in the screen's code page", {"M\xc3\xbcller \xe2\x80\x93 calling\n"},
       "M\x81ller - calling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, since it keeps unfinished text between reads: Ring and ing make
    // Ringing.
    CommandOutput out;
    for (const std::string& r : c.reads) out.take(r);
    EXPECT_EQ(out.shown(), c.shown);
  }
}

TEST(PhoneNumbers, E164OfAStoredContact) {
  struct Case {
    const char* what;
    ContactRecord record;
    const char* e164;
  };
  using apptest::contact;
  // A custom string wins over the stored phone. 9,2125550199 gives +12125550199 from the ten
  // digits after the comma, and a leading 011 is replaced by +. Seven digits lack an area code, so
  // the result is empty even though that record also holds a ten-digit phone.
  const Case cases[] = {
      {"long distance", contact("A", "", "2125550199", 'Y'), "+12125550199"},
      {"local: the stored ten digits all the same", contact("A", "", "5551234567", 'N'),
       "+15551234567"},
      {"blank phone", contact("A", "", "", 'N'), ""},
      {"custom string of a whole number", contact("A", "", "5551234567", 'N', "1-212-555-0199"),
       "+12125550199"},
      {"custom string after an outside-line pause",
       contact("A", "", "5551234567", 'N', "9,2125550199"), "+12125550199"},
      {"custom international dialing", contact("A", "", "", 'Y', "011 44 20 7946 0958"),
       "+442079460958"},
      {"custom seven digits: no E.164", contact("A", "", "5551234567", 'N', "*70,5551234"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(e164Number(c.record), c.e164);
  }
  EXPECT_EQ(e164FromText("+44 20 7946 0958"), "+442079460958");
  EXPECT_EQ(e164FromText("call me"), "");
}

}  // namespace
