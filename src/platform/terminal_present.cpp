#include "platform/terminal_present.h"

#include "platform/cp437.h"
#include "platform/terminal_terminfo.h"

namespace vpc {
namespace {

constexpr int kCols = 80;

// A rendered style: colour mode uses bits 0-7 like the attribute (ANSI foreground 0-7,
// bright, ANSI background, blink); monochrome sets the flags above.
constexpr int kBold = 1 << 8, kUnderline = 1 << 9, kReverse = 1 << 10, kBlink = 1 << 11,
              kInvisible = 1 << 12;

int monoStyle(uint8_t attr) {
  // How light each PC colour looks, to tell a dark-on-light attribute.
  static constexpr int kLightness[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  const int f = attr & 7, b = (attr >> 4) & 7;
  int s = 0;
  if (attr & 0x08) s |= kBold;
  if (attr & 0x80) s |= kBlink;
  if (f == b && !(attr & 0x08)) return s | kInvisible;
  if (kLightness[b] > kLightness[f]) return s | kReverse;
  if (f == 1 && b == 0) s |= kUnderline;
  return s;
}

int styleOf(const TermCaps& caps, uint8_t attr) {
  if (!caps.colour) return monoStyle(attr);
  return ansiColour(attr & 7) | (attr & 0x08) | (ansiColour((attr >> 4) & 7) << 4) | (attr & 0x80);
}

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void param(std::string& out, int n) {
  if (out.back() != '[') out += ';';
  appendNumber(out, n);
}

void colourSgr(const TermCaps& caps, int prev, int next, std::string& out) {
  const bool bright = next & 0x08, blink = next & 0x80;
  const bool boldBright = !caps.brightColours;
  const bool reset = prev < 0 || ((prev & 0x80) && !blink) || (boldBright && (prev & 0x08) && !bright);
  const int fg = next & 7, bg = (next >> 4) & 7;
  out += "\x1b[";
  if (reset) out += '0';
  if (reset || (prev & 0x0F) != (next & 0x0F))
    param(out, bright && !boldBright ? 90 + fg : 30 + fg);
  if (reset || ((prev >> 4) & 7) != bg) param(out, 40 + bg);
  if (bright && boldBright && (reset || !(prev & 0x08))) param(out, 1);
  if (blink && (reset || !(prev & 0x80))) param(out, 5);
  out += 'm';
}

void monoSgr(int next, std::string& out) {
  out += "\x1b[0";
  if (next & kBold) out += ";1";
  if (next & kUnderline) out += ";4";
  if (next & kReverse) out += ";7";
  if (next & kBlink) out += ";5";
  out += 'm';
}

void setStyle(const TermCaps& caps, int style, Shown& shown, std::string& out) {
  if (style == shown.style) return;
  if (caps.colour)
    colourSgr(caps, shown.style, style, out);
  else
    monoSgr(style, out);
  shown.style = style;
}

void moveTo(const TermCaps& caps, int row0, int col0, Shown& shown, std::string& out) {
  if (shown.row0 == row0 && shown.col0 == col0) return;
  if (caps.cup.empty()) {
    if (shown.row0 == row0 && shown.col0 >= 0 && col0 > shown.col0) {
      out += "\x1b[";
      if (col0 - shown.col0 > 1) appendNumber(out, col0 - shown.col0);
      out += 'C';
    } else {
      out += "\x1b[";
      appendNumber(out, caps.originRow0 + row0 + 1);
      if (caps.originCol0 + col0 > 0) {
        out += ';';
        appendNumber(out, caps.originCol0 + col0 + 1);
      }
      out += 'H';
    }
  } else {
    out += terminfo::format(caps.cup, caps.originRow0 + row0, caps.originCol0 + col0);
  }
  shown.row0 = row0;
  shown.col0 = col0;
}

void putCell(const TermCaps& caps, int row0, int col0, uint16_t cell, Shown& shown, std::string& out) {
  const int style = styleOf(caps, static_cast<uint8_t>(cell >> 8));
  moveTo(caps, row0, col0, shown, out);
  setStyle(caps, style, shown, out);
  appendUtf8(out, (style & kInvisible) ? U' ' : cp437ToUnicode(static_cast<uint8_t>(cell & 0xFF)));
  // After the last column terminals differ (pending wrap); address the next cell afresh.
  if (++shown.col0 >= kCols) shown.row0 = shown.col0 = -1;
}

void renderCursor(const TermCaps& caps, const Frame& frame, Shown& shown, std::string& out) {
  const int state = frame.cursorVisible ? (frame.blockCursor ? 2 : 1) : 0;
  if (frame.cursorVisible) moveTo(caps, frame.cursorRow0, frame.cursorCol0, shown, out);
  if (state == shown.cursorState) return;
  if (state == 0) {
    out += caps.hideCursor;
  } else {
    if (caps.cursorStyle) out += state == 2 ? "\x1b[1 q" : "\x1b[3 q";
    if (shown.cursorState <= 0) out += caps.showCursor;
  }
  shown.cursorState = state;
}

}  // namespace

int ansiColour(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7];
}

void invalidate(Shown& shown) {
  shown.cells.assign(shown.cells.size(), kUnknownCell);
  shown.row0 = shown.col0 = -1;
  shown.style = -1;
  shown.cursorState = -1;
  shown.cleared = false;
}

void renderFrame(const TermCaps& caps, const Frame& frame, Shown& shown, std::string& out) {
  const size_t count = static_cast<size_t>(frame.rows) * kCols;
  if (shown.cells.size() != count) {
    shown.cells.assign(count, kUnknownCell);
    shown.cleared = false;
  }
  if (!shown.cleared) {
    out += "\x1b[0m";
    out += caps.clear;
    shown.style = -1;
    // The clear leaves the cursor at the terminal's top left: the screen's only when the
    // screen starts there.
    const bool home = caps.originRow0 == 0 && caps.originCol0 == 0;
    shown.row0 = shown.col0 = home ? 0 : -1;
    shown.cleared = true;
  }
  for (int r = 0; r < frame.rows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const size_t i = static_cast<size_t>(r) * kCols + c;
      const uint16_t cell = frame.cells[i];
      if (shown.cells[i] == cell) continue;
      shown.cells[i] = cell;
      if (caps.lastCellScrolls && r == frame.rows - 1 && c == kCols - 1) continue;
      putCell(caps, r, c, cell, shown, out);
    }
  }
  renderCursor(caps, frame, shown, out);
}

}  // namespace vpc
