/*
 * Feeds raw terminal bytes to the key decoder and compares the events it appends with an expected
 * text. A table case runs in one call, then one byte per call, and the keyboard cases run once
 * more joined together through a single decoder. The later tests pass the time in microseconds as
 * plain numbers, so timeouts are exercised without waiting. Partial sequences live in the decoder
 * object between calls, which is why each helper call starts with a fresh one.
 */
#include "platform/terminal_keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vpc::InputEvent;

constexpr uint8_t S = vpc::kLeftShift, C = vpc::kCtrl, A = vpc::kAlt;

// Events are joined by single spaces, a key as K ascii/scan/shift and a mouse event as M
// x,y,buttons; a plain Up key gives "K0/72/0". The expected strings and the search for the last
// event in the garbage test depend on this exact form.
std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    if (!s.empty()) s += ' ';
    if (e.kind == InputEvent::Kind::Key)
      s += "K" + std::to_string(e.key.ascii) + "/" + std::to_string(e.key.scan) + "/" +
           std::to_string(e.key.shift);
    else
      s += "M" + std::to_string(e.x) + "," + std::to_string(e.y) + "," + std::to_string(e.buttons);
  }
  return s;
}

// Must produce the same text as describe() does for one key. Expectations of several keys are
// built by putting " " between calls.
std::string K(int ascii, int scan, int shift = 0) {
  return "K" + std::to_string(ascii) + "/" + std::to_string(scan) + "/" + std::to_string(shift);
}

// No timeout call follows, so bytes that end in an unfinished sequence would simply be missing
// from the result.
std::string decodeWhole(const std::string& bytes) {
  vpc::KeyDecoder d;
  std::vector<InputEvent> out;
  vpc::decodeBytes(d, bytes.data(), bytes.size(), 1000, out);
  return describe(out);
}

// The time stays at 1000 for each byte, so no timeout can expire in between and the decoder has to
// carry a half-read sequence from one call to the next.
std::string decodeByByte(const std::string& bytes) {
  vpc::KeyDecoder d;
  std::vector<InputEvent> out;
  for (char c : bytes) vpc::decodeBytes(d, &c, 1, 1000, out);
  return describe(out);
}

struct Case {
  const char* name;
  std::string bytes;
  std::string expected;
};

// Some literals are split, as in "\x1b" "c", because a hex escape takes in every hex digit after
// it and c is one; "\x1br" needs no split. Mouse positions are pixels of 8 per cell: column 10,
// row 5 gives (10-1)*8 = 72 and (5-1)*8 = 32. X10 reports add 32 to each value, so char(42) is
// column 10 and char(37) is row 5.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"letter", "a", K('a', 30)},
      {"capital takes Shift", "A", K('A', 30, S)},
      {"digit", "7", K('7', 8)},
      {"shifted symbol", "?", K('?', 53, S)},
      {"space", " ", K(' ', 57)},
      {"Enter", "\r", K(13, 28)},
      {"Tab", "\t", K(9, 15)},
      {"Backspace as DEL", "\x7f", K(8, 14)},
      {"Backspace as BS", "\x08", K(8, 14)},
      {"Ctrl-A", "\x01", K(1, 30, C)},
      {"Ctrl-C is a key", "\x03", K(3, 46, C)},
      {"Ctrl-Z is a key", "\x1a", K(26, 44, C)},
      {"F1 xterm", "\x1bOP", K(0, 59)},
      {"F4 xterm", "\x1bOS", K(0, 62)},
      {"F5", "\x1b[15~", K(0, 63)},
      {"F10", "\x1b[21~", K(0, 68)},
      {"F11", "\x1b[23~", K(0, 133)},
      {"F12", "\x1b[24~", K(0, 134)},
      {"F1 Linux console", "\x1b[[A", K(0, 59)},
      {"F5 Linux console", "\x1b[[E", K(0, 63)},
      {"F1 old xterm", "\x1b[11~", K(0, 59)},
      {"Shift-F1", "\x1b[1;2P", K(0, 84, S)},
      {"Ctrl-F2", "\x1b[1;5Q", K(0, 95, C)},
      {"Alt-F10", "\x1b[21;3~", K(0, 113, A)},
      {"Shift-F12", "\x1b[24;2~", K(0, 136, S)},
      {"Shift-F3 Linux console", "\x1b[25~", K(0, 86, S)},
      {"Shift-F5 Linux console", "\x1b[28~", K(0, 88, S)},
      {"Shift-F7 Linux console", "\x1b[31~", K(0, 90, S)},
      {"Shift-F10 Linux console", "\x1b[34~", K(0, 93, S)},
      {"Ctrl-Shift-F4 rxvt", "\x1b[26^", K(0, 97, C | S)},
      {"Up", "\x1b[A", K(0, 72)},
      {"Up application mode", "\x1bOA", K(0, 72)},
      {"Down", "\x1b[B", K(0, 80)},
      {"Right", "\x1b[C", K(0, 77)},
      {"Left", "\x1b[D", K(0, 75)},
      {"Home", "\x1b[H", K(0, 71)},
      {"Home Linux", "\x1b[1~", K(0, 71)},
      {"Home rxvt", "\x1b[7~", K(0, 71)},
      {"End", "\x1b[F", K(0, 79)},
      {"End Linux", "\x1b[4~", K(0, 79)},
      {"PgUp", "\x1b[5~", K(0, 73)},
      {"PgDn", "\x1b[6~", K(0, 81)},
      {"Ins", "\x1b[2~", K(0, 82)},
      {"Del", "\x1b[3~", K(0, 83)},
      {"Shift-Up", "\x1b[1;2A", K(0, 72, S)},
      {"Shift-End", "\x1b[1;2F", K(0, 79, S)},
      {"Shift-Del", "\x1b[3;2~", K(0, 83, S)},
      {"Ctrl-Left", "\x1b[1;5D", K(0, 115, C)},
      {"Ctrl-Right", "\x1b[1;5C", K(0, 116, C)},
      {"Ctrl-Home", "\x1b[1;5H", K(0, 119, C)},
      {"Ctrl-End", "\x1b[1;5F", K(0, 117, C)},
      {"Ctrl-PgUp", "\x1b[5;5~", K(0, 132, C)},
      {"Ctrl-PgDn", "\x1b[6;5~", K(0, 118, C)},
      {"Ctrl-Ins", "\x1b[2;5~", K(0, 146, C)},
      {"Ctrl-Shift-Right keeps both", "\x1b[1;6C", K(0, 116, S | C)},
      {"Ctrl-Left rxvt", "\x1bOd", K(0, 115, C)},
      {"Shift-Up rxvt", "\x1b[a", K(0, 72, S)},
      {"Ctrl-PgUp rxvt", "\x1b[5^", K(0, 132, C)},
      {"Shift-Ins rxvt", "\x1b[2$", K(0, 82, S)},
      {"Shift-Tab", "\x1b[Z", K(0, 15, S)},
      {"Alt-C", "\x1b" "c", K(0, 46, A)},
      {"Alt-R", "\x1br", K(0, 19, A)},
      {"Alt-Shift-R", "\x1bR", K(0, 19, A | S)},
      {"Alt-1", "\x1b" "1", K(0, 120, A)},
      {"Alt-Backspace", "\x1b\x7f", K(0, 14, A)},
      {"Escape then Up", "\x1b\x1b[A", K(27, 1) + " " + K(0, 72)},
      {"UTF-8 e acute", "\xc3\xa9", K(130, 0)},
      {"UTF-8 shade", "\xe2\x96\x91", K(176, 0)},
      {"UTF-8 not in the code page: its likeness, as import stores it", "\xc5\x81" "x",
       K('L', 38, S) + " " + K('x', 45)},
      {"UTF-8 likeness of several letters", "\xe2\x82\xac", K('E', 18, S) + " " + K('U', 22, S) + " " + K('R', 19, S)},
      {"UTF-8 with no likeness", "\xf0\x9f\x98\x80", K('?', 53, S)},
      {"UTF-8 combining accent: the letter alone", "e\xcc\x81", K('e', 18)},
      {"UTF-8 no-break space is a blank", "\xc2\xa0", K(' ', 57)},
      {"UTF-8 glyph of a control code is no control key", "\xe2\x98\xba", K('?', 53, S)},
      {"stray byte dropped", "\xff" "b", K('b', 48)},
      {"unknown sequence dropped", "\x1b[99~" "q", K('q', 16)},
      {"terminal reply dropped", "\x1b[?1;2c" "w", K('w', 17)},
      {"keys around a sequence", "ab\x1b[Ac", K('a', 30) + " " + K('b', 48) + " " + K(0, 72) + " " + K('c', 46)},
      {"SGR left press", "\x1b[<0;10;5M", "M72,32,1"},
      {"SGR left release", "\x1b[<0;10;5M\x1b[<0;10;5m", "M72,32,1 M72,32,0"},
      {"SGR drag", "\x1b[<0;1;1M\x1b[<32;3;2M", "M0,0,1 M16,8,1"},
      {"SGR motion, nothing held", "\x1b[<35;80;25M", "M632,192,0"},
      {"SGR right and middle", "\x1b[<2;1;1M\x1b[<1;1;1M", "M0,0,2 M0,0,6"},
      {"SGR wheel ignored", "\x1b[<64;1;1M" "z", K('z', 44)},
      {"SGR extra buttons ignored", "\x1b[<128;1;1M\x1b[<129;1;1m" "z", K('z', 44)},
      {"paste: keys inside are text", "\x1b[200~aB\x1b[21~\x1b[201~c",
       K('a', 30) + " " + K('B', 48, S) + " " + K('[', 26) + " " + K('2', 3) + " " + K('1', 2) +
           " " + K('~', 41, S) + " " + K('c', 46)},
      {"paste: line ends as Enter, Tab kept, controls dropped", "\x1b[200~a\r\nb\nc\td\x01\x1b\x1b[201~",
       K('a', 30) + " " + K(13, 28) + " " + K('b', 48) + " " + K(13, 28) + " " + K('c', 46) + " " +
           K(9, 15) + " " + K('d', 32)},
      {"paste: UTF-8", "\x1b[200~\xc3\xa9\xc5\xbc\x1b[201~\x1b[A",
       K(130, 0) + " " + K('z', 44) + " " + K(0, 72)},
      {"X10 press and release", std::string("\x1b[M") + char(32) + char(42) + char(37) +
                                    "\x1b[M" + char(35) + char(42) + char(37),
       "M72,32,1 M72,32,0"},
  };
  return c;
}

TEST(KeyDecoder, TableWholeAndByteByByte) {
  for (const Case& c : cases()) {
    EXPECT_EQ(decodeWhole(c.bytes), c.expected) << c.name;
    EXPECT_EQ(decodeByByte(c.bytes), c.expected) << c.name << " (byte by byte)";
  }
}

// A sequence that swallowed a byte too many, or left the decoder in paste mode, would spoil the
// case after it, which the separate runs with fresh decoders cannot show.
TEST(KeyDecoder, AllSequencesBackToBack) {
  std::string bytes, expected;
  for (const Case& c : cases()) {
    // rfind with position 0 tests for a prefix, so the names in the table matter here. Held
    // buttons add up within one decoder, as "M0,0,2 M0,0,6" shows, and a press left down by one
    // mouse case could change what the next one reports.
    if (std::string(c.name).rfind("SGR", 0) == 0 || std::string(c.name).rfind("X10", 0) == 0) continue;
    bytes += c.bytes;
    if (!c.expected.empty()) expected += (expected.empty() ? "" : " ") + c.expected;
  }
  EXPECT_EQ(decodeWhole(bytes), expected);
  EXPECT_EQ(decodeByByte(bytes), expected);
}

struct Timed {
  std::string bytes;
  uint64_t at;
};

// Plays chunks that arrive at given times, then asks once, at checkAt, whether something left over
// has timed out.
std::string decodeTimed(const std::vector<Timed>& steps, uint64_t checkAt) {
  vpc::KeyDecoder d;
  std::vector<InputEvent> out;
  // The timeout is not checked between steps, so when a chunk comes late decodeBytes itself must
  // settle the overdue bytes before it reads the new ones.
  for (const Timed& s : steps) vpc::decodeBytes(d, s.bytes.data(), s.bytes.size(), s.at, out);
  vpc::decodeTimeout(d, checkAt, out);
  return describe(out);
}

TEST(KeyDecoder, LoneEscapeOnlyAfterItsTimeout) {
  // The limit itself counts as expired: at exactly t plus the timeout the Escape key is already
  // delivered.
  const uint64_t t = 1000000, late = t + vpc::kEscapeTimeoutMicros;
  EXPECT_EQ(decodeTimed({{"\x1b", t}}, t + 1000), "");
  EXPECT_EQ(decodeTimed({{"\x1b", t}}, late), K(27, 1));
  // Escape typed, then a letter well after the timeout: two keys, not Alt.
  EXPECT_EQ(decodeTimed({{"\x1b", t}, {"x", late + 5000}}, late + 5000), K(27, 1) + " " + K('x', 45));
  // Escape and letter close together: Alt with the letter.
  EXPECT_EQ(decodeTimed({{"\x1b", t}, {"x", t + 5000}}, late + 5000), K(0, 45, A));
  // A sequence that arrives slowly but within the timeout per byte still decodes.
  EXPECT_EQ(decodeTimed({{"\x1b", t}, {"[", t + 20000}, {"A", t + 40000}}, t + 40000), K(0, 72));
}

// A prefix that is also something a user can type becomes that Alt key when no more bytes come; a
// longer one, already holding parameters, gives no event. In both the cut sequence and the cut
// UTF-8 case the next letter must decode as if nothing had come before it.
TEST(KeyDecoder, TimedOutPrefixesResolve) {
  const uint64_t t = 1000000, late = t + vpc::kEscapeTimeoutMicros;
  EXPECT_EQ(decodeTimed({{"\x1b[", t}}, late), K(0, 26, A)) << "Alt-[";
  EXPECT_EQ(decodeTimed({{"\x1bO", t}}, late), K(0, 24, A | S)) << "Alt-O";
  EXPECT_EQ(decodeTimed({{"\x1b[1;", t}}, late), "") << "broken sequence is no key";
  EXPECT_EQ(decodeTimed({{"\x1b[1;", t}, {"k", late + 1}}, late + 1), K('k', 37));
  EXPECT_EQ(decodeTimed({{"\xc3", t}, {"m", late + 1}}, late + 1), K('m', 50)) << "cut UTF-8";
}

// The deadline is the time left, not a point in time: -1 with nothing pending, the full timeout at
// the moment Escape arrives, and 0 rather than a negative number once it has passed.
TEST(KeyDecoder, DeadlineTracksThePendingEscape) {
  vpc::KeyDecoder d;
  std::vector<InputEvent> out;
  EXPECT_EQ(vpc::decodeDeadline(d, 0), -1);
  vpc::decodeBytes(d, "\x1b", 1, 500, out);
  EXPECT_EQ(vpc::decodeDeadline(d, 500), static_cast<int64_t>(vpc::kEscapeTimeoutMicros));
  EXPECT_EQ(vpc::decodeDeadline(d, 500 + vpc::kEscapeTimeoutMicros + 9), 0);
}

TEST(KeyDecoder, GarbageNeverGrowsWithoutBound) {
  vpc::KeyDecoder d;
  std::vector<InputEvent> out;
  // Digits are valid parameters and no final byte ever comes, so a decoder without a limit would
  // hold all 202 bytes.
  std::string junk = "\x1b[" + std::string(200, '1');
  vpc::decodeBytes(d, junk.data(), junk.size(), 0, out);
  EXPECT_LT(d.pending.size(), 64u);
  vpc::decodeBytes(d, "\x1b[A", 3, 1, out);
  // Only the last event is compared, since the junk may produce keys of its own. With a single
  // event rfind returns npos, npos + 1 wraps to 0, and the whole text is taken.
  EXPECT_EQ(describe(out).substr(describe(out).rfind(' ') + 1), K(0, 72));
}

}  // namespace
