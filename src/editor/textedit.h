// The text editor (module TEXTEDIT): a windowed plain-text editor with word wrap at a
// movable right margin, driven by one operation, editText, either modally (phase 0) or
// polled (phases 1 to 5) so that the caller sees every key before the editor acts on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace textedit {

// The caller's lines: elements 1 to N are used (N = size() - 1), element 0 never.
// The editor moves text between elements but never resizes the array.
using TextLines = std::vector<std::string>;

// 28 words in this order; the caller keeps the record between calls.
struct TextEditState {
  int16_t rows = 0;              // text rows of the window, frame not counted
  int16_t columns = 0;           // text columns
  int16_t rightMargin = 0;       // 0: no word wrap; else the last column a line may reach
  int16_t tabWidth = 0;
  int16_t textAttr = 0;
  int16_t framed = 0;            // non-zero: ruler, numbers, scroll bars around the text
  int16_t screenLeft = 0;        // out: screen column of the text area's first column
  int16_t viewColumn = 0;        // text column shown in the window's first column
  int16_t cursorColumn = 0;
  int16_t screenTop = 0;         // out: screen row of the text area's first row
  int16_t viewLine = 0;          // line shown in the window's first row
  int16_t cursorLine = 0;
  int16_t blockFirstLine = 0;    // the last captured block; 0 = none
  int16_t blockFirstColumn = 0;
  int16_t blockLastLine = 0;
  int16_t blockLastColumn = 0;
  int16_t blockColumnMode = 0;
  int16_t repaintRequest = 0;    // repaint the whole window at the next refresh
  int16_t cutRequest = 0;
  int16_t pasteRequest = 0;
  int16_t mousePresses = 0;      // left presses the editor left for the caller
  int16_t mouseRow = 0;
  int16_t mouseColumn = 0;
  int16_t keyNotHandled = 0;     // -1: the key acted on was Escape or of no use here
  int16_t insertMode = 0;        // -1 insert, 1 overwrite (0 on open: overwrite)
  int16_t textChanged = 0;       // set to -1 on every change; only the caller clears it
  int16_t lastLine = 0;          // last non-empty line, 0 for an empty text
  int16_t errorCode = 0;         // 1 text space short, 2 a line was needed past N
};
static_assert(sizeof(TextEditState) == 28 * sizeof(int16_t));

// Character 20: with a margin set, a text handed in with it is broken into lines there.
constexpr char lineBreakMark = 20;

// Key texts: empty, one character, or NUL and a scan code. Besides real keys the editor
// hands back four codes of its own, which callers may ignore.
inline const std::string keyTextReset{'\0', '\x01'};
inline const std::string keyNoAction{'\0', '\x03'};
inline const std::string keyMarkClick{'\0', '\x04'};
// Ctrl-K R, the block command of the classic editors that reads a file in: the caller
// that can ask for a file's name reads it and hands its lines to insertText.
inline const std::string keyReadFile{'\0', '\x05'};

// textPhase 0: open, edit until Escape, close (pendingKey ends as Escape). 1: open and
// draw (then 3). 2: re-format the whole text with the current margin (then 3).
// 3: act on pendingKey, refresh, and hand back the next key without waiting.
// 4: re-format from the cursor line (then 3). 5: close, restoring the screen (then 1).
void editText(TextLines& text, std::string& pendingKey, int16_t& textPhase,
              TextEditState& state);

// Puts `lines` into the text of the open editor at the cursor, as a pasted sentence block
// goes in: the first joins the cursor line at the cursor (past its end, after blanks up
// to the cursor), the rest of the cursor line follows the last; with a margin the text is
// re-flowed from there, and the cursor stays where the new text begins. False, changing
// nothing, when the text would need a line past N or more than the text space left.
bool insertText(TextLines& text, TextEditState& state, const std::vector<std::string>& lines);

// Draws the text formatted in its window as opening it would, from the text cursor's
// place, and leaves: no input is read, and an editor that is open keeps its state, its
// cursor and its paste buffer.
void showText(TextLines& text, TextEditState& state);

// Called as the user drags the right margin, with the text and the new margin, before the
// editor re-flows the text for it: a caller that lays lines out for the margin itself (the
// memo's heading) does so here, as it does before a phase-2 call. Empty: none.
using MarginHook = std::function<void(TextLines& text, int16_t margin)>;
void setMarginHook(MarginHook hook);

// The bottom scan line of the editor's text cursor on this display (the underline sits
// on it and the line above), for screens that show a cursor of the same height.
uint8_t cursorBottom();

}  // namespace textedit
