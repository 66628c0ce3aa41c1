#include "profile/profile.h"

#include <climits>
#include <cstddef>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/button_hat.h"
#include "profile/joystick_rule.h"
#include "profile/hints.h"
#include "core/key_names.h"
#include "core/model.h"
#include "core/quote.h"
#include "platform/stick.h"

namespace {

// The C locale's white space, less the line feed that ends every line.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The next token of line from `pos` on, into `token`; false when only
// blanks are left. `pos` moves past it.
bool next_token(const std::string& line, std::size_t& pos, std::string& token) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos == line.size()) return false;
    std::size_t end = pos;
    while (end < line.size() && !is_blank(line[end])) ++end;
    token.assign(line, pos, end - pos);
    pos = end;
    return true;
}

// The words of `rest` up to a remark ("# ..."), after `first` when it is
// given: a value of several words as a line writes it.
std::vector<std::string> words_before_remark(const std::string& rest, const std::string& first = "") {
    std::vector<std::string> words;
    if (!first.empty()) words.push_back(first);
    std::size_t pos = 0;
    std::string token;
    while (next_token(rest, pos, token) && token[0] != '#') words.push_back(token);
    return words;
}

// The words again, as one text parted by blanks, for a message.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

// The first two tokens of line, a key and its value; false when the line
// holds fewer. `rest_at` is where the text after them begins.
bool split_entry(const std::string& line, std::string& key, std::string& value, std::size_t& rest_at) {
    rest_at = 0;
    return next_token(line, rest_at, key) && next_token(line, rest_at, value);
}

std::string value_error(const std::string& key, const std::string& value) {
    // The value comes first, although the key comes first in the line.
    return "Invalid value " + quoted(value) + " of a key " + quoted(key);
}

// The number of a value of decimal digits alone, when it is at most `most`;
// -1 for any other value (also one of no digits). Leading zeros are no
// harm; a sign or any other character makes it no number.
int digits_up_to(const std::string& value, int most) {
    if (value.empty()) return -1;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        if (n > most) return -1;
    }
    return n;
}

// Whether a value is key names rather than direction letters: it begins
// with a capital and a small letter or a digit, as every key name does
// ("Numpad8", "F1", "Ctrl"). Letters never do, so a value of letters, or
// one with a stray character among letters, is read as letters were.
bool is_key_names(const std::string& value) {
    return value.size() >= 2 && value[0] >= 'A' && value[0] <= 'Z' &&
           ((value[1] >= 'a' && value[1] <= 'z') || (value[1] >= '0' && value[1] <= '9'));
}

// Key names joined by "+" into `out`; false with the first name that is no
// key in `bad` (the whole value for a "+" without a name beside it, or a
// chord of more than max_chord_keys keys).
bool read_key_names(const std::string& value, key_chord& out, std::string& bad) {
    out = key_chord();
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = value.find('+', begin);
        std::string name = value.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (name.empty()) {
            bad = value;
            return false;
        }
        const key_name* key = find_key(name);
        if (!key) {
            bad = name;
            return false;
        }
        if (!out.add(*key)) {
            bad = value;
            return false;
        }
        if (end == std::string::npos) return true;
        begin = end + 1;
    }
}

// A sector's or up's value: direction letters into `mask`, or key names into
// `names`; the other is left empty.
bool read_keys(const std::string& key, const std::string& value, int& mask, key_chord& names, std::string& error) {
    mask = 0;
    names = key_chord();
    if (!is_key_names(value)) return read_profile(key, value, mask, error);
    std::string bad;
    if (read_key_names(value, names, bad)) return true;
    error = value_error(key, bad);
    return false;
}

// The mode words of a value, as a profile writes them.
const char long_word[] = "long";

// press_mode_words in the order of press_mode after `plain`.
bool find_mode_word(const std::string& token, press_mode& mode) {
    for (int i = 0; i < press_mode_word_count; ++i) {
        if (token == press_mode_words[i]) {
            mode = static_cast<press_mode>(i + 1);
            return true;
        }
    }
    return false;
}

// A token that is a word of the value's syntax, never keys.
bool is_value_word(const std::string& token) {
    press_mode mode;
    return token == long_word || find_mode_word(token, mode);
}

// Small letters alone, as a misspelt mode word is; never keys (a key name
// begins with a capital, a direction letter is one).
bool small_letters(const std::string& token) {
    if (token.size() < 2) return false;
    for (char c : token)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// A sector's or up's value with its press: "[MODE] KEYS [long [MODE] KEYS]"
// (the tokens after the value up to a remark "# ..." in `rest`), or the
// keys alone, as a value without a mode word is, whatever follows them
// unless it is "long". `mask` and `names` take the keys, `press` the rest.
bool read_value(const std::string& key, const std::string& value, const std::string& rest, int& mask,
                key_chord& names, press_value& press, std::string& error, bool& worded) {
    press = press_value();
    const std::vector<std::string> tokens = words_before_remark(rest, value);
    worded = is_value_word(value) || (tokens.size() > 1 && (tokens[1] == long_word || small_letters(value)));
    if (!worded) return read_keys(key, value, mask, names, error);
    const std::string refused = value_error(key, joined(tokens)) + ": ";
    std::size_t at = 0;
    press.mode = press_mode::hold;
    if (find_mode_word(tokens[0], press.mode)) {
        ++at;
    } else if (tokens[0] == long_word) {
        error = refused + "the keys of the short press come before long";
        return false;
    } else if (small_letters(tokens[0])) {
        error = refused + quoted(tokens[0]) + " is no mode word (hold, tap, repeat, toggle)";
        return false;
    }
    // The keys after a mode word: a word of the syntax in their place is none.
    auto keys_after = [&](int& letters, key_chord& chord) {
        if (at >= tokens.size() || is_value_word(tokens[at])) {
            error = refused + quoted(tokens[at - 1]) + " needs the keys after it";
            return false;
        }
        if (at + 1 < tokens.size() && small_letters(tokens[at])) {
            error = refused + quoted(tokens[at]) + " is no mode word (hold, tap, repeat, toggle)";
            return false;
        }
        return read_keys(key, tokens[at++], letters, chord, error);
    };
    if (at > 0 && !keys_after(mask, names)) return false;
    if (at == 0 && !read_keys(key, tokens[at++], mask, names, error)) return false;
    if (at < tokens.size() && tokens[at] == long_word) {
        ++at;
        press.has_long = true;
        if (at < tokens.size() && find_mode_word(tokens[at], press.long_mode)) ++at;
        if (!keys_after(press.long_keys.letters, press.long_keys.names)) return false;
    }
    if (at < tokens.size()) {
        error = refused + quoted(tokens[at]) + " stands after the keys";
        return false;
    }
    return true;
}

// The hint of a refused sector's or up's value: that of its first word
// that is no word of the value's own (a mode word, long) and is near a key
// name or direction letters; the value is `value` and the words of `line`
// from `rest_at` on.
std::string value_hint(const std::string& value, const std::string& line, std::size_t rest_at) {
    std::size_t pos = rest_at;
    std::string word = value, next;
    for (;;) {
        std::size_t after = pos;  // where the words after `word` begin
        bool more = next_token(line, pos, next) && next[0] != '#';
        if (!is_value_word(word)) {
            std::string hint = keys_hint(word, ignored_words(line, after));
            if (!hint.empty()) return hint;
        }
        if (!more) return "";
        word = next;
    }
}

// Without a "centre" line, a profile whose values are all letters taps
// Home, and one with key names or a mode word taps nothing.
void settle_centre(hat_settings& p) {
    if (p.centre_set) return;
    bool names = !p.named_up.empty() || p.press_up.mode != press_mode::plain;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < total_sectors; ++i)
            names = names || !p.named[row][i].empty() || p.press[row][i].mode != press_mode::plain;
    p.centre = names ? centre_tap::none : centre_tap::home;
}

const press_time_key* find_press_time(const std::string& key) {
    for (const auto& t : press_times)
        if (key == t.key) return &t;
    return nullptr;
}

// A time line's numbers (`value` and the tokens of `rest` up to a remark):
// each digits alone within the time's range. false with the message.
bool take_press_time(const std::string& key, const std::string& value, const std::string& rest,
                     profile_settings& p, std::string& error) {
    const press_time_key& time = *find_press_time(key);
    const int count = time.fields[1] ? 2 : 1;
    const std::vector<std::string> numbers = words_before_remark(rest, value);
    const std::string range = "from " + std::to_string(time.min) + " to " + std::to_string(time.max) + " ms";
    const std::string refused = value_error(key, joined(numbers)) + ": ";
    if (numbers.size() != static_cast<std::size_t>(count)) {
        error = refused + (count == 2 ? "two times are needed, the delay and the interval, each " + range
                                      : "one time is needed, " + range);
        return false;
    }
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

// The setting keys' values: take_KEY_value takes the value of the key KEY
// into the profile, or refuses it (false) with the "Invalid value" message.
bool take_mode_value(std::string& value, profile_settings& p, hat_settings&) {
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
    p.poll_set = true;
    return true;
}

bool take_hat_value(std::string& value, profile_settings&, hat_settings& p) {
    // Digits alone, so that "+2" or "2x" is no hat.
    int n = digits_up_to(value, max_hats);
    if (n < 1) return false;
    p.hat = n;
    p.hat_buttons.fill(0);
    return true;
}

// A joystick value into `choice`, with `set`; false for a value that can
// be none.
bool take_joystick_choice(std::string& value, std::string& choice, bool& set) {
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
    p.centre_set = true;
    return true;
}

// The start of a "hat buttons" line's message: the value as the line wrote
// it ("buttons 1 2 3"), before the reason.
std::string hat_buttons_refused(const std::string& shown) { return "Invalid value " + quoted(shown) + " of a key hat: "; }

// "hat buttons F R B L": the four numbers after "buttons" in `rest`, each a
// button from 1 to max_buttons, none twice; a remark may follow them
// ("# ..."). false with the message for the line.
bool take_hat_buttons(const std::string& rest, hat_settings& p, std::string& error) {
    const std::vector<std::string> numbers = words_before_remark(rest);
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
        for (int j = 0; j < i; ++j) {
            if (taken[static_cast<std::size_t>(j)] == number) {
                error = refused + "button " + quoted(n) + " stands twice";
                return false;
            }
        }
        taken[static_cast<std::size_t>(i)] = number;
    }
    p.hat = 0;
    p.hat_buttons = taken;
    return true;
}

// The keys of the whole profile, which stand above the first section, and
// those of each hat.
struct setting_key {
    const char* name;
    bool (*take)(std::string& value, profile_settings& p, hat_settings& hat);
    bool whole_profile;  // only above the first section
    bool makes_a_hat;    // above the first section, makes those lines a hat of their own
};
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

const setting_key* find_setting(const std::string& key) {
    for (const auto& setting : setting_keys)
        if (key == setting.name) return &setting;
    return nullptr;
}

}  // namespace

const press_time_key press_times[press_time_count] = {
    {"tap-time", 10, 1000, {&profile_settings::tap_time, nullptr}},
    {"repeat-time", 20, 5000, {&profile_settings::repeat_delay, &profile_settings::repeat_interval}},
    {"long-time", 100, 5000, {&profile_settings::long_time, nullptr}},
};

const char* const press_mode_words[press_mode_word_count] = {"hold", "tap", "repeat", "toggle"};

int parse_button_number(const std::string& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Accumulate as a magnitude no larger than that of INT_MIN, so that the
    // sum cannot overflow however many digits follow.
    const long long limit = -static_cast<long long>(INT_MIN);
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > limit) n = limit;
    }
    if (negative) return static_cast<int>(-n);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

bool read_profile(const std::string& key, const std::string& value, int& out, std::string& error) {
    out = 0;
    for (char c : value) {
        int j = 0;
        while (j < total_directions && direction_letters[j] != c) ++j;
        if (j == total_directions) {
            error = "Invalid position for " + quoted(key) + "=" + c;
            return false;
        }
        out |= 1 << j;
    }
    for (int k = 0; k < total_directions; k += 2) {
        if (((out >> k) & 3) == 3) {
            error = std::string("Invalid combination of ") + direction_letters[k] + " and " + direction_letters[k + 1] +
                    " for " + quoted(key);
            return false;
        }
    }
    return true;
}

namespace {

// Where each hat of a profile begins, and its last "hat" line, for the
// messages that the end of the profile gives.
struct hat_lines {
    int start = 0;     // the section's line; 0 for the first hat
    int hat_line = 0;  // the last "hat" or "hat buttons" line
    int button_joystick_line = 0;  // the last "button-joystick" line
    int line() const { return hat_line ? hat_line : start; }
};

// A profile of more hats than max_profile_hats.
std::string too_many_sections() {
    return "Too many sections: a profile holds at most " + std::to_string(max_profile_hats) + " hats";
}

// "buttons 1 2 3 4", as a "hat buttons" line's message shows them.
std::string buttons_shown(const hat_button_numbers& numbers) {
    std::string shown = "buttons";
    for (int b : numbers) shown += " " + std::to_string(b);
    return shown;
}

// A line of the whole profile's in a section.
std::string whole_profile_key(const std::string& key, const hat_settings& hat) {
    return "Invalid key " + quoted(key) + " in section [" + quoted(hat.name) +
           "]: it belongs to the whole profile, above the first section";
}

// A "[NAME]" line: its first character "[", its last non-blank one "]".
// The name between them, without blanks around it, into `name`.
bool section_line(const std::string& line, std::string& name) {
    if (line.empty() || line[0] != '[') return false;
    std::size_t end = line.size();
    while (end > 0 && is_blank(line[end - 1])) --end;
    if (end < 2 || line[end - 1] != ']') return false;
    std::size_t begin = 1;
    --end;
    while (begin < end && is_blank(line[begin])) ++begin;
    while (end > begin && is_blank(line[end - 1])) --end;
    name.assign(line, begin, end - begin);
    return true;
}

// Whether the hat's up button is on another joystick than its hat.
bool button_on_other_rule(const hat_settings& hat) {
    return hat.button_joystick_set && hat.button_joystick_choice != hat.joystick_choice;
}

// The checks of a hat that only its last line can make: a "button-joystick"
// has an up button to put there, the up button is none of its own hat's
// buttons, its centre tap follows from its values.
bool finish_hat(hat_settings& hat, const hat_lines& lines, std::string& error, int& error_line) {
    if (hat.button_joystick_set && hat.button_no <= 0) {
        error = "Invalid key button-joystick" + (hat.name.empty() ? std::string() : " in section [" + hat.name + "]") +
                ": it says which joystick the up button is on, and the hat has no up button (a button line)";
        error_line = lines.button_joystick_line;
        return false;
    }
    for (int button : hat.hat_buttons) {
        if (hat.hat == 0 && button == hat.button_no && !button_on_other_rule(hat)) {
            error_line = lines.hat_line;
            error = hat_buttons_refused(buttons_shown(hat.hat_buttons)) + "button " + std::to_string(button) +
                    " is the up button";
            return false;
        }
    }
    settle_centre(hat);
    return true;
}

// Two hats of one profile that read the same hat of the same joystick, or
// share a button of a hat of buttons: the message, or "" for none.
std::string same_hat(const hat_settings& a, const hat_settings& b) {
    if (a.joystick_choice != b.joystick_choice) return "";
    std::string tail = " of the same joystick as " + quoted(hat_label(a)) + ": two hats cannot read one";
    if (a.hat > 0 && a.hat == b.hat) return quoted(hat_label(b)) + " reads hat " + std::to_string(b.hat) + tail;
    if (a.hat == 0 && b.hat == 0)
        for (int button : b.hat_buttons)
            for (int other : a.hat_buttons)
                if (button == other) return quoted(hat_label(b)) + " reads button " + std::to_string(button) + tail;
    return "";
}

// The end of a profile: each hat finished, the sections' joystick from the
// lines above them, and no two hats on one hat.
bool finish_profile(profile_settings& out, bool first_is_hat, const std::vector<hat_lines>& lines,
                    std::string& error, int& error_line) {
    out.first_hat = out.sections.empty() || first_is_hat;
    if (hat_count(out) > max_profile_hats) {
        // The lines above the first section are a hat after all.
        error = too_many_sections();
        error_line = lines.back().start;
        return false;
    }
    for (std::size_t i = 0; i <= out.sections.size(); ++i) {
        hat_settings& hat = i == 0 ? static_cast<hat_settings&>(out) : out.sections[i - 1];
        if (i > 0 && !hat.joystick_set) {
            hat.joystick_choice = out.joystick_choice;
            hat.joystick_set = out.joystick_set;
        }
        if (!finish_hat(hat, lines[i], error, error_line)) return false;
    }
    for (int i = 0; i < hat_count(out); ++i) {
        for (int j = 0; j < i; ++j) {
            error = same_hat(hat_at(out, j), hat_at(out, i));
            if (error.empty()) continue;
            error_line = lines[static_cast<std::size_t>(i + (out.first_hat ? 0 : 1))].line();
            return false;
        }
    }
    return true;
}

// Whether a hat holds a key in any of its cells.
bool holds_a_key(const hat_settings& hat) {
    bool any = hat.profile_up != 0 || !hat.named_up.empty();
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < total_sectors; ++i) any = any || hat.profile[row][i] != 0 || !hat.named[row][i].empty();
    return any;
}

// The profile's note when none of its hats holds a key: it sends nothing.
void note_no_key(const profile_settings& out, reading_notes& notes) {
    for (const hat_settings& hat : hats_of(out))
        if (holds_a_key(hat)) return;
    notes.notes.push_back({0, "holds no key at all: it sends nothing"});
}

// What a line reads after the words of its value, for the notes: the words
// passed over, and the note of a "button" value read in part.
void note_line(int number, const std::string& key, const std::string& value, const std::string& ignored,
               reading_notes& notes) {
    if (!ignored.empty()) notes.notes.push_back({number, ignored_words_note(key, value, ignored)});
    if (key != "button") return;
    std::string note = button_value_note(value, parse_button_number(value));
    if (!note.empty()) notes.notes.push_back({number, note});
}

// What the reader keeps from one line of a profile to the next, and where
// it puts what it reads.
struct profile_reader {
    profile_reader(profile_settings& into, std::string& message, reading_notes& reading)
        : out(into), error(message), notes(reading) {}
    profile_settings& out;
    std::string& error;   // the message of a refused line
    reading_notes& notes;
    std::string hint;     // the hint of a refused line, "" for none
    // Each hat's lines, the first hat's first; the hat the lines fill now.
    std::vector<hat_lines> lines = std::vector<hat_lines>(1);
    hat_settings* hat = &out;
    bool first_is_hat = false;  // the lines above the first section hold a line of a hat
    bool in_section() const { return hat != &out; }
};

// One line of a key and its value.
struct entry_line {
    entry_line(const std::string& line, int line_number) : text(line), number(line_number) {}
    const std::string& text;  // the whole line
    int number;
    std::string key, value;   // its first two words
    std::size_t rest_at = 0;  // where the words after the value begin
    std::string rest() const { return text.substr(rest_at); }
};

// The next line of `in` into `line`, without its line end; false for a
// read that stops short of the end, which is no end: never act on half a
// profile.
bool next_line(std::istream& in, std::string& line) {
    std::getline(in, line);
    if (in.bad() || (in.fail() && !in.eof())) return false;
    // A CR before the LF is part of the line end, as Windows' text mode
    // reads it, so that a profile written there reads the same here.
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// A "[NAME]" line, line `number`: the section `name` begins, and the lines
// after it fill its hat.
bool take_section(profile_reader& r, const std::string& line, const std::string& name, int number) {
    if (name.empty()) {
        r.error = "Invalid section " + quoted(line) + ": a section needs a name";
        return false;
    }
    for (const hat_settings& other : r.out.sections) {
        if (other.name == name) {
            r.error = "Section [" + quoted(name) + "] stands twice";
            return false;
        }
    }
    if (r.out.sections.size() >= static_cast<std::size_t>(max_profile_hats)) {
        r.error = too_many_sections();
        return false;
    }
    r.out.sections.emplace_back();
    r.out.sections.back().name = name;
    r.out.sections.back().line = number;
    r.hat = &r.out.sections.back();
    r.lines.push_back(hat_lines{number, 0});
    return true;
}

// A key of the whole profile's: false with its message in a section.
bool outside_sections(profile_reader& r, const std::string& key) {
    if (!r.in_section()) return true;
    r.error = whole_profile_key(key, *r.hat);
    return false;
}

// The words after the value, which the reader passes over ("hat buttons"
// reads them); "program" takes them into its value.
std::string words_passed_over(entry_line& e) {
    std::string ignored = e.key == "hat" && e.value == "buttons" ? "" : ignored_words(e.text, e.rest_at);
    if (e.key == "program" && !ignored.empty()) {
        std::size_t value_at = e.rest_at - e.value.size();
        e.value = e.text.substr(value_at, e.text.find(ignored, e.rest_at) + ignored.size() - value_at);
        ignored.clear();
    }
    return ignored;
}

// A setting's line, of the hat the lines fill or of the whole profile.
// `ignored`: the words after its value, for the hint of a "centre" value.
bool take_setting(profile_reader& r, const setting_key& setting, entry_line& e, const std::string& ignored) {
    if (setting.whole_profile && !outside_sections(r, e.key)) return false;
    std::string given = e.key == "centre" ? e.value : std::string();
    if (!setting.take(e.value, r.out, *r.hat)) {
        r.error = value_error(e.key, e.value);
        if (e.key == "centre") r.hint = keys_hint(given, ignored);
        return false;
    }
    if (e.key == "hat") r.lines.back().hat_line = e.number;
    if (e.key == "button-joystick") r.lines.back().button_joystick_line = e.number;
    return true;
}

// The sector whose name in a profile `key` holds from `name_at` on, the
// angle's or the word; total_sectors for none.
int sector_named(const std::string& key, std::size_t name_at) {
    int i = 0;
    while (i < total_sectors && key.compare(name_at, std::string::npos, sector_names[i][0]) != 0 &&
           key.compare(name_at, std::string::npos, sector_names[i][1]) != 0)
        ++i;
    return i;
}

// An "up" line or a sector's ("fwd", "up-a45"): its value into its cell of
// the hat the lines fill. `worded`: a value of press modes, which reads the
// words after it.
bool take_cell(profile_reader& r, const entry_line& e, bool& worded) {
    hat_settings& hat = *r.hat;
    int* letters = &hat.profile_up;
    key_chord* names = &hat.named_up;
    press_value* press = &hat.press_up;
    if (e.key != "up") {
        bool up_row = e.key.compare(0, 3, "up-") == 0;
        int row = up_row ? 1 : 0;
        // The sector's name is what follows the "up-", which may be nothing.
        int i = sector_named(e.key, up_row ? 3 : 0);
        if (i == total_sectors) {
            r.error = "Invalid key " + quoted(e.key);
            r.hint = key_hint(e.text, e.key, profile_keys());
            return false;
        }
        letters = &hat.profile[row][i];
        names = &hat.named[row][i];
        press = &hat.press[row][i];
    }
    if (read_value(e.key, e.value, e.rest(), *letters, *names, *press, r.error, worded)) return true;
    r.hint = value_hint(e.value, e.text, e.rest_at);
    return false;
}

// The line's key and its value into the hat the lines fill or into the
// whole profile. `hat_line`: the line is one of a hat's own, which above the
// first section makes those lines a hat; `worded` as take_cell's.
bool take_key(profile_reader& r, entry_line& e, const std::string& ignored, bool& hat_line, bool& worded) {
    hat_line = true;
    worded = false;
    if (e.key == "hat" && e.value == "buttons") {
        if (!take_hat_buttons(e.rest(), *r.hat, r.error)) return false;
        r.lines.back().hat_line = e.number;
        return true;
    }
    if (find_press_time(e.key)) {
        hat_line = false;
        return outside_sections(r, e.key) && take_press_time(e.key, e.value, e.rest(), r.out, r.error);
    }
    if (const setting_key* setting = find_setting(e.key)) {
        hat_line = setting->makes_a_hat;
        return take_setting(r, *setting, e, ignored);
    }
    return take_cell(r, e, worded);
}

// A line that is no section's, line `number`: a key and its value, and the
// notes of what the reader passes over in it.
bool take_entry(profile_reader& r, const std::string& line, int number) {
    entry_line e(line, number);
    if (!split_entry(line, e.key, e.value, e.rest_at)) {
        r.error = "Invalid Entry " + quoted(line);
        r.hint = entry_hint(line, profile_keys());
        return false;
    }
    if (!r.in_section() && r.out.line == 0) r.out.line = number;
    std::string ignored = words_passed_over(e);
    std::string taken = ignored.empty() && e.key != "button" ? std::string() : e.value;
    bool hat_line = true;
    bool worded = false;
    if (!take_key(r, e, ignored, hat_line, worded)) return false;
    if (worded) ignored.clear();
    note_line(number, e.key, taken, ignored, r.notes);
    if (!r.in_section() && hat_line) r.first_is_hat = true;
    return true;
}

}  // namespace

bool load_profile(std::istream& in, profile_settings& out, std::string& error, int& error_line, reading_notes& notes) {
    error_line = 0;
    notes = reading_notes();
    profile_reader reader(out, error, notes);
    // A refused profile: its hint, which a byte-order mark before the
    // first line's text outweighs, and no notes.
    std::string mark;  // the hint of a byte-order mark before the first line
    auto refuse = [&] {
        if (error_line != 1) mark.clear();
        notes.hint = mark.empty() ? std::move(reader.hint) : mark;
        notes.notes.clear();
        return false;
    };
    std::string line, name;
    for (int number = 1;; ++number) {
        if (in.eof()) {
            if (!finish_profile(out, reader.first_is_hat, reader.lines, error, error_line)) return refuse();
            note_no_key(out, notes);
            return true;
        }
        if (!next_line(in, line)) {
            error = "Failed to read the profile";
            error_line = 0;
            return refuse();
        }
        if (number == 1) mark = byte_order_mark_hint(line);
        if (line.empty() || line[0] == '#') continue;
        error_line = number;
        bool taken = section_line(line, name) ? take_section(reader, line, name, number)
                                              : take_entry(reader, line, number);
        if (!taken) return refuse();
        error_line = 0;
    }
}

bool load_profile(std::istream& in, profile_settings& out, std::string& error, int& error_line) {
    reading_notes notes;
    return load_profile(in, out, error, error_line, notes);
}

bool load_profile(std::istream& in, profile_settings& out, std::string& error) {
    int line = 0;
    return load_profile(in, out, error, line);
}

namespace {

// What a profile's path names when it is no plain file.
const char* kind_shown(file_kind kind) {
    switch (kind) {
    case file_kind::folder: return "a folder";
    case file_kind::named_pipe: return "a named pipe (FIFO)";
    case file_kind::device: return "a device";
    case file_kind::socket: return "a socket";
    default: return "no plain file";
    }
}

std::string refused_file_message(const std::string& path, small_file_result result, const small_file& file) {
    std::string head = path + " is not read: ";
    if (result == small_file_result::not_plain) return head + "a profile is a plain file, and this is " + kind_shown(file.kind);
    if (result == small_file_result::too_large)
        return head + "a profile holds at most 1 MiB (" + std::to_string(max_profile_bytes) + " bytes), and this holds " +
               (file.size > 0 ? std::to_string(file.size) + " bytes" : std::string("more"));
    return head + "it changed while it was read, " + std::to_string(profile_read_attempts) + " times in a row";
}

}  // namespace

file_reading read_profile_file(const std::string& path, profile_settings& out, std::string& text,
                               std::string& error, int& error_line, file_stamp* stamp, reading_notes* notes) {
    reading_notes none;
    if (!notes) notes = &none;
    *notes = reading_notes();
    error_line = 0;
    text.clear();
    small_file file;
    small_file_result result = small_file_result::changed;
    // A save under way: read again once it is whole, a few times at most.
    for (int attempt = 0; attempt < profile_read_attempts && result == small_file_result::changed; ++attempt)
        result = read_small_file(path, max_profile_bytes, file);
    if (stamp) *stamp = file_stamp{file.kind, file.size};
    switch (result) {
    case small_file_result::read: break;
    case small_file_result::cannot_open: error = "Failed to read file " + path; return file_reading::unreadable;
    case small_file_result::read_failed: error = "Failed to read the profile"; return file_reading::read_failed;
    default: error = refused_file_message(path, result, file); return file_reading::refused;
    }
    text = std::move(file.bytes);
    std::istringstream in(text);
    return load_profile(in, out, error, error_line, *notes) ? file_reading::good : file_reading::bad;
}

const std::vector<std::string>& profile_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const auto& setting : setting_keys) all.push_back(setting.name);
        for (const auto& time : press_times) all.push_back(time.key);
        all.push_back("up");
        for (const char* prefix : {"", "up-"})
            for (const auto& names : sector_names)
                for (const char* name : names) all.push_back(std::string(prefix) + name);
        return all;
    }();
    return keys;
}
