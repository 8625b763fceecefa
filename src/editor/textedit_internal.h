// The editor's private state and the pieces its source files share. Only one editor is
// open at a time, so its state is one module-level record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/textedit.h"

namespace textedit {

constexpr int16_t kMaxColumn = 256;  // longest typed line and highest cursor column
constexpr int kRulerLength = 260;
// The smallest window, inside its frame.
constexpr int16_t kMinRows = 3, kMinColumns = 11;
// Free text space below this many bytes is short (textedit_lines.cpp).
constexpr int32_t kLowTextSpace = 1280;

struct Rect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// A block's bounds in the text; a column block is a rectangle, a sentence block runs
// from (firstLine, firstColumn) to (lastLine, lastColumn).
struct Block {
  int16_t firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
  bool columnMode = true;
};

// The last captured block, with its own copy of the bounds: the caller's record says
// whether pasting is allowed, the text to paste comes only from here.
struct PasteBuffer {
  bool captured = false;
  Block bounds;
  int32_t size = 0;             // characters the paste adds, for the text-space check
  std::string bytes;            // column rows packed, or the middle lines with CR LF
  std::string firstPart, lastPart;
};

struct Marking {
  bool on = false;
  bool newBlock = false;        // set when marking begins, until the next refresh
  bool columnMode = true;
  int16_t anchorLine = 0, anchorColumn = 0, anchorViewLine = 0, anchorViewColumn = 0;
  Block bounds;                 // as computed at the last refresh
  bool boundsKnown = false;
};

struct MouseDrag {
  int16_t dragMode = 0;
  bool dragging = false;
  int16_t lastRow = 0, lastColumn = 0;  // the pointer at the previous poll
  double delay = 0, last = -1;          // repeat timing, seconds since midnight
};

struct Editor {
  // The caller's records for the call in progress.
  TextLines* text = nullptr;
  TextEditState* st = nullptr;

  bool open = false;
  uint8_t scanBottom = 12;          // cursor shape's bottom scan line
  std::string ruler, shownRuler;    // kRulerLength characters each
  std::vector<uint16_t> savedScreen;
  int16_t savedRows = 0;
  Rect outer;                       // outer rectangle last drawn; top 0 = none
  int16_t formattedMargin = 0;      // margin the text was last fully formatted with
  int16_t insertMode = 1;           // -1 insert, 1 overwrite
  bool lineBreaks = false;          // lineBreakMark breaks lines (a margin is set)
  uint8_t lowestTyped = 32;         // 0 for the one key after Ctrl-P
  bool ctrlK = false;               // Ctrl-K was read: the next key may complete a command
  bool trimPending = false;         // the line at the key was typed into
  int16_t keyLine = 1;              // cursor line when the key was acted on
  bool fullRepaint = false;
  int16_t shownLine = 0, shownColumn = 0, shownViewColumn = 0;
  int16_t vThumb = 0, hThumb = 0;
  int16_t frameAttr = 0, highlightAttr = 112;
  int32_t textBytes = 0;            // what the lines take of the text space, kept as they change
  bool beepPending = false;         // one beep for all the refusals of one key
  int insertRefusals = 0;           // lines refused for want of room, counted
  Marking mark;
  PasteBuffer paste;
  MouseDrag mouse;
  bool mouseActed = false;          // the mouse made this read's keyNoAction (Ctrl-@ did not)
  bool refreshedSinceOpen = false, readSinceOpen = false;  // which help pages are ready
  int16_t screenRowCount = 25;
  MarginHook marginHook;            // the caller's, told of a dragged margin
};

extern Editor ed;

// ---- Lines (textedit_lines.cpp): every change goes through these ----------------------
int16_t lineCount();                               // N
const std::string& line(int16_t n);                // empty outside 1..N
void setLine(int16_t n, std::string text);         // ignored outside 1..N
// Inserts a line at n; false (beep, errorCode 2) when that would push text past line N.
bool insertLine(int16_t n, std::string text);
void deleteLine(int16_t n);
void deleteLines(int16_t n, int16_t count);        // count lines from n, within lastLine
void recountLastLine();
int32_t freeTextSpace();
void measureText();                                // textBytes from scratch (on opening)
void rescanText();  // lastLine and textBytes from scratch, after the caller changed lines
// count characters of s from 1-based position from, blank-padded.
std::string slice(const std::string& s, int from, int count);
int16_t len(const std::string& s);
int16_t sentenceGap(const std::string& s);
std::string withoutTrailingBlanks(std::string s);
void beep();

// ---- Display (textedit_display.cpp) ----------------------------------------------
void buildRuler();
void buildShownRuler();
void layoutWindow();
void drawRuler();
void refresh();
void adjustView();
void clampCursor();
void scrollDown();  // the four scroll steps of Algorithms 6
void scrollUp();
void scrollRight();
void scrollLeft();
void writeCursorRow();  // the cursor's row from viewColumn, in textAttr
// The cursor's row from text column `column` to the window's right edge.
void writeCursorRowFrom(int16_t column, int16_t attr);
bool cursorInWindow();
void placeCursor();
void setCursorShape();

// ---- Re-flow (textedit_reflow.cpp) ------------------------------------------------
bool marginSet();
int16_t fitCount(int16_t L, int16_t room);
void splitLongLine(int16_t L0);
int16_t pullUpWords(int16_t L0);  // returns the line it ended on
void reflowFrom(int16_t L0);

// ---- Keys (textedit_keys.cpp) -------------------------------------------------------
void actOnKey(const std::string& key);

// ---- Blocks (textedit_blocks.cpp) ---------------------------------------------------
void setAnchor();              // the block's fixed end: the cursor and the view now
void beginMarking();
void switchToSentenceMode();   // a cursor move that crossed a line end
void paintBlock();             // the highlight, by attributes only
// Step 5 of an input read: marking by shifted keys, capture, cut and paste. `shift` is
// the Shift state as the key was taken.
void handleBlocks(std::string& pendingKey, bool shift);

// ---- Mouse (textedit_mouse.cpp) -----------------------------------------------------
void pollMouse(std::string& pendingKey);
void keepWindowOnScreen();

// ---- Help (textedit_help.cpp) -------------------------------------------------------
void showHelp();

}  // namespace textedit
