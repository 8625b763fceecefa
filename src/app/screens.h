// Entry points of the application's screens. The main loop is the only caller; each takes
// no arguments and talks through the program-wide state (state.h).
#pragma once

namespace corvalin {

// Start-up, the main menu and shutdown; returns the exit code.
int runCorvalin(int argc, char** argv);

// Main-menu item 1: the selection window, then the record viewing screen.
void viewRecords();
// Main-menu item 2: the record form; F2 stores a new contact or the one picked with F3.
void addUpdateRecords();
// Main-menu item 3: the deletion window and the rebuild of corv.dir.
void deleteRecords();
// Main-menu item 4: the configuration form; F2 stores the settings, F10 goes back.
void configurationScreen();

// After an item that set callRequested: dials currentRecord (unless memoOnly), then offers
// logging the call, a memo, or the main menu.
void callScreen();
// After a screen that set memoRequested: the memo editor with its save and print options.
void memoScreen();
// Main-menu item 5: prints corv.log on LPT1.
void printCallLog();

}  // namespace corvalin
