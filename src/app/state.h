// Program-wide state of the application: the configuration, the contact last read, the
// requests a screen leaves for the main loop, and the colour block handed to the forms.
#pragma once

#include <cstdint>
#include <string>

#include "contacts/records.h"
#include "contacts/recordtext.h"
#include "console/colours.h"

namespace corvalin {

using console::ScreenColours;

extern ScreenColours screenColours;
extern ConfigRecord config;
extern ContactRecord currentRecord;
extern MemoHeader memoHeader;

// Requests a screen leaves for the main loop; -1 set, 0 clear.
extern int16_t callRequested;
extern int16_t memoOnly;
extern int16_t memoRequested;

// True when the command line holds "/B" in any letter case.
bool monochromeSwitch(int argc, char** argv);
// What start-up found on the command line.
using console::monochromeRequested;
// The attributeMap of the form screens: 3 on a monochrome adapter or with "/B", else 0.
int16_t formColourMode();
// Fills screenColours for the detected display: the monochrome set when `mono` is true
// or the display is not one of the colour types.
void setScreenColours(int16_t displayType, bool mono);

// A built-in full-screen image that unpacks into a ScreenBuffer's cells and yields its
// transition code.
using UnpackScreen = void (*)(int16_t& transitionCode, uint16_t* target);

// Shows a built-in full-screen image over the current screen through its transition.
void showBuiltInScreen(UnpackScreen screen, int16_t attributeMap = 0);

// A message about trouble with a device or a file, across the bottom row (row 25).
void showBottomMessage(const std::string& message);
// appendCallLogEntry for the screens: a call that could not be logged is said on row 25.
// `outcome` is how a dialed call went, empty when nothing was dialed.
void logCall(const ContactRecord& record, const std::string& outcome = "");

}  // namespace corvalin
