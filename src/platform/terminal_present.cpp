#include "platform/terminal_present.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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

void csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n > 1) appendNumber(out, n);
  out += final;
}

void moveTo(const TermCaps& caps, int row0, int col0, Shown& shown, std::string& out) {
  if (shown.row0 == row0 && shown.col0 == col0) return;
  const bool known = shown.row0 >= 0 && shown.col0 >= 0;
  if (!caps.cup.empty()) {
    out += terminfo::format(caps.cup, caps.originRow0 + row0, caps.originCol0 + col0);
  } else if (known && shown.row0 == row0 && col0 > shown.col0) {
    csi(out, col0 - shown.col0, 'C');
  } else if (known && shown.row0 == row0 && col0 == 0 && caps.originCol0 == 0) {
    out += '\r';
  } else if (known && shown.row0 == row0) {
    csi(out, shown.col0 - col0, 'D');
  } else if (known && shown.col0 == col0) {
    csi(out, std::abs(row0 - shown.row0), row0 > shown.row0 ? 'B' : 'A');
  } else {
    out += "\x1b[";
    appendNumber(out, caps.originRow0 + row0 + 1);
    if (caps.originCol0 + col0 > 0) {
      out += ';';
      appendNumber(out, caps.originCol0 + col0 + 1);
    }
    out += 'H';
  }
  shown.row0 = row0;
  shown.col0 = col0;
}

// A gap of up to this many unchanged cells is written again rather than stepped over:
// "\e[3C" costs as much as three plain characters.
constexpr int kMaxGapFill = 3;

// Writes the unchanged cells between the cursor and col0 on the cursor's row when that is
// cheaper than moving: they are known, plain ASCII and already in the style in effect.
void fillGap(const TermCaps& caps, const Frame& frame, int row0, int col0, Shown& shown, std::string& out) {
  if (shown.row0 != row0 || shown.col0 < 0 || col0 <= shown.col0 || col0 - shown.col0 > kMaxGapFill) return;
  const size_t base = static_cast<size_t>(row0) * kCols;
  for (int c = shown.col0; c < col0; ++c) {
    const uint16_t cell = frame.cells[base + c];
    if (shown.cells[base + c] != cell || styleOf(caps, static_cast<uint8_t>(cell >> 8)) != shown.style ||
        cp437ToUnicode(static_cast<uint8_t>(cell & 0xFF)) >= 0x80 || (shown.style & kInvisible))
      return;
  }
  for (int c = shown.col0; c < col0; ++c) out += static_cast<char>(cp437ToUnicode(static_cast<uint8_t>(frame.cells[base + c] & 0xFF)));
  shown.col0 = col0;
}

// The UTF-8 of every code page 437 character, made once: a cell is one copy.
struct Utf8Char {
  char bytes[3];
  uint8_t size;
};
const Utf8Char* utf8Chars() {
  static const std::array<Utf8Char, 256> table = [] {
    std::array<Utf8Char, 256> t{};
    std::string bytes;
    for (int code = 0; code < 256; ++code) {
      bytes.clear();
      appendUtf8(bytes, cp437ToUnicode(static_cast<uint8_t>(code)));
      std::copy(bytes.begin(), bytes.end(), t[static_cast<size_t>(code)].bytes);
      t[static_cast<size_t>(code)].size = static_cast<uint8_t>(bytes.size());
    }
    return t;
  }();
  return table.data();
}

void putCell(const TermCaps& caps, const Frame& frame, int row0, int col0, uint16_t cell, Shown& shown,
             std::string& out) {
  const int style = styleOf(caps, static_cast<uint8_t>(cell >> 8));
  // Most cells follow the one just written: nothing to move.
  if (shown.row0 != row0 || shown.col0 != col0) {
    fillGap(caps, frame, row0, col0, shown, out);
    moveTo(caps, row0, col0, shown, out);
  }
  setStyle(caps, style, shown, out);
  const Utf8Char& c = utf8Chars()[(style & kInvisible) ? ' ' : (cell & 0xFF)];
  out.append(c.bytes, c.size);
  // After the last column terminals differ (pending wrap); address the next cell afresh.
  if (++shown.col0 >= kCols) shown.row0 = shown.col0 = -1;
}

// ---- Scrolling a band of rows ------------------------------------------------------------

// When the screen's rows moved up or down by a few rows (a text window scrolled by a
// line), the terminal moves them itself inside a scroll region and only what came into
// view is sent.
constexpr int kMaxShift = 3;
constexpr int kMinMovedCells = 60;  // of 80, for a row to count as moved
constexpr int kScrollOverhead = 24; // bytes of region, address, index and region reset

struct Band {
  int top = 0, bottom = -1;  // the scroll region, rows 0-based
  int shift = 0;             // > 0: contents move up by shift rows; < 0: down
  int gain = 0;              // cells saved, less the overhead
};

// Rows are compared a stretch of cells at a time, with no branch inside a stretch, so
// the compiler can compare a stretch at once.
constexpr int kStretch = 16;
static_assert(kCols % kStretch == 0);

int differingInStretch(const uint16_t* frame, const uint32_t* shown) {
  int differ = 0;
  for (int c = 0; c < kStretch; ++c) differ += shown[c] != frame[c];
  return differ;
}

// The same cells when there are at least `least`, else some number below it, found as
// soon as too many differ: most rows tried at a shift have not moved there.
int sameCellsAtLeast(const Frame& frame, const Shown& shown, int row, int shownRow, int least) {
  const uint16_t* f = frame.cells.data() + static_cast<size_t>(row) * kCols;
  const uint32_t* s = shown.cells.data() + static_cast<size_t>(shownRow) * kCols;
  int differ = 0;
  for (int c = 0; c < kCols; c += kStretch)
    if ((differ += differingInStretch(f + c, s + c)) > kCols - least) return 0;
  return kCols - differ;
}

int sameCells(const Frame& frame, const Shown& shown, int row, int shownRow) {
  return sameCellsAtLeast(frame, shown, row, shownRow, 0);
}

bool inRows(uint64_t rows, int r) { return (rows >> r) & 1; }

// The most a band of row `a` alone moved by `shift` could gain is no more than `best`.
bool aloneCannotPay(const int* same, int rows, int a, int shift, int best) {
  const int first = shift > 0 ? a + 1 : a + shift, last = first + std::abs(shift) - 1;
  if (first < 0 || last >= rows) return true;  // the band would leave the screen
  int most = kCols - same[a] - kScrollOverhead - std::abs(shift);
  for (int e = first; e <= last; ++e) most -= same[e];
  return most <= best;
}

// Rows outside `look` are the same on the terminal, so none of them moved.
Band bestBand(const Frame& frame, const Shown& shown, uint64_t look) {
  const int rows = frame.rows;
  int same[kMaxFrameRows];
  int changed[kMaxFrameRows], count = 0;  // the rows that differ, top down
  for (int r = 0; r < rows; ++r) {
    same[r] = inRows(look, r) ? sameCells(frame, shown, r, r) : kCols;
    if (same[r] < kCols) changed[count++] = r;
  }
  Band best;
  // The rows a band brings into view are sent whole, so a band pays only where they too
  // changed: with one changed row or none, no band can.
  if (count < 2) return best;
  for (int shift = -kMaxShift; shift <= kMaxShift; ++shift) {
    if (shift == 0) continue;
    for (int i = 0; i < count;) {
      // A changed row whose next row is the same starts a band of that one row at most,
      // which gains its own cells and loses the rows it would bring into view: where that
      // cannot pay, its cells need not be compared.
      if (const int a = changed[i];
          (i + 1 == count || changed[i + 1] != a + 1) && aloneCannotPay(same, rows, a, shift, best.gain)) {
        ++i;
        continue;
      }
      // A run of changed rows whose contents sit `shift` rows further down (up) on the terminal.
      int gain = 0, r = changed[i];
      const int a = r;
      while (i < count && changed[i] == r && r + shift >= 0 && r + shift < rows) {
        const int moved = sameCellsAtLeast(frame, shown, r, r + shift, std::max(kMinMovedCells, same[r] + 1));
        if (moved < kMinMovedCells || moved <= same[r]) break;
        gain += moved - same[r];
        ++r, ++i;
      }
      if (r == a) {
        ++i;
        continue;
      }
      const int b = r - 1;
      Band band{shift > 0 ? a : a + shift, shift > 0 ? b + shift : b, shift, 0};
      // The rows that come into view are sent whole: what they shared with the old screen is lost.
      const int exposedFirst = shift > 0 ? b + 1 : band.top, exposedLast = exposedFirst + std::abs(shift) - 1;
      for (int e = exposedFirst; e <= exposedLast; ++e) gain -= same[e];
      band.gain = gain - kScrollOverhead - std::abs(shift);
      if (band.gain > best.gain) best = band;
    }
  }
  return best;
}

void setRegion(const TermCaps& caps, int top, int bottom, std::string& out) {
  out += "\x1b[";
  appendNumber(out, caps.originRow0 + top + 1);
  out += ';';
  appendNumber(out, caps.originRow0 + bottom + 1);
  out += 'r';
}

bool isBlank(uint16_t cell) { return (cell & 0xFF) == ' ' || (cell & 0xFF) == 0; }

// The attribute most of the blank cells of rows first..last have in the frame, -1 if none.
int commonBlankAttr(const Frame& frame, int first, int last) {
  int counts[256] = {};
  for (size_t i = static_cast<size_t>(first) * kCols; i < static_cast<size_t>(last + 1) * kCols; ++i)
    if (isBlank(frame.cells[i])) ++counts[frame.cells[i] >> 8];
  const int* most = std::max_element(counts, counts + 256);
  return *most > 0 ? static_cast<int>(most - counts) : -1;
}

void scrollBand(const TermCaps& caps, const Band& band, const Frame& frame, Shown& shown, std::string& out) {
  const int n = std::abs(band.shift);
  const int exposedFirst = band.shift > 0 ? band.bottom + 1 - n : band.top;
  // Where the terminal fills the new rows in the colours in effect, choose those of
  // their blanks, which then need not be sent.
  const int blankAttr = caps.backColourErase && caps.colour ? commonBlankAttr(frame, exposedFirst, exposedFirst + n - 1) : -1;
  if (blankAttr >= 0) setStyle(caps, styleOf(caps, static_cast<uint8_t>(blankAttr)), shown, out);
  setRegion(caps, band.top, band.bottom, out);
  shown.row0 = shown.col0 = -1;  // setting the region homes the cursor
  moveTo(caps, band.shift > 0 ? band.bottom : band.top, 0, shown, out);
  for (int k = 0; k < n; ++k) out += band.shift > 0 ? caps.ind : caps.ri;
  out += "\x1b[r";
  shown.row0 = shown.col0 = -1;
  auto row = [&](int r) { return shown.cells.begin() + static_cast<std::ptrdiff_t>(r) * kCols; };
  if (band.shift > 0) {
    std::copy(row(band.top + n), row(band.bottom + 1), row(band.top));
    std::fill(row(band.bottom + 1 - n), row(band.bottom + 1), kUnknownCell);
  } else {
    std::copy_backward(row(band.top), row(band.bottom + 1 - n), row(band.bottom + 1));
    std::fill(row(band.top), row(band.top + n), kUnknownCell);
  }
  if (blankAttr < 0) return;
  for (size_t i = static_cast<size_t>(exposedFirst) * kCols; i < static_cast<size_t>(exposedFirst + n) * kCols; ++i)
    if (isBlank(frame.cells[i]) && (frame.cells[i] >> 8) == blankAttr) shown.cells[i] = frame.cells[i];
}

void renderCursor(const TermCaps& caps, const Frame& frame, Shown& shown, std::string& out) {
  const int state = frame.cursorVisible ? (frame.blockCursor ? 2 : 1) : 0;
  const bool focus = frame.focusRow0 >= 0 && frame.focusRow0 < frame.rows && frame.focusCol0 >= 0 &&
                     frame.focusCol0 < kCols;
  if (frame.cursorVisible)
    moveTo(caps, frame.cursorRow0, frame.cursorCol0, shown, out);
  else if (focus)
    moveTo(caps, frame.focusRow0, frame.focusCol0, shown, out);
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
  const uint64_t allRows = frame.rows >= kMaxFrameRows ? ~uint64_t{0} : (uint64_t{1} << frame.rows) - 1;
  uint64_t look = shown.cleared ? frame.changedRows & allRows : allRows;
  if (!shown.cleared) {
    out += "\x1b[0m";
    out += caps.clear;
    shown.style = -1;
    // The clear leaves the cursor at the terminal's top left: the screen's only when the
    // screen starts there.
    const bool home = caps.originRow0 == 0 && caps.originCol0 == 0;
    shown.row0 = shown.col0 = home ? 0 : -1;
    shown.cleared = true;
  } else if (caps.scrollRegion && caps.originCol0 == 0) {
    // Whole terminal rows move: only when the screen spans the terminal's width.
    if (const Band band = look ? bestBand(frame, shown, look) : Band{}; band.gain > 0) {
      scrollBand(caps, band, frame, shown, out);
      // Rows the terminal moved or blanked, changed or not, are compared again.
      look |= (allRows >> (frame.rows - 1 - band.bottom)) & ~((uint64_t{1} << band.top) - 1);
    }
  }
  for (int r = 0; r < frame.rows; ++r) {
    if (!inRows(look, r)) continue;
    const size_t base = static_cast<size_t>(r) * kCols;
    for (int from = 0; from < kCols; from += kStretch) {
      // Most of a changed row is as it was: a stretch the same throughout is passed at once.
      if (differingInStretch(frame.cells.data() + base + from, shown.cells.data() + base + from) == 0) continue;
      for (int c = from; c < from + kStretch; ++c) {
        const size_t i = base + static_cast<size_t>(c);
        const uint16_t cell = frame.cells[i];
        if (shown.cells[i] == cell) continue;
        shown.cells[i] = cell;
        if (caps.lastCellScrolls && r == frame.rows - 1 && c == kCols - 1) continue;
        putCell(caps, frame, r, c, cell, shown, out);
      }
    }
  }
  renderCursor(caps, frame, shown, out);
}

}  // namespace vpc
