// The keys of a profile that are settings, and what each takes: the table
// of the setting keys (the whole profile's, above the first section, and
// each hat's) with their value handlers, the times of the timed presses,
// a hat of four buttons ("hat buttons F R B L"), and the list of every key
// the reader accepts. Pure: a refused value hands back its message.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

// A setting's key: its name, and what takes its value into the profile or
// into the hat the lines fill (false refuses it with the "Invalid value"
// message; `value` may be left changed, to what that message names).
struct setting_key {
    const char* name;
    bool (*take)(std::string& value, profile_settings& p, hat_settings& hat);
    bool whole_profile;  // only above the first section
    bool makes_a_hat;    // above the first section, makes those lines a hat of their own
};

// The setting key named `key`, or null for none.
const setting_key* find_setting(const std::string& key);

// The times of the timed presses, lines above the first section: each
// key's range in ms and the settings its one or two numbers set.
struct press_time_key {
    const char* key;
    int min, max;
    int profile_settings::*fields[2];  // the second is null for a time of one number
};
const int press_time_count = 3;
extern const press_time_key press_times[press_time_count];

// The time named `key`, or null for none.
const press_time_key* find_press_time(const std::string& key);

// A time line's numbers (`value` and the tokens of `rest` up to a remark):
// each digits alone within the time's range. false with the message.
bool take_press_time(const press_time_key& time, const std::string& value, const std::string& rest,
                     profile_settings& p, std::string& error);

// The start of a "hat buttons" line's message: the value as the line wrote
// it ("buttons 1 2 3"), before the reason.
std::string hat_buttons_refused(const std::string& shown);

// "hat buttons F R B L": the four numbers after "buttons" in `rest`, each a
// button from 1 to max_buttons, none twice; a remark may follow them
// ("# ..."). false with the message for the line.
bool take_hat_buttons(const std::string& rest, hat_settings& p, std::string& error);

// Every key the reader accepts, in the order --help shows them: the
// settings, then "up", the sector names and the sector names after "up-".
const std::vector<std::string>& profile_keys();
