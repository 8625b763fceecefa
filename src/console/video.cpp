// Display detection, text writes, frames, block copies and scrolls on the virtual PC's
// video memory. The virtual PC's memory shows no snow, so even with a retrace port
// recorded every access is a plain one.
#include "console/video.h"

#include <algorithm>

#include "console/displays.h"
#include "console/mouse.h"
#include "console/video_cells.h"
#include "platform/vpc.h"

namespace console {

namespace {

// Filled in by the first probe and shared by the whole file. A displayType or videoSegment of 0
// means that the display has not been probed yet.
VideoState state;
// Dropping the cached probe results makes the next detectDisplay call probe again instead of
// reporting the display found before the reset.
const vpc::ResetHook resetState([] { state = VideoState{}; });

// Low byte of the CRT controller's port, which the BIOS keeps at 40:63: 3B4h on monochrome, 3D4h
// on colour.
constexpr uint8_t kMonoController = 0xB4;

// Step 1 of the probe: a Hercules card toggles the vertical-sync bit of 3BAh.
bool herculesSyncToggles() {
  const uint8_t first = vpc::readStatusPort(0x3BA) & 0x80;
  for (int i = 0; i < 32768; ++i)
    if ((vpc::readStatusPort(0x3BA) & 0x80) != first) return true;
  return false;
}

// Goes from the most specific answer to the least: Hercules, VGA, EGA, then MDA, CGA and MCGA by
// elimination. The order matters, since a later test assumes that the earlier ones failed.
// videoSegment is set before the first return, because cells::page takes 0 there as a sign that no
// probe has run.
Display probeDisplay() {
  const bool mono = vpc::biosByte(0x63) == kMonoController;
  state.videoSegment = mono ? 0xB000 : 0xB800;
  if (mono && herculesSyncToggles()) return Display::Hercules;

  const vpc::DisplayCombination dc = vpc::readDisplayCombination();
  // The BIOS returns 1Ah in AL when it supports this call; other combination codes than 7 and 8
  // fall through to the EGA test.
  if (dc.al == 0x1A) {
    if (dc.bl == 7) return mono ? Display::VgaMono : Display::VgaMonoDisplay;
    if (dc.bl == 8) return mono ? Display::VgaMono : Display::VgaColour;
  }
  const vpc::EgaInformation ega = vpc::readEgaInformation();
  // BL still at 10h means that no EGA BIOS answered. When both tested bits of CL are set and BH is
  // not 0, no EGA type is chosen and the probe goes on below.
  if (ega.bl != 0x10) {
    if ((ega.cl & 6) != 6) return ega.bh == 0 ? Display::EgaColour : Display::EgaMono;
    if (ega.bh == 0) return Display::EgaColourSwitches;
  }
  if (mono) return Display::Mda;
  const vpc::DisplayCombination again = vpc::readDisplayCombination();
  if (again.al == 0) {
    state.retracePort = 0x3DA;
    return Display::Cga;
  }
  state.retracePort = 0;
  return again.bl == 0x0B ? Display::McgaMono : Display::McgaColour;
}

// The marker for "the active page" differs by caller: the text writers pass -1, the scrolls 255.
// Any other page number is returned unchanged.
int resolvePage(int16_t page, int16_t activeMarker) {
  return page == activeMarker ? vpc::activePage() : page;
}

// Turns the page's own cursor position, 0-based, into a cell index: row 2, column 5 on an
// 80-column screen gives 165.
int cursorIndex(int page) {
  int row0 = 0, col0 = 0;
  vpc::getCursor(page, row0, col0);
  return row0 * vpc::kCols + col0;
}

// Cells are filled in index order with no stop at the right edge, so text that is too long runs on
// at the start of the next row. The cursor is not moved, and control codes are stored as
// characters, not obeyed.
void writeText(uint8_t* mem, int at, const std::string& text, int16_t attr) {
  for (size_t k = 0; k < text.size(); ++k)
    cells::put(mem, at + int(k), uint8_t(text[k]), uint8_t(attr));
}

// One line of the text-row writers: characters from 1-based start, width cells, padded.
void writeRow(uint8_t* mem, int at, const char* line, size_t length, int16_t start,
              int16_t width, int16_t attr) {
  // A start of 0 or less counts as 1. For "ABCDE" with start 4 and width 4 the cells get D, E and
  // two spaces, so old text under a short line is overwritten.
  size_t from = start > 0 ? size_t(start - 1) : 0;
  for (int k = 0; k < width; ++k, ++from) {
    const uint8_t ch = from < length ? uint8_t(line[from]) : ' ';
    cells::put(mem, at + k, ch, uint8_t(attr));
  }
}

// first points to count consecutive strings. Each goes one screen row below the last, all
// beginning in the cursor's column; the cursor itself stays where it was.
void textRows(int page, const std::string* first, int16_t count, int16_t start,
              int16_t width, int16_t attr) {
  uint8_t* mem = cells::page(page);
  const int at = cursorIndex(page);
  for (int i = 0; i < count; ++i)
    writeRow(mem, at + i * vpc::kCols, first[i].data(), first[i].size(), start, width, attr);
}

// stride is the distance in cells between rows in the buffer, which must be at least the
// rectangle's width or rows would overlap. A rectangle with bottom above top, or right before
// left, copies nothing.
void copyOut(int page, int16_t top, int16_t left, int16_t bottom, int16_t right,
             uint16_t* buffer, int stride) {
  const uint8_t* mem = cells::page(page);
  for (int r = top; r <= bottom; ++r, buffer += stride)
    for (int c = left; c <= right; ++c) buffer[c - left] = cells::get(mem, cells::index(r, c));
}

void copyIn(int page, int16_t top, int16_t left, int16_t bottom, int16_t right,
            const uint16_t* buffer, int stride) {
  uint8_t* mem = cells::page(page);
  for (int r = top; r <= bottom; ++r, buffer += stride)
    for (int c = left; c <= right; ++c) cells::putWord(mem, cells::index(r, c), buffer[c - left]);
}

// Passes kKeepAttr rather than a colour, so the cell's character goes and its attribute stays.
void blankChar(uint8_t* mem, int row, int col) {
  cells::put(mem, cells::index(row, col), ' ', cells::kKeepAttr);
}

void moveCell(uint8_t* mem, int toRow, int toCol, int fromRow, int fromCol) {
  cells::putWord(mem, cells::index(toRow, toCol), cells::get(mem, cells::index(fromRow, fromCol)));
}

}  // namespace

// Every page access in this file comes through here, so the display is probed before the first
// write even if the program never asked for it. Any negative page means the active one.
uint8_t* cells::page(int page) {
  if (state.videoSegment == 0) detectDisplay();
  return vpc::pageMemory(page < 0 ? vpc::activePage() : page);
}

const VideoState& videoState() { return state; }


int16_t detectDisplay() {
  if (state.displayType == 0) state.displayType = int16_t(probeDisplay());
  return state.displayType;
}

// detectDisplay runs first because the row count depends on the type. The BIOS byte at 84h holds
// the rows less one, so 42 gives 43; it is consulted only for an EGA-class display on a colour
// controller, and otherwise 25 is reported.
void getVideoState(int16_t& mode, int16_t& page, int16_t& pageSize, int16_t& rows,
                   int16_t& cols) {
  const int16_t type = detectDisplay();
  mode = int16_t(vpc::videoMode());
  page = int16_t(vpc::activePage());
  pageSize = int16_t(vpc::pageSizeBytes());
  const bool mono = vpc::biosByte(0x63) == kMonoController;
  rows = (mono || !displayInfo(type).egaClass) ? 25 : int16_t(vpc::biosByte(0x84) + 1);
  cols = vpc::kCols;
}

void printAt(const std::string& text, int16_t row, int16_t col, int16_t attr) {
  writeText(cells::page(0), cells::index(row, col), text, attr);
}

// Hides the mouse pointer around the write, which printAtCursorOnPage leaves to its callers.
void printAtCursor(const std::string& text, int16_t attr) {
  mouseHide();
  printAtCursorOnPage(text, attr, -1);
  mouseShow();
}

void printAtCursorOnPage(const std::string& text, int16_t attr, int16_t page) {
  const int p = resolvePage(page, -1);
  writeText(cells::page(p), cursorIndex(p), text, attr);
}

void clearToLineEnd(int16_t attr) {
  const int p = vpc::activePage();
  uint8_t* mem = cells::page(p);
  const int at = cursorIndex(p);
  // Integer division finds the start of the next row: from index 165 with 80 columns the end is
  // 240, so 75 cells are cleared.
  const int end = (at / vpc::kCols + 1) * vpc::kCols;
  for (int i = at; i < end; ++i) cells::put(mem, i, ' ', uint8_t(attr));
}

void paintAttribute(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr) {
  // Returning before mouseHide keeps the hide and show calls paired.
  if (uint8_t(attr) == cells::kKeepAttr) return;  // 255 is never stored
  mouseHide();
  uint8_t* mem = cells::page(-1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const int i = cells::index(r, c);
      // This writes the attribute byte directly, the odd one of each pair, leaving the character
      // alone; hence its own range check for rectangles that reach off the page.
      if (i >= 0 && i < cells::kPageCells) mem[2 * i + 1] = uint8_t(attr);
    }
  mouseShow();
}

void drawBox(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
             int16_t attr) {
  struct Frame { uint8_t h, v, tl, tr, bl, br; };
  static constexpr Frame kStyles[4] = {{0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
                                       {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
                                       {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
                                       {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD}};
  const uint8_t own = uint8_t(style);
  // A style outside 1 to 4 is itself the character for all edges and corners: 219 draws the whole
  // frame with character 219.
  const Frame f = (style >= 1 && style <= 4) ? kStyles[style - 1]
                                             : Frame{own, own, own, own, own, own};
  uint8_t* mem = cells::page(0);
  const uint8_t a = uint8_t(attr);
  cells::put(mem, cells::index(top, left), f.tl, a);
  // The edge loops leave out the corners, and the inside of the box is not touched. If top equals
  // bottom, the bottom edge is drawn last and replaces the top one.
  for (int c = left + 1; c < right; ++c) cells::put(mem, cells::index(top, c), f.h, a);
  cells::put(mem, cells::index(top, right), f.tr, a);
  for (int r = top + 1; r < bottom; ++r) {
    cells::put(mem, cells::index(r, left), f.v, a);
    cells::put(mem, cells::index(r, right), f.v, a);
  }
  cells::put(mem, cells::index(bottom, left), f.bl, a);
  for (int c = left + 1; c < right; ++c) cells::put(mem, cells::index(bottom, c), f.h, a);
  cells::put(mem, cells::index(bottom, right), f.br, a);
}

void showTextRows(const std::string* first, int16_t count, int16_t start, int16_t width,
                  int16_t attr) {
  textRows(0, first, count, start, width, attr);
}

void showTextRowsOnPage(const std::string* first, int16_t count, int16_t start,
                        int16_t width, int16_t attr, int16_t page) {
  textRows(resolvePage(page, -1), first, count, start, width, attr);
}

void showBufferRows(const char* buffer, int16_t stride, int16_t count, int16_t start,
                    int16_t width, int16_t attr) {
  uint8_t* mem = cells::page(0);
  const int at = cursorIndex(0);
  // Records lie stride bytes apart and need no terminator. The stride is also the line's length,
  // so with stride 10, start 8 and width 5 a row shows three characters and two spaces, never the
  // next record's bytes.
  for (int i = 0; i < count; ++i)
    writeRow(mem, at + i * vpc::kCols, buffer + i * stride, size_t(std::max<int16_t>(stride, 0)),
             start, width, attr);
}

// Positions are 1-based here and 0-based in the virtual PC; setFocus takes the 1 off again.
Focus focus() {
  int row0, col0;
  vpc::getFocus(row0, col0);
  return {int16_t(row0 + 1), int16_t(col0 + 1)};
}

void setFocus(Focus place) { vpc::setFocus(place.row - 1, place.col - 1); }

// The caller's buffer must hold cellCount cells for the same rectangle. Hiding the pointer first
// keeps it out of the saved cells, from where restoreBlock would bring it back as a stray mark.
void saveBlock(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t* buffer) {
  mouseHide();
  copyOut(-1, top, left, bottom, right, buffer, right - left + 1);
  mouseShow();
}

void restoreBlock(int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const uint16_t* buffer) {
  mouseHide();
  copyIn(-1, top, left, bottom, right, buffer, right - left + 1);
  mouseShow();
}

void saveBlockPage0(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint16_t* buffer) {
  copyOut(0, top, left, bottom, right, buffer, right - left + 1);
}

void restoreBlockPage0(int16_t top, int16_t left, int16_t bottom, int16_t right,
                       const uint16_t* buffer) {
  copyIn(0, top, left, bottom, right, buffer, right - left + 1);
}

void restoreBlockStrided(int16_t top, int16_t left, int16_t bottom, int16_t right,
                         int16_t rowWidth, const uint16_t* source) {
  mouseHide();
  // rowWidth is the source's full row length, so a part of a wider picture can be shown: with 80
  // and a 20-column rectangle, 60 cells are skipped after each row.
  copyIn(-1, top, left, bottom, right, source, rowWidth);
  mouseShow();
}

// When n reaches the window's size nothing is left to move: the whole window is blanked.
void scrollWindowUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                    int16_t page) {
  if (n <= 0) return;
  uint8_t* mem = cells::page(resolvePage(page, 255));
  const int keep = std::max(0, bottom - top + 1 - n);
  // Rows are moved from the top down, so each is read before it is overwritten. For rows 5 to 14
  // and n 3, keep is 7: rows 8 to 14 move to 5 to 11, and 12 to 14 are blanked.
  for (int r = top; r < top + keep; ++r)
    for (int c = left; c <= right; ++c) moveCell(mem, r, c, r + n, c);
  for (int r = top + keep; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) blankChar(mem, r, c);
}

void scrollWindowDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                      int16_t page) {
  if (n <= 0) return;
  uint8_t* mem = cells::page(resolvePage(page, 255));
  const int keep = std::max(0, bottom - top + 1 - n);
  // Moving down must start at the bottom, or the first rows copied would overwrite rows still to
  // be read.
  for (int r = bottom; r > bottom - keep; --r)
    for (int c = left; c <= right; ++c) moveCell(mem, r, c, r - n, c);
  for (int r = top; r <= bottom - keep; ++r)
    for (int c = left; c <= right; ++c) blankChar(mem, r, c);
}

void scrollWindowLeft(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                      int16_t page) {
  if (n <= 0) return;
  uint8_t* mem = cells::page(resolvePage(page, 255));
  const int keep = std::max(0, right - left + 1 - n);
  for (int r = top; r <= bottom; ++r) {
    // Left to right within each row, for the same reason; moved cells take their attributes along,
    // while blanked ones keep those already there.
    for (int c = left; c < left + keep; ++c) moveCell(mem, r, c, r, c + n);
    for (int c = left + keep; c <= right; ++c) blankChar(mem, r, c);
  }
}

void scrollWindowRight(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                       int16_t page) {
  if (n <= 0) return;
  uint8_t* mem = cells::page(resolvePage(page, 255));
  const int keep = std::max(0, right - left + 1 - n);
  for (int r = top; r <= bottom; ++r) {
    // Right to left here. For columns 1 to 10 and n 4, keep is 6: columns 6 to 1 move to 10 to 5,
    // and 1 to 4 are blanked.
    for (int c = right; c > right - keep; --c) moveCell(mem, r, c, r, c - n);
    for (int c = left; c <= right - keep; ++c) blankChar(mem, r, c);
  }
}

// Both edges are inclusive: rows 2 to 4 and columns 10 to 19 make 3 * 10 = 30 cells.
int16_t cellCount(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return int16_t((bottom - top + 1) * (right - left + 1));
}

void splitAttribute(int16_t attr, int16_t& fg, int16_t& bg) {
  // The blink bit is reported as 16 added to the foreground: 9Eh gives foreground 14 + 16 = 30 and
  // background 1.
  fg = int16_t((attr & 0x0F) + ((attr & 0x80) ? 16 : 0));
  bg = int16_t((attr & 0x70) / 16);
}

}  // namespace console
