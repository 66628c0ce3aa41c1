// Joystick input: choosing the joystick at start-up, and reading its hat and
// up button at every poll.
#pragma once
#include "platform.h"

// Chooses the first joystick that reports a hat and checks the up button
// against its buttons. 1 on success (joyid set), else 0 after a message.
int prepare_joystick();

// One reading of the chosen joystick: the hat reading (65535 when centred or
// when the query failed) and the up-button flag, 1 or 0. Writes a trace line
// when print_log is on and the pair differs from the last line's.
void getstatus(DWORD& hat, int& but);

// The pair of the last hat trace line; getstatus alone writes them.
extern DWORD prev_hat;
extern int prev_but;
