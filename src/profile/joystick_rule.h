// Which joystick to use: the profile's "joystick" value, parsed once, and
// the test of a device against it.
#pragma once
#include <string>

#include "platform.h"
#include "platform/stick.h"

struct joystick_choice_rule {
    enum kind_t { first_with_hat, by_id, by_usb_ids, by_path, by_name } kind = first_with_hat;
    UINT id = 0;          // by_id
    WORD mid = 0, pid = 0;  // by_usb_ids
    std::string text;     // by_path: the path; by_name: the name part, in lower case
    int nth = 1;          // take the nth device that matches (and has a hat), in id order
};

// Parses a "joystick" value: an id 0 to 15, VVVV:PPPP (hex), a /dev/input
// path, or a part of the name, each optionally followed by #N. An empty
// value means the first device with a hat. 1, or 0 when the value cannot be
// one (a #N that is not 1 to 99).
int parse_joystick_choice(const std::string& value, joystick_choice_rule& rule);

// 1 when stick `id`, described by `info`, is one the rule names, whether or
// not it has a hat. A rule by name needs the description with its other
// name.
int choice_matches(const joystick_choice_rule& rule, int id, const stick_info& info);
