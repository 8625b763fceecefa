#include "platform/terminal_keydecode.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"

namespace vpc {
namespace {

constexpr uint8_t kShift = kLeftShift;
constexpr size_t kMaxSequence = 32;  // longer escape sequences are garbage and dropped
constexpr std::string_view kPasteStart = "200", kPasteEnd = "\x1b[201~";

// ---- PC scan codes of the ASCII keys (US layout) ------------------------------------

struct KeyPos { uint8_t scan; bool shifted; };

KeyPos asciiPosition(uint8_t c) {
  static constexpr char kLetters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (c >= 'A' && c <= 'Z') return {asciiPosition(static_cast<uint8_t>(c + 32)).scan, true};
  if (c >= 'a' && c <= 'z')
    for (int i = 0; i < static_cast<int>(sizeof kLetters); ++i)
      if (kLetters[i] == c) return {static_cast<uint8_t>(16 + i), false};
  if (c >= '1' && c <= '9') return {static_cast<uint8_t>(c - '1' + 2), false};
  static constexpr std::string_view kPlain = "0-=[];'`\\,./ ";
  static constexpr std::string_view kShifted = ")_+{}:\"~|<>?";
  static constexpr uint8_t kScans[] = {11, 12, 13, 26, 27, 39, 40, 41, 43, 51, 52, 53, 57};
  if (auto i = kPlain.find(static_cast<char>(c)); i != std::string_view::npos) return {kScans[i], false};
  if (auto i = kShifted.find(static_cast<char>(c)); i != std::string_view::npos) return {kScans[i], true};
  static constexpr std::string_view kShiftedDigits = "!@#$%^&*(";
  if (auto i = kShiftedDigits.find(static_cast<char>(c)); i != std::string_view::npos)
    return {static_cast<uint8_t>(2 + i), true};
  return {0, false};
}

InputEvent key(uint8_t ascii, uint8_t scan, uint8_t shift = 0) {
  InputEvent e;
  e.key = {ascii, scan, shift};
  return e;
}

InputEvent printable(uint8_t c) {
  KeyPos p = asciiPosition(c);
  return key(c, p.scan, p.shifted ? kShift : 0);
}

// A control byte as the PC gives the key that makes it.
InputEvent control(uint8_t c) {
  switch (c) {
    case 8: case 127: return key(8, 14);
    case 9: return key(9, 15);
    case 13: return key(13, 28);
    case 27: return key(27, 1);
    case 0: return key(0, 3, kCtrl);
    case 28: return key(28, 43, kCtrl);
    case 29: return key(29, 27, kCtrl);
    case 30: return key(30, 7, kCtrl | kShift);
    case 31: return key(31, 12, kCtrl | kShift);
    default: return key(c, asciiPosition(static_cast<uint8_t>(c + 96)).scan, kCtrl);
  }
}

// Escape followed by a key: the key with Alt.
bool altKey(uint8_t c, InputEvent& e) {
  if (c == 127 || c == 8) { e = key(0, 14, kAlt); return true; }
  if (c == 13) { e = key(0, 28, kAlt); return true; }
  if (c == 9) { e = key(0, 165, kAlt); return true; }
  if (c >= 1 && c <= 26) {
    e = key(0, asciiPosition(static_cast<uint8_t>(c + 96)).scan, kAlt | kCtrl);
    return true;
  }
  if (c < 32 || c > 126) return false;
  KeyPos p = asciiPosition(c);
  uint8_t scan = p.scan;
  if (scan >= 2 && scan <= 13) scan = static_cast<uint8_t>(scan + 118);  // Alt-1 .. Alt-= are 120-131
  if (c == ' ') { e = key(' ', 57, kAlt); return true; }
  e = key(0, scan, static_cast<uint8_t>(kAlt | (p.shifted ? kShift : 0)));
  return scan != 0;
}

// ---- Extended keys ---------------------------------------------------------------------

struct ExtKey { uint8_t plain, shift, ctrl, alt; };

enum Ext { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, F1 };
constexpr ExtKey kCursorKeys[] = {
    {72, 72, 141, 152}, {80, 80, 145, 160}, {77, 77, 116, 157}, {75, 75, 115, 155},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
};

ExtKey extKey(int k) {
  if (k < F1) return kCursorKeys[k];
  int f = k - F1;  // 0..11
  if (f < 10) {
    auto s = static_cast<uint8_t>(f);
    return {static_cast<uint8_t>(59 + s), static_cast<uint8_t>(84 + s),
            static_cast<uint8_t>(94 + s), static_cast<uint8_t>(104 + s)};
  }
  auto s = static_cast<uint8_t>(f - 10);
  return {static_cast<uint8_t>(133 + s), static_cast<uint8_t>(135 + s),
          static_cast<uint8_t>(137 + s), static_cast<uint8_t>(139 + s)};
}

// xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t modifierFlags(int param) {
  int m = param > 1 ? param - 1 : 0;
  uint8_t f = 0;
  if (m & 1) f |= kShift;
  if (m & (2 | 8)) f |= kAlt;
  if (m & 4) f |= kCtrl;
  return f;
}

InputEvent extended(int k, uint8_t flags) {
  ExtKey e = extKey(k);
  uint8_t scan = (flags & kAlt) ? e.alt : (flags & kCtrl) ? e.ctrl : (flags & kShift) ? e.shift : e.plain;
  return key(0, scan, flags);
}

// Key number of a "CSI n ~" sequence, or -1.
int tildeKey(int n) {
  switch (n) {
    case 1: case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4: case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: case 12: case 13: case 14: case 15: return F1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return F1 + 5 + n - 17;
    case 23: case 24: return F1 + 10 + n - 23;
    default: return -1;
  }
}

// The Linux console and rxvt send Shift-F3 .. Shift-F10 as the keys after F12 (F13-F20).
int shiftedTildeKey(int n) {
  switch (n) {
    case 25: case 26: return F1 + 2 + n - 25;
    case 28: case 29: return F1 + 4 + n - 28;
    case 31: case 32: case 33: case 34: return F1 + 6 + n - 31;
    default: return -1;
  }
}

// Key number of a final letter after CSI or SS3, or -1.
int letterKey(char c) {
  switch (c) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P': case 'Q': case 'R': case 'S': return F1 + (c - 'P');
    default: return -1;
  }
}

// ---- Mouse -----------------------------------------------------------------------------

constexpr int kButtonBits[3] = {1, 4, 2};  // report button 0 left, 1 middle, 2 right

void mouseEvent(KeyDecoder& d, int code, bool release, int col, int row,
                std::vector<InputEvent>& out) {
  if (code & (64 | 128)) return;  // wheel and buttons 8-11: the PC mouse has none
  int b = code & 3;
  if (release) {
    d.mouseButtons = b == 3 ? 0 : d.mouseButtons & ~kButtonBits[b];
  } else if (b == 3) {
    if (code & 32) d.mouseButtons = 0;  // motion with nothing held
  } else {
    d.mouseButtons |= kButtonBits[b];
  }
  InputEvent e;
  e.kind = InputEvent::Kind::Mouse;
  e.x = (col > 1 ? col - 1 : 0) * 8;
  e.y = (row > 1 ? row - 1 : 0) * 8;
  e.buttons = d.mouseButtons;
  out.push_back(e);
}

// ---- Sequence parsing ------------------------------------------------------------------

enum class Parse { Done, NeedMore };

// The numbers of "1;5", missing ones read as `fallback`: the first few and the last, kept
// without an allocation, as every key and mouse report is parsed.
struct Params {
  static constexpr size_t kKept = 3;
  int first[kKept] = {};
  size_t count = 0;
  int last = 0;

  int operator[](size_t i) const { return first[i]; }
  size_t size() const { return count; }
  int back() const { return last; }
  void push(int n) {
    if (count < kKept) first[count] = n;
    ++count;
    last = n;
  }
};

Params params(std::string_view p, int fallback) {
  Params v;
  int cur = -1;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 100000) cur = 100000;
    } else {
      v.push(cur < 0 ? fallback : cur);
      cur = -1;
    }
  }
  v.push(cur < 0 ? fallback : cur);
  return v;
}

void csiKey(std::string_view p, char fin, std::vector<InputEvent>& out) {
  const Params v = params(p, 1);
  int mod = v.size() > 1 ? v[1] : 1;
  if (fin == '~' || fin == '^' || fin == '$' || fin == '@') {
    int k = tildeKey(v[0]);
    uint8_t flags = modifierFlags(mod);
    if (k < 0) {
      k = shiftedTildeKey(v[0]);
      if (k < 0) return;
      flags |= kShift;
    }
    if (fin == '^') flags |= kCtrl;
    if (fin == '$') flags |= kShift;
    if (fin == '@') flags |= kCtrl | kShift;
    out.push_back(extended(k, flags));
  } else if (fin == 'Z') {
    out.push_back(key(0, 15, kShift));
  } else if (fin >= 'a' && fin <= 'd') {  // rxvt: Shift-arrows
    out.push_back(extended(letterKey(static_cast<char>(fin - 32)), kShift));
  } else if (int k = letterKey(fin); k >= 0) {
    out.push_back(extended(k, modifierFlags(mod)));
  }
}

void ss3Key(std::string_view p, char fin, std::vector<InputEvent>& out) {
  uint8_t flags = p.empty() ? 0 : modifierFlags(params(p, 1).back());
  if (fin >= 'a' && fin <= 'd') {  // rxvt: Ctrl-arrows
    out.push_back(extended(letterKey(static_cast<char>(fin - 32)), kCtrl));
  } else if (fin == 'M') {
    out.push_back(key(13, 28));
  } else if (fin >= 'j' && fin <= 'y') {  // keypad in application mode
    static constexpr char kPad[] = "*+,-./0123456789";
    out.push_back(printable(static_cast<uint8_t>(kPad[fin - 'j'])));
  } else if (int k = letterKey(fin); k >= 0) {
    out.push_back(extended(k, flags));
  }
}

// CSI (ESC [ already seen at s[0..1]).
Parse parseCsi(KeyDecoder& d, std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  if (s.size() < 3) return Parse::NeedMore;
  if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return Parse::NeedMore;
    used = 4;
    if (s[3] >= 'A' && s[3] <= 'E') out.push_back(extended(F1 + (s[3] - 'A'), 0));
    return Parse::Done;
  }
  if (s[2] == 'M') {  // X10 mouse: three raw bytes follow
    if (s.size() < 6) return Parse::NeedMore;
    used = 6;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]) - 32; };
    mouseEvent(d, b(3), (b(3) & 3) == 3 && !(b(3) & 32), b(4), b(5), out);
    return Parse::Done;
  }
  // A sequence is judged by its first kMaxSequence bytes only, so how the bytes were
  // split into reads cannot change the keys they give.
  const size_t limit = std::min(s.size(), kMaxSequence);
  size_t i = 2;
  // rxvt ends Shift-modified keys with '$', which is otherwise an intermediate byte.
  while (i < limit && s[i] != '$' && static_cast<unsigned char>(s[i]) >= 0x20 &&
         static_cast<unsigned char>(s[i]) <= 0x3F)
    ++i;
  if (i >= kMaxSequence) return used = kMaxSequence, Parse::Done;
  if (i >= s.size()) return Parse::NeedMore;
  used = i + 1;
  unsigned char fin = static_cast<unsigned char>(s[i]);
  if ((fin < 0x40 || fin > 0x7E) && fin != '$') {  // not a sequence after all: drop what was seen
    used = i;
    return Parse::Done;
  }
  std::string_view p = s.substr(2, i - 2);
  if (!p.empty() && p[0] == '<') {
    if (fin == 'M' || fin == 'm') {
      const Params v = params(p.substr(1), 0);
      if (v.size() >= 3) mouseEvent(d, v[0], fin == 'm', v[1], v[2], out);
    }
    return Parse::Done;
  }
  if (!p.empty() && (p[0] == '?' || p[0] == '>' || p[0] == '=')) return Parse::Done;  // replies
  if (p == kPasteStart && fin == '~') {
    d.pasting = true;
    d.pastedCr = false;
    return Parse::Done;
  }
  csiKey(p, static_cast<char>(fin), out);
  return Parse::Done;
}

// SS3 (ESC O seen), optionally with a modifier digit before the final.
Parse parseSs3(std::string_view s, size_t& used, std::vector<InputEvent>& out) {
  const size_t limit = std::min(s.size(), kMaxSequence);
  size_t i = 2;
  while (i < limit && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= kMaxSequence) return used = kMaxSequence, Parse::Done;
  if (i >= s.size()) return Parse::NeedMore;
  used = i + 1;
  ss3Key(s.substr(2, i - 2), s[i], out);
  return Parse::Done;
}

Parse parseEscape(KeyDecoder& d, std::string_view s, bool expired, size_t& used,
                  std::vector<InputEvent>& out) {
  if (s.size() < 2) {
    if (!expired) return Parse::NeedMore;
    used = 1;
    out.push_back(control(27));
    return Parse::Done;
  }
  unsigned char c = static_cast<unsigned char>(s[1]);
  if (c == '[' || c == 'O') {
    Parse r = c == '[' ? parseCsi(d, s, used, out) : parseSs3(s, used, out);
    if (r == Parse::Done || !expired) return r;
    if (s.size() == 2) {  // Escape then '[' or 'O' typed slowly: Alt with that key
      used = 2;
      InputEvent e;
      if (altKey(c, e)) out.push_back(e);
    } else {
      used = s.size();  // a broken sequence: nothing of it is a key
    }
    return Parse::Done;
  }
  InputEvent e;
  if (c != 27 && altKey(c, e)) {
    used = 2;
    out.push_back(e);
    return Parse::Done;
  }
  used = 1;  // Escape followed by something that is not part of it
  out.push_back(control(27));
  return Parse::Done;
}

// One UTF-8 character: its code page 437 key, or the keys of its likeness (Ł L, € E U R,
// "?" when it has none), as import stores it, so no typed letter goes missing unseen.
Parse parseUtf8(std::string_view s, bool expired, size_t& used, std::vector<InputEvent>& out) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (len == 1 || lead > 0xF4) { used = 1; return Parse::Done; }  // stray byte
  char32_t cp = lead & (0x3F >> (len - 1));
  for (size_t i = 1; i < len; ++i) {
    if (i >= s.size()) {
      if (!expired) return Parse::NeedMore;
      used = s.size();
      return Parse::Done;
    }
    unsigned char b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) { used = i; return Parse::Done; }
    cp = (cp << 6) | (b & 0x3F);
  }
  used = len;
  if (const int code = storableCp437(cp); code >= 0x80) {
    out.push_back(key(static_cast<uint8_t>(code), 0));
    return Parse::Done;
  }
  for (char c : cp437Likeness(cp)) out.push_back(printable(static_cast<uint8_t>(c)));
  return Parse::Done;
}

// Pasted text: characters and line ends as typed, Tab; every other control byte and any
// escape sequence but the paste's end is dropped, so a paste can never act as a key.
Parse parsePasted(KeyDecoder& d, std::string_view s, bool expired, size_t& used,
                  std::vector<InputEvent>& out) {
  const unsigned char c = static_cast<unsigned char>(s[0]);
  const bool afterCr = d.pastedCr;
  d.pastedCr = c == '\r';
  used = 1;
  if (c == 27) {
    if (s.starts_with(kPasteEnd)) {
      used = kPasteEnd.size();
      d.pasting = false;
    } else if (kPasteEnd.starts_with(s)) {
      if (!expired) {
        d.pastedCr = afterCr;
        return Parse::NeedMore;
      }
      used = s.size();  // the end cut short: none of it is text
    }
  } else if (c == '\r' || (c == '\n' && !afterCr)) {
    out.push_back(control(13));
  } else if (c == '\t') {
    out.push_back(control(9));
  } else if (c >= 0x80) {
    const Parse r = parseUtf8(s, expired, used, out);
    if (r == Parse::NeedMore) d.pastedCr = afterCr;
    return r;
  } else if (c >= 32 && c != 127) {
    out.push_back(printable(c));
  }
  return Parse::Done;
}

Parse parseUnit(KeyDecoder& d, std::string_view s, bool expired, size_t& used,
                std::vector<InputEvent>& out) {
  if (d.pasting) return parsePasted(d, s, expired, used, out);
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == 27) return parseEscape(d, s, expired, used, out);
  if (c >= 0x80) return parseUtf8(s, expired, used, out);
  used = 1;
  out.push_back(c < 32 || c == 127 ? control(c) : printable(c));
  return Parse::Done;
}

void drain(KeyDecoder& d, bool expired, std::vector<InputEvent>& out) {
  size_t pos = 0;
  while (pos < d.pending.size()) {
    size_t used = 0;
    std::string_view rest(d.pending.data() + pos, d.pending.size() - pos);
    if (parseUnit(d, rest, expired, used, out) == Parse::NeedMore) break;
    pos += used;
  }
  d.pending.erase(0, pos);
}

}  // namespace

void decodeBytes(KeyDecoder& d, const char* data, size_t n, uint64_t nowMicros,
                 std::vector<InputEvent>& out) {
  decodeTimeout(d, nowMicros, out);
  d.pending.append(data, n);
  d.lastByteMicros = nowMicros;
  drain(d, false, out);
}

void decodeTimeout(KeyDecoder& d, uint64_t nowMicros, std::vector<InputEvent>& out) {
  if (d.pending.empty() || nowMicros - d.lastByteMicros < kEscapeTimeoutMicros) return;
  drain(d, true, out);
}

int64_t decodeDeadline(const KeyDecoder& d, uint64_t nowMicros) {
  if (d.pending.empty()) return -1;
  uint64_t due = d.lastByteMicros + kEscapeTimeoutMicros;
  return due > nowMicros ? static_cast<int64_t>(due - nowMicros) : 0;
}

}  // namespace vpc
