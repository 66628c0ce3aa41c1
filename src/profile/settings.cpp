/*
 * Turns the words of a profile's setting lines into fields of profile_settings and hat_settings.
 * The setting keys go through a table: find_setting gives the row, whose handler writes the fields
 * or returns false. Timed presses and hats of four buttons take several numbers, so they have
 * functions of their own, which put their message in `error` and change the settings only once
 * every number is accepted. profile_keys builds its list from the same tables, so a row added to
 * one is listed too. No handler checks where its line stands; the row's two flags hold that.
 */
#include "profile/settings.h"

#include <cstddef>
#include <utility>

#include "core/quote.h"
#include "profile/joystick_rule.h"
#include "profile/key_values.h"
#include "profile/line_words.h"

namespace {

// The setting keys' values: take_KEY_value takes the value of the key KEY
// into the profile, or refuses it (false) with the "Invalid value" message.
bool take_mode_value(std::string& value, profile_settings& p, hat_settings&) {
    // The match is exact, so "Numpad" is refused, and a refusal leaves use_extended as it was.
    if (value == "numpad") {
        p.use_extended = 0;
    } else if (value == "normal") {
        p.use_extended = 1;
    } else {
        return false;
    }
    return true;
}

bool take_button_value(std::string& value, profile_settings&, hat_settings& p) {
    p.button_no = parse_button_number(value);
    return true;
}

bool take_debug_value(std::string& value, profile_settings& p, hat_settings&) {
    if (value == "yes") {
        p.print_log = 1;
    } else if (value == "no") {
        p.print_log = 0;
    } else {
        return false;
    }
    return true;
}

// Milliseconds from 1 to 1000.
bool take_poll_value(std::string& value, profile_settings& p, hat_settings&) {
    int n = digits_up_to(value, 1000);
    if (n < 1) return false;
    p.poll_interval = n;
    // Tells a poll the profile wrote from the default, even where both are the same number.
    p.poll_set = true;
    return true;
}

bool take_hat_value(std::string& value, profile_settings&, hat_settings& p) {
    // Digits alone, so that "+2" or "2x" is no hat.
    int n = digits_up_to(value, max_hats);
    if (n < 1) return false;
    p.hat = n;
    // A hat is read by number or by four buttons, not both: this clears what an earlier "hat
    // buttons" line set, as take_hat_buttons sets hat to 0, so the later line wins.
    p.hat_buttons.fill(0);
    return true;
}

// A joystick value into `choice`, with `set`; false for a value that can
// be none.
bool take_joystick_choice(std::string& value, std::string& choice, bool& set) {
    // Parsed only as a check: the profile keeps the text, and `rule` is dropped. `value` is moved
    // from only after the check, so a refused one is still whole for the message.
    joystick_choice_rule rule;
    if (!parse_joystick_choice(value, rule)) return false;
    choice = std::move(value);
    set = true;
    return true;
}

bool take_joystick_value(std::string& value, profile_settings&, hat_settings& p) {
    return take_joystick_choice(value, p.joystick_choice, p.joystick_set);
}

bool take_button_joystick_value(std::string& value, profile_settings&, hat_settings& p) {
    return take_joystick_choice(value, p.button_joystick_choice, p.button_joystick_set);
}

bool take_program_value(std::string& value, profile_settings& p, hat_settings&) {
    p.programs.push_back(std::move(value));
    return true;
}

bool take_centre_value(std::string& value, profile_settings&, hat_settings& p) {
    if (value == "none") {
        p.centre = centre_tap::none;
        // Drops the keys of an earlier centre line.
        p.centre_keys = key_chord();
    } else {
        std::string bad;
        // A refused value names the name that is no key, as a sector's does.
        if (!read_key_names(value, p.centre_keys, bad)) {
            value = bad;
            return false;
        }
        p.centre = centre_tap::keys;
    }
    // Set for "none" as well, so that a line saying "none" differs from having no line.
    p.centre_set = true;
    return true;
}

// The keys of the whole profile, which stand above the first section, and
// those of each hat.
const setting_key setting_keys[] = {
    {"mode", take_mode_value, true, false},
    {"button", take_button_value, false, true},
    {"debug", take_debug_value, true, false},
    {"poll", take_poll_value, true, false},
    {"joystick", take_joystick_value, false, false},
    {"program", take_program_value, true, false},
    {"hat", take_hat_value, false, true},
    {"centre", take_centre_value, false, false},
    {"button-joystick", take_button_joystick_value, false, true},
};

}  // namespace

// The row belongs to a constant table, so the pointer stays valid for the whole run.
const setting_key* find_setting(const std::string& key) {
    for (const auto& setting : setting_keys)
        if (key == setting.name) return &setting;
    return nullptr;
}

// Each row needs a key: with fewer rows than press_time_count the last would hold a null name,
// which find_press_time must not compare with a string.
const press_time_key press_times[press_time_count] = {
    {"tap-time", 10, 1000, {&profile_settings::tap_time, nullptr}},
    {"repeat-time", 20, 5000, {&profile_settings::repeat_delay, &profile_settings::repeat_interval}},
    {"long-time", 100, 5000, {&profile_settings::long_time, nullptr}},
};

const press_time_key* find_press_time(const std::string& key) {
    for (const auto& t : press_times)
        if (key == t.key) return &t;
    return nullptr;
}

bool take_press_time(const press_time_key& time, const std::string& value, const std::string& rest,
                     profile_settings& p, std::string& error) {
    // The null second field marks a time of one number; the loops below stop at `count` and so
    // never use it.
    const int count = time.fields[1] ? 2 : 1;
    const std::vector<std::string> numbers = words_before_remark(rest, value);
    const std::string range = "from " + std::to_string(time.min) + " to " + std::to_string(time.max) + " ms";
    const std::string refused = value_error(time.key, joined(numbers)) + ": ";
    if (numbers.size() != static_cast<std::size_t>(count)) {
        error = refused + (count == 2 ? "two times are needed, the delay and the interval, each " + range
                                      : "one time is needed, " + range);
        return false;
    }
    // Numbers are held here until all have passed. "repeat-time 300 5" fails at 5, below the
    // minimum of 20, and repeat_delay must not have become 300 by then.
    int taken[2] = {};
    for (int i = 0; i < count; ++i) {
        const std::string& n = numbers[static_cast<std::size_t>(i)];
        int ms = digits_up_to(n, time.max);
        if (ms < time.min) {
            error = refused + quoted(n) + " is no time " + range;
            return false;
        }
        taken[i] = ms;
    }
    for (int i = 0; i < count; ++i) p.*time.fields[i] = taken[i];
    return true;
}

std::string hat_buttons_refused(const std::string& shown) { return "Invalid value " + quoted(shown) + " of a key hat: "; }

bool take_hat_buttons(const std::string& rest, hat_settings& p, std::string& error) {
    const std::vector<std::string> numbers = words_before_remark(rest);
    // "buttons" is put back in front, so the message shows the value as the line had it.
    std::string refused = hat_buttons_refused(joined(words_before_remark(rest, "buttons")));
    if (numbers.size() != hat_button_count) {
        error = refused + "four button numbers are needed (forward, right, back, left), not " +
                std::to_string(numbers.size());
        return false;
    }
    hat_button_numbers taken = {};
    for (int i = 0; i < hat_button_count; ++i) {
        const std::string& n = numbers[static_cast<std::size_t>(i)];
        int number = digits_up_to(n, max_buttons);
        if (number < 1) {
            error = refused + quoted(n) + " is no button number (1 to " + std::to_string(max_buttons) + ")";
            return false;
        }
        // Compares with the buttons already taken, as numbers. For "1 2 1 4" the third word meets
        // taken[0], which is 1, and the line is refused.
        for (int j = 0; j < i; ++j) {
            if (taken[static_cast<std::size_t>(j)] == number) {
                error = refused + "button " + quoted(n) + " stands twice";
                return false;
            }
        }
        taken[static_cast<std::size_t>(i)] = number;
    }
    // Both fields change together and only here, so a refused line leaves the hat as it was.
    p.hat = 0;
    p.hat_buttons = taken;
    return true;
}

const std::vector<std::string>& profile_keys() {
    // Built at the first call and kept, so callers may hold the reference.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const auto& setting : setting_keys) all.push_back(setting.name);
        for (const auto& time : press_times) all.push_back(time.key);
        all.push_back("up");
        // The empty prefix gives the plain sector names first, then "up-" gives the same names
        // again in the same order.
        for (const char* prefix : {"", "up-"})
            for (const auto& names : sector_names)
                for (const char* name : names) all.push_back(std::string(prefix) + name);
        return all;
    }();
    return keys;
}
