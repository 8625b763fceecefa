// The terminal host: runs a program on the virtual PC with video memory presented on the
// real terminal and the terminal's keys and mouse fed into the keyboard buffer and the
// mouse driver.
#pragma once

namespace vpc {

// Checks that standard output is a terminal terminfo knows (else one line on stderr and
// exit code 2), takes the terminal over, runs `program`, restores the terminal and returns
// the program's exit code.
int runOnTerminal(int argc, char** argv, int (*program)(int argc, char** argv));

}  // namespace vpc
