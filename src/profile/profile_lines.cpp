#include "profile/profile_lines.h"

#include <cstddef>

#include "core/quote.h"
#include "profile/key_values.h"
#include "profile/line_words.h"
#include "profile/settings.h"

namespace {

// What a line reads after the words of its value, for the notes: the words
// passed over, and the note of a "button" value read in part.
void note_line(int number, const std::string& key, const std::string& value, const std::string& ignored,
               reading_notes& notes) {
    if (!ignored.empty()) notes.notes.push_back({number, ignored_words_note(key, value, ignored)});
    if (key != "button") return;
    std::string note = button_value_note(value, parse_button_number(value));
    if (!note.empty()) notes.notes.push_back({number, note});
}

// One line of a key and its value.
struct entry_line {
    entry_line(const std::string& line, int line_number) : text(line), number(line_number) {}
    const std::string& text;  // the whole line
    int number;
    std::string key, value;   // its first two words
    std::size_t rest_at = 0;  // where the words after the value begin
    std::string rest() const { return text.substr(rest_at); }
};

}  // namespace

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

namespace {

// A line of the whole profile's in a section.
std::string whole_profile_key(const std::string& key, const hat_settings& hat) {
    return "Invalid key " + quoted(key) + " in section [" + quoted(hat.name) +
           "]: it belongs to the whole profile, above the first section";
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
    if (const press_time_key* time = find_press_time(e.key)) {
        hat_line = false;
        return outside_sections(r, e.key) && take_press_time(*time, e.value, e.rest(), r.out, r.error);
    }
    if (const setting_key* setting = find_setting(e.key)) {
        hat_line = setting->makes_a_hat;
        return take_setting(r, *setting, e, ignored);
    }
    return take_cell(r, e, worded);
}

}  // namespace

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
