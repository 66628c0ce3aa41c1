// Prints the profile editor's tables as one JSON object, from the program's
// own tables: the keys of a profile, the sector names, the direction
// letters and the keys they send, the key names, the limits of the values,
// and the reader's messages for refused values. The build inlines it into
// editor.html, so that the page and the program cannot drift.
//
// The messages are the reader's own: each form is read off a refused line
// with sample parts, which become placeholders ("{key}"); the form is then
// filled with other samples and must give the reader's message for those as
// well, else this program fails and so does the build.
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/key_names.h"
#include "core/model.h"
#include "core/quote.h"
#include "profile/profile.h"
#include "platform/stick.h"

namespace {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            // Also <, > and &, so that the text can stand inside a <script>.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json_string(items[i]);
    return out + "]";
}

// The reader's message for a profile's text; empty when it accepts it.
std::string reader_message(const std::string& text) {
    std::istringstream in(text);
    profile_settings p;
    std::string error;
    return load_profile(in, p, error) ? std::string() : error;
}

// One form of message: the profile text that draws it from the reader for
// given parts, and the parts' names.
struct message_form {
    const char* name;
    std::vector<std::string> placeholders;
    std::function<std::string(const std::vector<std::string>&)> text;
    std::vector<std::string> first_sample, second_sample;
};

std::string filled(const std::string& form, const std::vector<std::string>& placeholders,
                   const std::vector<std::string>& parts) {
    std::string out = form;
    for (std::size_t i = 0; i < placeholders.size(); ++i) {
        std::size_t at = out.find(placeholders[i]);
        if (at != std::string::npos) out.replace(at, placeholders[i].size(), parts[i]);
    }
    return out;
}

// The form of the message, each sample part replaced, left to right, by its
// placeholder; empty when the message does not hold the parts in order or
// the form does not give the reader's message for the second samples.
std::string message_template(const message_form& form) {
    std::string message = reader_message(form.text(form.first_sample));
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < form.placeholders.size(); ++i) {
        std::size_t at = message.find(form.first_sample[i], from);
        if (message.empty() || at == std::string::npos) return "";
        out += message.substr(from, at - from) + form.placeholders[i];
        from = at + form.first_sample[i].size();
    }
    out += message.substr(from);
    std::string second = reader_message(form.text(form.second_sample));
    if (second.empty() || filled(out, form.placeholders, form.second_sample) != second) return "";
    return out;
}

const std::vector<message_form>& message_forms() {
    using parts = const std::vector<std::string>&;
    static const std::vector<message_form> forms = {
        {"entry", {"{line}"}, [](parts p) { return p[0]; }, {"Qz"}, {"Zq"}},
        {"key", {"{key}"}, [](parts p) { return p[0] + " F"; }, {"Qz"}, {"fwdd"}},
        {"value", {"{value}", "{key}"}, [](parts p) { return p[1] + " " + p[0]; }, {"Qz", "mode"},
         {"Numpad88", "fwd"}},
        {"position", {"{key}", "{char}"}, [](parts p) { return p[0] + " " + p[1] + "F"; }, {"fwd", "x"},
         {"up-bck", "z"}},
        {"combination", {"{first}", "{second}", "{key}"}, [](parts p) { return p[2] + " " + p[0] + p[1]; },
         {"L", "R", "fwd"}, {"U", "D", "up"}},
        {"hat_buttons_count", {"{shown}", "{count}"}, [](parts p) { return "hat " + p[0]; },
         {"buttons 1 2 3", "3"}, {"buttons 5", "1"}},
        {"hat_buttons_number", {"{shown}", "{number}"}, [](parts p) { return "hat " + p[0]; },
         {"buttons 1 2 3 200", "200"}, {"buttons 0 1 2 3", "0"}},
        {"hat_buttons_twice", {"{shown}", "{number}"}, [](parts p) { return "hat " + p[0]; },
         {"buttons 1 2 1 3", "1"}, {"buttons 4 5 6 6", "6"}},
        {"hat_buttons_up", {"{shown}", "{number}"},
         [](parts p) { return "button " + p[1] + "\nhat " + p[0]; }, {"buttons 1 2 3 4", "2"},
         {"buttons 9 8 7 6", "7"}},
        // The sections'.
        {"section_unnamed", {"{line}"}, [](parts p) { return p[0]; }, {"[]"}, {"[  ]"}},
        {"section_twice", {"{name}"}, [](parts p) { return "[" + p[0] + "]\nhat 2\n[" + p[0] + "]"; }, {"Qz"},
         {"Zq x"}},
        {"section_key", {"{key}", "{name}"}, [](parts p) { return "[" + p[1] + "]\n" + p[0] + " x"; }, {"mode", "Qz"},
         {"poll", "Zq x"}},
        // The hats' labels as hat_label gives them, which these parts are.
        {"same_hat", {"{second}", "{hat}", "{first}"},
         [](parts p) { return p[2] + "\nhat " + p[1] + "\n" + p[0] + "\nhat " + p[1]; }, {"[Bb]", "2", "[Aa]"},
         {"[Dd]", "3", "[Cc]"}},
        // The press modes' and their times'.
        {"mode_needs_keys", {"{value}", "{key}", "{word}"}, [](parts p) { return p[1] + " " + p[0]; },
         {"tap", "fwd", "tap"}, {"KeyA long", "up-bck", "long"}},
        {"no_mode_word", {"{value}", "{key}", "{word}"}, [](parts p) { return p[1] + " " + p[0]; },
         {"tapp F1", "fwd", "tapp"}, {"KeyA long toogle KeyB", "left", "toogle"}},
        {"short_before_long", {"{value}", "{key}"}, [](parts p) { return p[1] + " " + p[0]; }, {"long KeyB", "a90"},
         {"long F", "up"}},
        {"stands_after", {"{value}", "{key}", "{word}"}, [](parts p) { return p[1] + " " + p[0]; },
         {"tap KeyA long KeyB KeyC", "left", "KeyC"}, {"hold F Qz", "up", "Qz"}},
        {"time_range", {"{value}", "{key}", "{number}", "{min}", "{max}"},
         [](parts p) { return p[1] + " " + p[0]; }, {"5", "tap-time", "5", "10", "1000"},
         {"400 19", "repeat-time", "19", "20", "5000"}},
        {"time_count_one", {"{value}", "{key}", "{min}", "{max}"}, [](parts p) { return p[1] + " " + p[0]; },
         {"50 60", "tap-time", "10", "1000"}, {"300 301", "long-time", "100", "5000"}},
        {"time_count_two", {"{value}", "{min}", "{max}"}, [](parts p) { return "repeat-time " + p[0]; },
         {"400", "20", "5000"}, {"1 2 3", "20", "5000"}},
        // An up button's joystick in a hat without an up button.
        {"button_joystick_alone", {}, [](parts) { return "button-joystick Stick\n"; }, {}, {}},
        {"button_joystick_alone_in_section", {"{name}"}, [](parts p) { return "[" + p[0] + "]\nbutton-joystick Stick\n"; },
         {"Qz"}, {"Zq x"}},
        {"same_button", {"{second}", "{button}", "{first}"},
         [](parts p) { return p[2] + "\nhat buttons 1 2 3 " + p[1] + "\n" + p[0] + "\nhat buttons 5 6 7 " + p[1]; },
         {"[Bb]", "4", "[Aa]"}, {"[Dd]", "9", "[Cc]"}},
    };
    return forms;
}

// A good value of each setting, to learn from the reader where the setting
// may stand.
const struct {
    const char* key;
    const char* value;
} setting_probes[] = {
    {"mode", "normal"}, {"button", "2"},   {"debug", "no"}, {"poll", "100"},
    {"joystick", "0"},  {"program", "x.exe"}, {"hat", "1"}, {"centre", "none"},
    {"tap-time", "50"}, {"repeat-time", "400 100"}, {"long-time", "300"},
};

// The words that the reader takes as a value of each setting of a few words.
const struct {
    const char* key;
    std::vector<std::string> candidates;
} word_settings[] = {
    {"mode", {"normal", "numpad"}},
    {"debug", {"yes", "no"}},
};

}  // namespace

int main() {
    std::ostringstream out;
    out << "{\n";
    out << "  \"profile_keys\": " << json_list(profile_keys()) << ",\n";

    out << "  \"sectors\": [";
    for (int i = 0; i < total_sectors; ++i)
        out << (i ? ", " : "") << "{\"angle\": " << json_string(sector_names[i][0])
            << ", \"word\": " << json_string(sector_names[i][1]) << "}";
    out << "],\n";

    // The letters in the reader's order, with the key each sends in either
    // mode; the pairs are neighbours (L R, U D, F B).
    out << "  \"letters\": [";
    for (int i = 0; i < total_directions; ++i) {
        const key_name* key = key_of_virtual_key(direction_keys[i]);
        const key_name* twin = key ? keypad_twin(*key) : nullptr;
        if (!key || !twin) {
            std::cerr << "editor_tables: the letter " << direction_letters[i] << " has no key of the table\n";
            return 1;
        }
        out << (i ? ", " : "") << "{\"letter\": \"" << direction_letters[i]
            << "\", \"normal\": " << json_string(key->name) << ", \"numpad\": " << json_string(twin->name) << "}";
    }
    out << "],\n";
    const key_name* home = find_key("Home");
    out << "  \"centre_of_old\": {\"normal\": " << json_string(home->name)
        << ", \"numpad\": " << json_string(keypad_twin(*home)->name) << "},\n";

    out << "  \"key_names\": [\n";
    for (std::size_t i = 0; i < key_count; ++i) {
        const key_name& k = key_table[i];
        char scan[16];
        std::snprintf(scan, sizeof scan, "%s%02X", k.extended ? "E0" : "", k.scan);
        out << "    {\"name\": " << json_string(k.name) << ", \"scan\": \"" << scan << "\", \"linux\": " << k.linux_code
            << ", \"modifier\": " << (k.modifier ? "true" : "false") << "}" << (i + 1 < key_count ? "," : "") << "\n";
    }
    out << "  ],\n";
    out << "  \"aliases\": [";
    for (std::size_t i = 0; i < alias_count; ++i)
        out << (i ? ", " : "") << "{\"name\": " << json_string(key_aliases[i].name)
            << ", \"key\": " << json_string(key_aliases[i].key) << "}";
    out << "],\n";

    // How a message quotes a text of the profile: at most this many
    // characters, and the mark after a cut.
    out << "  \"quote\": {\"max_characters\": " << max_quoted_characters
        << ", \"cut_mark\": " << json_string(quote_cut_mark) << "},\n";
    out << "  \"max_chord_keys\": " << max_chord_keys << ",\n";
    out << "  \"max_hats\": " << max_hats << ",\n";
    out << "  \"max_buttons\": " << max_buttons << ",\n";
    out << "  \"default_poll\": " << default_poll_interval << ",\n";

    // The press modes: the mode words, and each time's range and defaults.
    out << "  \"mode_words\": " << json_list(std::vector<std::string>(press_mode_words, press_mode_words + press_mode_word_count))
        << ",\n";
    out << "  \"press_times\": [";
    const profile_settings defaults;
    for (int i = 0; i < press_time_count; ++i) {
        const press_time_key& t = press_times[i];
        std::string shown = std::to_string(defaults.*t.fields[0]);
        if (t.fields[1]) shown += " " + std::to_string(defaults.*t.fields[1]);
        out << (i ? ", " : "") << "{\"key\": " << json_string(t.key) << ", \"count\": " << (t.fields[1] ? 2 : 1)
            << ", \"min\": " << t.min << ", \"max\": " << t.max << ", \"default\": " << json_string(shown) << "}";
    }
    out << "],\n";

    out << "  \"choices\": {";
    for (const auto& setting : word_settings) {
        std::vector<std::string> taken;
        for (const std::string& word : setting.candidates)
            if (reader_message(std::string(setting.key) + " " + word).empty()) taken.push_back(word);
        out << (&setting == word_settings ? "" : ", ") << json_string(setting.key) << ": " << json_list(taken);
    }
    out << "},\n";

    // Which settings belong to the whole profile: a section refuses them.
    std::vector<std::string> whole_profile;
    for (const auto& probe : setting_probes) {
        std::string line = std::string(probe.key) + " " + probe.value;
        if (!reader_message(line).empty()) {
            std::cerr << "editor_tables: the reader refuses \"" << line << "\"\n";
            return 1;
        }
        if (!reader_message("[S]\n" + line).empty()) whole_profile.push_back(probe.key);
    }
    out << "  \"whole_profile_keys\": " << json_list(whole_profile) << ",\n";
    hat_settings unnamed, named;
    named.name = "{name}";
    out << "  \"max_profile_hats\": " << max_profile_hats << ",\n";
    out << "  \"hat_labels\": {\"first\": " << json_string(hat_label(unnamed))
        << ", \"section\": " << json_string(hat_label(named)) << "},\n";
    std::string too_many;
    for (int i = 0; i <= max_profile_hats; ++i) too_many += "[S" + std::to_string(i) + "]\n";
    out << "  \"too_many_sections\": " << json_string(reader_message(too_many)) << ",\n";

    out << "  \"messages\": {";
    bool first = true;
    for (const message_form& form : message_forms()) {
        std::string text = message_template(form);
        if (text.empty()) {
            std::cerr << "editor_tables: the reader's message \"" << reader_message(form.text(form.first_sample))
                      << "\" is not of the form " << form.name << " with its parts\n";
            return 1;
        }
        out << (first ? "\n" : ",\n") << "    " << json_string(form.name) << ": " << json_string(text);
        first = false;
    }
    out << "\n  }\n}\n";
    std::cout << out.str();
    return 0;
}
