// A value's keys and its press, as a sector's, "up"'s or "centre"'s line
// writes them: direction letters ("LRUDFB") into a direction mask, key
// names joined by "+" into a chord, the mode words before them and a long
// press after them; and the numbers of the settings' values (a "button"
// value as atoi reads it, digits alone up to a most). Pure: each hands back
// what it read, or the message of what it refused.
#pragma once
#include <cstddef>
#include <string>

#include "core/key_names.h"
#include "core/model.h"

// The message of a refused value of a key: "Invalid value VALUE of a key
// KEY".
std::string value_error(const std::string& key, const std::string& value);

// The number of a value of decimal digits alone, when it is at most `most`;
// -1 for any other value (also one of no digits). Leading zeros are no
// harm; a sign or any other character makes it no number.
int digits_up_to(const std::string& value, int most);

// The "button" value as atoi reads it (optional sign, digits up to the first
// non-digit, 0 without digits), clamped to the range of int.
int parse_button_number(const std::string& value);

// Sets out to the direction mask of value ("LRUDFB" letters, at most one of
// each axis pair) and returns true, or returns false with a message naming
// key in `error`.
bool read_profile(const std::string& key, const std::string& value, int& out, std::string& error);

// Key names joined by "+" into `out`; false with the first name that is no
// key in `bad` (the whole value for a "+" without a name beside it, or a
// chord of more than max_chord_keys keys).
bool read_key_names(const std::string& value, key_chord& out, std::string& bad);

// The mode words of a value, in the order of press_mode after `plain`.
const int press_mode_word_count = 4;
extern const char* const press_mode_words[press_mode_word_count];

// A sector's or up's value with its press: "[MODE] KEYS [long [MODE] KEYS]"
// (the tokens after the value up to a remark "# ..." in `rest`), or the
// keys alone, as a value without a mode word is, whatever follows them
// unless it is "long". `mask` and `names` take the keys, `press` the rest.
// `worded`: the value is one of press modes, whose words after it are its
// own.
bool read_value(const std::string& key, const std::string& value, const std::string& rest, int& mask,
                key_chord& names, press_value& press, std::string& error, bool& worded);

// The hint of a refused sector's or up's value: that of its first word
// that is no word of the value's own (a mode word, long) and is near a key
// name or direction letters; the value is `value` and the words of `line`
// from `rest_at` on.
std::string value_hint(const std::string& value, const std::string& line, std::size_t rest_at);
