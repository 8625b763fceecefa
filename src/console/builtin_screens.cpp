// One operation per built-in screen over the images generated from data/screens.
#include "console/builtin_screens.h"

#include "console/video.h"

namespace console {

namespace screen_data {
// A const object at namespace scope is private to its source file by default, so extern is what
// ties these names to definitions made elsewhere.
extern const BuiltInImage memoExitBox, savePathBox, badFileNameBox, callKeyBar,
    marginKeysBar, marginPromptBar, editorFrame, blankScreen, printerNotReadyScreen,
    recordViewScreen, mainMenuScreen, noDirectoryScreen, preparingPrintScreen,
    printingLogScreen, selectionScreen, titleScreen, deletionScreen, printingScreen,
    memoReplaceBox, memoUnsavedBox;
}  // namespace screen_data

namespace {

// The position here is the index builtInImage takes, so reordering entries changes what each
// number means. An extra entry fails to compile, but a forgotten one leaves a null pointer at the
// end that builtInImage would dereference.
const BuiltInImage* const kImages[kBuiltInScreenCount] = {
    &screen_data::memoExitBox,      &screen_data::savePathBox,
    &screen_data::badFileNameBox,   &screen_data::callKeyBar,
    &screen_data::marginKeysBar,    &screen_data::marginPromptBar,
    &screen_data::editorFrame,      &screen_data::blankScreen,
    &screen_data::printerNotReadyScreen, &screen_data::recordViewScreen,
    &screen_data::mainMenuScreen,   &screen_data::noDirectoryScreen,
    &screen_data::preparingPrintScreen, &screen_data::printingLogScreen,
    &screen_data::selectionScreen,  &screen_data::titleScreen,
    &screen_data::deletionScreen,   &screen_data::printingScreen,
    &screen_data::memoReplaceBox,   &screen_data::memoUnsavedBox};

// The cells go to target, while the value unpackImage returns becomes the transition code, which
// showBuiltInScreen hands on to showScreen.
void unpack(const BuiltInImage& image, int16_t& transitionCode, uint16_t* target) {
  transitionCode = unpackImage(image.bytes, target);
}

}  // namespace

// A KeyBar is a span, so returning it by value copies no key places.
KeyBar callKeyBarKeys() { return screen_data::callKeyBar.keys; }
KeyBar recordViewKeys() { return screen_data::recordViewScreen.keys; }
KeyBar selectionKeys() { return screen_data::selectionScreen.keys; }
KeyBar deletionKeys() { return screen_data::deletionScreen.keys; }

// The first place that matches wins, and an empty bar gives 0. Nothing is remembered between
// calls, so a caller that must tell a new press from a held one filters the sample first, as
// viewingPass does.
int16_t keyBarHit(KeyBar bar, const MouseSample& mouse) {
  for (const KeyPlace& k : bar)
    if (mouse.leftAt(k.row, k.firstCol, k.lastCol)) return k.code;
  return 0;
}

// An index out of range quietly gives image 0: both -1 and 20 return memoExitBox, while 19 returns
// memoUnsavedBox.
const BuiltInImage& builtInImage(int index) {
  return *kImages[index >= 0 && index < kBuiltInScreenCount ? index : 0];
}

void memoExitBox(int16_t map) { showImageFrom(screen_data::memoExitBox.bytes, map); }
void savePathBox(int16_t map) { showImageFrom(screen_data::savePathBox.bytes, map); }
void badFileNameBox(int16_t map) { showImageFrom(screen_data::badFileNameBox.bytes, map); }
// viewRecords draws this after the record screen when there is no modem; from then on clicks are
// judged by callKeyBarKeys.
void callKeyBar(int16_t map) { showImageFrom(screen_data::callKeyBar.bytes, map); }
void marginKeysBar(int16_t map) { showImageFrom(screen_data::marginKeysBar.bytes, map); }
void marginPromptBar(int16_t map) { showImageFrom(screen_data::marginPromptBar.bytes, map); }
void editorFrame(int16_t map) { showImageFrom(screen_data::editorFrame.bytes, map); }
void blankScreen(int16_t map) { showImageFrom(screen_data::blankScreen.bytes, map); }
void printerNotReadyScreen(int16_t map) {
  showImageFrom(screen_data::printerNotReadyScreen.bytes, map);
}
void memoReplaceBox(int16_t map) { showImageFrom(screen_data::memoReplaceBox.bytes, map); }
void memoUnsavedBox(int16_t map) { showImageFrom(screen_data::memoUnsavedBox.bytes, map); }

// The parameters match UnpackScreen, so this function can be passed straight to showBuiltInScreen.
void recordViewScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::recordViewScreen, code, target);
}
void mainMenuScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::mainMenuScreen, code, target);
}
void noDirectoryScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::noDirectoryScreen, code, target);
}
void preparingPrintScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::preparingPrintScreen, code, target);
}
void printingLogScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::printingLogScreen, code, target);
}
void selectionScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::selectionScreen, code, target);
}
void titleScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::titleScreen, code, target);
}
void deletionScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::deletionScreen, code, target);
}
// No size is passed along, so target must have room for all the cells the image writes.
void printingScreen(int16_t& code, uint16_t* target) {
  unpack(screen_data::printingScreen, code, target);
}

}  // namespace console
