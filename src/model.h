// The directions, the direction mask, the hat sectors, and the process-wide
// tables, settings and run state that the other modules fill and read.
#pragma once
#include <string>

#include "platform.h"

// Directions by index: L, R, U, D, F, B. Bit i of a direction mask stands
// for direction i; the axis pairs are bits (0, 1), (2, 3) and (4, 5).
const int total_directions = 6;
extern const char cdir[7];   // "LRUDFB"
extern const int directions[6];  // the virtual key of each direction

// A hat reading is in hundredths of a degree clockwise from forward; every
// reading above this one counts as centred.
const DWORD max_hat_reading = 35999;
const DWORD sector_width = 4500;  // eight sectors of 45 degrees
const int total_sectors = 8;
// The two names of each sector in a profile, the angle ("a45") and the word
// ("fwd-right"), by sector: what a sector key holds after its "up-". The
// profile reader looks keys up in it, and --watch names the hat by it.
extern const char* const suffixes[8][2];

// Mapping tables, filled by the profile reader: profile[row][sector], row 1
// while the up button is held; profile_up for a centred hat with the up
// button held.
extern int profile[2][8];
extern int profile_up;

// Settings, from the profile.
extern int use_extended;  // key events carry the extended-key flag
extern int button_no;     // 1-based up button; 0 or below: none
extern int print_log;     // debug trace on
extern int poll_interval;  // milliseconds between passes
extern std::string joystick_choice;  // the "joystick" value; empty: the first with a hat

const int default_poll_interval = 100;

// Run state.
extern int joyid;  // chosen joystick, -1 while none
extern int state;  // direction mask whose keys are held down now
