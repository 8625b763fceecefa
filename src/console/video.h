// Video primitives: display detection, direct writes into the virtual PC's text video
// memory, block copies and scrolls, and the compressed screen-image decoders.
// Rows and columns are 1-based everywhere; nothing is clipped (callers stay on screen).
// A write with attribute 255 writes characters only and keeps the attributes on screen.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace console {

static_assert(std::endian::native == std::endian::little,
              "cell words and image headers are read as little-endian bytes");

// Filled by the first detectDisplay; all 0 before it and fixed afterwards.
struct VideoState {
  int16_t displayType = 0;    // a Display code (displays.h)
  uint16_t videoSegment = 0;  // B800h, or B000h with a monochrome CRT controller
  uint16_t retracePort = 0;   // 3DAh when accesses must wait for the retrace (CGA), else 0
};
// A new machine (vpc::reset) forgets the detection, as at power-on.
const VideoState& videoState();

// A compressed screen image: header top, left, bottom, right (1-based), then the cell
// stream of (character, attribute) pairs; a pair with character 7 is the escape
// 7, count, character, attribute = that cell count+1 times. Images meant for unpacking
// carry one more byte, their transitionCode.
using ScreenImage = std::vector<uint8_t>;

// A whole 80 x 25 screen in memory: words 257 and 20505 (the image header 1,1,25,80),
// then 2000 cells, character in the low byte and attribute in the high byte. It is
// also a run-free ScreenImage as long as no cell holds character 7.
constexpr int16_t kScreenBufferRows = 25, kScreenBufferCols = 80;
constexpr int kScreenBufferWords = 2 + kScreenBufferRows * kScreenBufferCols;
using ScreenBuffer = std::array<uint16_t, kScreenBufferWords>;
constexpr uint16_t kScreenBufferWord0 = 257, kScreenBufferWord1 = 20505;

// A cell word as stored in buffers: character low byte, attribute high byte.
constexpr uint16_t makeCell(uint8_t ch, uint8_t attr) { return uint16_t(ch | (attr << 8)); }
constexpr uint8_t cellChar(uint16_t cell) { return uint8_t(cell & 0xFF); }
constexpr uint8_t cellAttr(uint16_t cell) { return uint8_t(cell >> 8); }
// The bytes of a word array (a ScreenBuffer or a screen library) seen as an image.
inline const uint8_t* imageBytes(const uint16_t* words) {
  return reinterpret_cast<const uint8_t*>(words);
}

// ---- Display and video state --------------------------------------------------------
int16_t detectDisplay();
void getVideoState(int16_t& mode, int16_t& page, int16_t& pageSize, int16_t& rows,
                   int16_t& cols);

// ---- Text writes --------------------------------------------------------------------
void printAt(const std::string& text, int16_t row, int16_t col, int16_t attr);  // page 0
void printAtCursor(const std::string& text, int16_t attr);  // active page, mouse hidden
// page -1 = active page; the mouse pointer is not touched.
void printAtCursorOnPage(const std::string& text, int16_t attr, int16_t page);
void clearToLineEnd(int16_t attr);
void paintAttribute(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr);
// Style 1 single, 2 double, 3 double horizontal, 4 double vertical; any other value is
// the character of the whole frame. Page 0, interior untouched, at least 3 x 3.
void drawBox(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
             int16_t attr);

// count lines from first, first[1], ... at the cursor, one row apart: characters from
// position start (1-based), exactly width cells, padded with spaces.
void showTextRows(const std::string* first, int16_t count, int16_t start, int16_t width,
                  int16_t attr);  // page-0 cursor, page 0
void showTextRowsOnPage(const std::string* first, int16_t count, int16_t start,
                        int16_t width, int16_t attr, int16_t page);  // -1 = active page
// The lines are consecutive records of stride characters from buffer.
void showBufferRows(const char* buffer, int16_t stride, int16_t count, int16_t start,
                    int16_t width, int16_t attr);

// ---- Focus --------------------------------------------------------------------------
// The cell a screen reader or braille display follows while the text cursor is hidden:
// a menu or list sets it on its highlight, a box on its text, and the terminal's cursor
// rests there. Row 0: none, as on a new screen until its menu or list is drawn.
struct Focus {
  int16_t row = 0, col = 0;
  bool operator==(const Focus&) const = default;
};
Focus focus();
void setFocus(Focus place);

// ---- Block copies (packed buffers hold right-left+1 cells per row, no gaps) ----------
void saveBlock(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t* buffer);
void restoreBlock(int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const uint16_t* buffer);
void saveBlockPage0(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    uint16_t* buffer);
void restoreBlockPage0(int16_t top, int16_t left, int16_t bottom, int16_t right,
                       const uint16_t* buffer);
// source addresses the cell for (top, left); its rows are rowWidth cells apart.
void restoreBlockStrided(int16_t top, int16_t left, int16_t bottom, int16_t right,
                         int16_t rowWidth, const uint16_t* source);

// ---- Scrolls (page 255 = active page; n smaller than the window) ---------------------
// The vacated rows or columns get spaces and keep their attributes.
void scrollWindowUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                    int16_t page);
void scrollWindowDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                      int16_t page);
void scrollWindowLeft(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                      int16_t page);
void scrollWindowRight(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                       int16_t page);

// ---- Small helpers ------------------------------------------------------------------
int16_t cellCount(int16_t top, int16_t left, int16_t bottom, int16_t right);
// fg = attr AND 0Fh, plus 16 when the blink bit is set; bg = (attr AND 70h) / 16.
void splitAttribute(int16_t attr, int16_t& fg, int16_t& bg);
// The attribute an attributeMap (0-4; other values act as 0) makes of a.
uint8_t mapAttribute(uint8_t a, int16_t attributeMap);

// ---- Image decoders -----------------------------------------------------------------
// Onto the active page at the image's rectangle, mouse pointer hidden meanwhile.
void showImage(const ScreenImage& image, int16_t attributeMap);
void showImageFrom(const uint8_t* image, int16_t attributeMap);
// Into an 80-column full-screen cell buffer (target = cell of row 1, column 1).
void renderImageToBuffer(const uint8_t* image, uint16_t* target, int16_t attributeMap);
// Plain cells into a screen-shaped cell area (target = cell of row 1, column 1), cells
// outside the rectangle untouched; returns the byte after the cell stream.
uint8_t unpackImage(const uint8_t* image, uint16_t* target);

}  // namespace console
