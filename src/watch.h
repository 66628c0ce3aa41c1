// hatkeys --watch: the hat and the buttons of the joystick, live, on one
// line that is written over in place, so that a player sees which number a
// button has and that the stick is seen. It sends no key.
#pragma once
#include <string>

#include "command_line.h"
#include "platform.h"
#include "stick.h"

// What the line shows for one reading: the hat by its sector's names in a
// profile ("fwd-right (a45)", "centre" above 35999; "no answer" when the
// query failed) and the numbers of the buttons held, from 1, as the profile
// numbers them.
std::string watch_text(bool answered, DWORD hat, const std::bitset<max_buttons>& buttons);

// What writes `text` over a line of `shown` characters: a carriage return,
// the text and the blanks that cover the rest of the old line. `shown`
// becomes the text's length.
std::string rewrite(const std::string& text, std::size_t& shown);

// Reads the profile when the command line names one or one is found (else
// uses the first joystick with a hat), finds the joystick, and shows the
// line until Ctrl+C. Returns the exit status: 0 after Ctrl+C, 1 when the
// profile or the joystick cannot be had, after the message.
int watch_joystick(const command_line& command);
