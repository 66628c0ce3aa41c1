// fuzz_profile: arbitrary bytes as a profile. The reader must either accept
// them without a word, leaving only possible masks in the tables, or refuse
// them with exactly one message line in one of its own forms. Anything else
// (a second message, a message split over lines, a crash, undefined
// behaviour under the sanitizers) aborts the run with the input saved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <iostream>
#include <sstream>
#include <string>

#include "core/key_names.h"
#include "core/model.h"
#include "profile/profile.h"

namespace {

const char* const sector_names[] = {"a0",   "fwd",       "a45",  "fwd-right", "a90",  "right",
                                    "a135", "bck-right", "a180", "bck",       "a225", "bck-left",
                                    "a270", "left",      "a315", "fwd-left"};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// A key that takes direction letters: "up", a sector name, "up-" and a
// sector name.
bool is_direction_key(const std::string& key) {
    if (key == "up") return true;
    std::string name = key.compare(0, 3, "up-") == 0 ? key.substr(3) : key;
    for (const char* s : sector_names)
        if (name == s) return true;
    return false;
}

bool is_time_key(const std::string& key) { return key == "tap-time" || key == "repeat-time" || key == "long-time"; }

bool is_known_key(const std::string& key) {
    return key == "mode" || key == "button" || key == "debug" || key == "poll" || key == "joystick" ||
           key == "program" || key == "hat" || key == "centre" || key == "button-joystick" || is_time_key(key) ||
           is_direction_key(key);
}

bool is_mode_word(const std::string& w) { return w == "hold" || w == "tap" || w == "repeat" || w == "toggle"; }

bool all_digits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

// The values the reader must take for each setting with a fixed set.
bool good_setting(const std::string& key, const std::string& v) {
    if (key == "mode") return v == "numpad" || v == "normal";
    if (key == "debug") return v == "yes" || v == "no";
    if (key == "hat") {
        // Digits alone, 1 to 4, leading zeros allowed.
        if (v.empty() || !all_digits(v)) return false;
        std::size_t first = v.find_first_not_of('0');
        return first != std::string::npos && v.size() - first == 1 && v[first] <= '4';
    }
    if (key == "poll") {
        if (v.empty() || !all_digits(v)) return false;
        std::size_t first = v.find_first_not_of('0');
        if (first == std::string::npos) return false;
        std::string n = v.substr(first);
        return n.size() < 4 || n == "1000";
    }
    // joystick and button-joystick: any value, unless it ends in "#" and
    // digits that are no count from 1 to 99.
    std::size_t hash = v.rfind('#');
    if (hash == std::string::npos) return true;
    std::string n = v.substr(hash + 1);
    if (!all_digits(n)) return true;
    return !n.empty() && n.size() <= 2 && n != "0" && n != "00";
}

// A token as the reader splits lines: bytes other than white space and LF.
bool is_token(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (is_blank(c) || c == '\n') return false;
    return true;
}

int count_tokens(const std::string& line) {
    int n = 0;
    bool in_token = false;
    for (char c : line) {
        bool blank = is_blank(c);
        if (!blank && !in_token) ++n;
        in_token = !blank;
    }
    return n;
}

bool is_direction_letter(char c) {
    for (int j = 0; j < total_directions; ++j)
        if (direction_letters[j] == c) return true;
    return false;
}

// At most one member of each axis pair, and no bit above the six directions.
bool is_possible_mask(int m) {
    if (m & ~63) return false;
    for (int k = 0; k < total_directions; k += 2)
        if (((m >> k) & 3) == 3) return false;
    return true;
}

// Whether text is one whole line of the profile: it starts the data or
// follows an LF, and it ends the data or is followed by one.
bool is_line_of(const std::string& text, const std::string& data) {
    for (std::size_t p = data.find(text); p != std::string::npos; p = data.find(text, p + 1)) {
        bool starts = p == 0 || data[p - 1] == '\n';
        std::size_t end = p + text.size();
        // A line ends at an LF, at a CR LF (the CR is no part of it) or at
        // the end of the data.
        bool lf = end < data.size() && data[end] == '\n';
        bool crlf = end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n';
        bool ends = end == data.size() || crlf || (lf && (text.empty() || text.back() != '\r'));
        if (starts && ends) return true;
    }
    return false;
}

// Whether text begins a line of the profile and that line goes on past it:
// what a quote cut short holds of its line.
bool begins_line_of(const std::string& text, const std::string& data) {
    for (std::size_t p = data.find(text); p != std::string::npos; p = data.find(text, p + 1)) {
        std::size_t end = p + text.size();
        if ((p == 0 || data[p - 1] == '\n') && end < data.size() && data[end] != '\n') return true;
    }
    return false;
}

// A quote of the profile's text: at most 80 characters, which are at most
// 320 bytes, or that many and "..." for the rest of a longer text. `q`
// loses the mark when it was cut; "" when it is good, else what is wrong.
const char* take_quote(std::string& q, bool& cut) {
    const std::size_t most = 80 * 4;
    cut = q.size() > 80 && q.compare(q.size() - 3, 3, "...") == 0;
    if (cut) q.resize(q.size() - 3);
    if (q.size() > most) return "a quote of more than 80 characters";
    return "";
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

[[noreturn]] void fault(const char* what, const std::string& err, const std::string& out) {
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    std::fprintf(stderr, "standard error (%zu bytes): ", err.size());
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fprintf(stderr, "\nstandard output (%zu bytes): ", out.size());
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Checks one message of a refused profile: what each form quotes must be
// what the reader could have found in the data. Returns what is wrong, or
// nullptr.
const char* check_message(const std::string& msg, const std::string& data) {
    // One line: the LF at the end is its only one. The quoted key, value or
    // line may hold any other byte (CR, NUL, anything), but never an LF,
    // since the reader splits its input at every LF.
    if (msg.empty() || msg.back() != '\n') return "the message does not end with a line end";
    if (msg.find('\n') != msg.size() - 1) return "the message is more than one line";
    std::string body = msg.substr(0, msg.size() - 1);

    const std::string entry = "Invalid Entry ", value = "Invalid value ", key = "Invalid key ",
                      position = "Invalid position for ", combination = "Invalid combination of ";
    // The messages of sections: each quotes a name that a section line of
    // the profile holds, or a section line itself.
    const std::string belongs = ": it belongs to the whole profile, above the first section",
                      no_name = ": a section needs a name", twice = " stands twice",
                      too_many = "Too many sections: a profile holds at most 16 hats",
                      shared = ": two hats cannot read one",
                      no_up_button = ": it says which joystick the up button is on, and the hat has no up button (a button line)";
    if (body == too_many) return nullptr;
    if (starts_with(body, "Invalid section ") && ends_with(body, no_name)) {
        std::string line = body.substr(16, body.size() - 16 - no_name.size());
        bool cut = false;
        if (*take_quote(line, cut)) return take_quote(line, cut);
        if (!(cut ? begins_line_of(line, data) : is_line_of(line, data)) || line[0] != '[')
            return "a section without a name that is no line of the profile";
        return nullptr;
    }
    if (starts_with(body, "Section [") && ends_with(body, twice)) {
        // The name as the line holds it, without the blanks around it.
        std::string name = body.substr(9, body.size() - 10 - twice.size());
        bool cut = false;
        if (*take_quote(name, cut)) return take_quote(name, cut);
        if (data.find(name) == std::string::npos)
            return "a section twice whose name the profile does not hold";
        return nullptr;
    }
    if (starts_with(body, key) && ends_with(body, belongs)) {
        std::size_t in = body.find(" in section [");
        if (in == std::string::npos) return "a key of the whole profile in a section without its section";
        std::string k = body.substr(key.size(), in - key.size());
        if (k != "mode" && k != "debug" && k != "poll" && k != "program" && !is_time_key(k))
            return "a key of a hat reported as belonging to the whole profile";
        return nullptr;
    }
    if (starts_with(body, key + "button-joystick") && ends_with(body, no_up_button)) {
        if (data.find("button-joystick") == std::string::npos) return "a button-joystick refused that the profile lacks";
        return nullptr;
    }
    if (ends_with(body, shared)) {
        if (body.find(" of the same joystick as ") == std::string::npos || body.find(" reads ") == std::string::npos)
            return "two hats on one hat without the hats";
        return nullptr;
    }
    if (starts_with(body, entry)) {
        std::string line = body.substr(entry.size());
        bool cut = false;
        if (*take_quote(line, cut)) return take_quote(line, cut);
        if (line.empty() || line[0] == '#') return "an empty line or a comment reported as an entry";
        if (count_tokens(line) >= 2) return "a line of two tokens reported as an invalid entry";
        if (!(cut ? begins_line_of(line, data) : is_line_of(line, data)))
            return "the invalid entry quoted is no line of the profile";
        return nullptr;
    }
    if (starts_with(body, value)) {
        for (const char* k : {"mode", "debug", "poll", "joystick", "hat", "button-joystick"}) {
            std::string tail = std::string(" of a key ") + k;
            if (!ends_with(body, tail)) continue;
            std::string v = body.substr(value.size(), body.size() - value.size() - tail.size());
            bool cut = false;
            if (*take_quote(v, cut)) return take_quote(v, cut);
            if (!is_token(v)) return "the invalid value is no token";
            if (!cut && good_setting(k, v)) return "a good value refused";
            return nullptr;
        }
        // "hat buttons F R B L" refused: the numbers and why.
        if (starts_with(body, value + "buttons") && body.find(" of a key hat: ") != std::string::npos) return nullptr;
        // A value of a press mode or a time, and why: the key is a
        // direction key or a time, and the reason one of the reader's. The
        // value, and the word the reason names, may hold anything but an LF.
        for (std::size_t of = body.find(" of a key "); of != std::string::npos; of = body.find(" of a key ", of + 1)) {
            std::size_t why = body.find(": ", of);
            if (why == std::string::npos) break;
            std::string k = body.substr(of + 10, why - of - 10), reason = body.substr(why + 2);
            if (is_time_key(k) && ends_with(reason, " ms") &&
                (reason.find(" is no time from ") != std::string::npos || starts_with(reason, "one time is needed, ") ||
                 starts_with(reason, "two times are needed, ")))
                return nullptr;
            if (!is_direction_key(k)) continue;
            const std::string needs = " needs the keys after it", none = " is no mode word (hold, tap, repeat, toggle)";
            if (ends_with(reason, needs)) {
                std::string w = reason.substr(0, reason.size() - needs.size());
                if (!is_mode_word(w) && w != "long") return "keys missing after a word that is no mode word";
                return nullptr;
            }
            if (ends_with(reason, none)) {
                if (is_mode_word(reason.substr(0, reason.size() - none.size()))) return "a mode word refused as none";
                return nullptr;
            }
            if (ends_with(reason, " stands after the keys") || reason == "the keys of the short press come before long")
                return nullptr;
        }
        // A value of key names: the name that is no key, or the whole value
        // for a "+" without a name or too many keys.
        std::string tail = " of a key ";
        std::size_t at = body.rfind(tail);
        if (at != std::string::npos) {
            std::string k = body.substr(at + tail.size());
            std::string v = body.substr(value.size(), at - value.size());
            if (k != "centre" && !is_direction_key(k))
                return "an invalid value for a key other than mode, debug, poll, joystick, hat, centre and the directions";
            bool cut = false;
            if (*take_quote(v, cut)) return take_quote(v, cut);
            if (!is_token(v)) return "the invalid value is no token";
            if (!cut && v.find('+') == std::string::npos && find_key(v)) return "a key name refused";
            return nullptr;
        }
        return "an invalid value for a key other than mode, debug, poll, joystick and hat";
    }
    if (starts_with(body, key)) {
        std::string k = body.substr(key.size());
        bool cut = false;
        if (*take_quote(k, cut)) return take_quote(k, cut);
        if (!is_token(k)) return "the invalid key is no token";
        if (!cut && is_known_key(k)) return "a known key reported as invalid";
        return nullptr;
    }
    if (starts_with(body, position)) {
        // The key, "=", and the one byte that is no direction letter.
        if (body.size() < position.size() + 3 || body[body.size() - 2] != '=')
            return "an invalid position message without key=character";
        std::string k = body.substr(position.size(), body.size() - position.size() - 2);
        char c = body.back();
        if (!is_direction_key(k)) return "an invalid position for a key that takes no letters";
        if (is_direction_letter(c) || is_blank(c)) return "a direction letter or blank reported as invalid";
        return nullptr;
    }
    if (starts_with(body, combination)) {
        const char* pairs[] = {"L and R for ", "U and D for ", "F and B for "};
        for (const char* p : pairs) {
            std::string head = combination + p;
            if (!starts_with(body, head)) continue;
            if (!is_direction_key(body.substr(head.size())))
                return "an invalid combination for a key that takes no letters";
            return nullptr;
        }
        return "an invalid combination of letters that are no axis pair";
    }
    // The read-error message belongs to the reader too, but a string
    // stream cannot fail to read.
    return "a message that is none of the reader's";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // The reader's list of keys and this oracle's must agree.
    static const bool keys_agree = [] {
        for (const std::string& key : profile_keys())
            if (!is_known_key(key)) fault(("a key the oracle does not know: " + key).c_str(), "", "");
        return true;
    }();
    (void)keys_agree;
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    profile_settings p;
    std::string error;
    int error_line = -1;

    std::istringstream in(data);
    std::ostringstream err, out;
    std::streambuf* real_err = std::cerr.rdbuf(err.rdbuf());
    std::streambuf* real_out = std::cout.rdbuf(out.rdbuf());
    reading_notes notes;
    int result = load_profile(in, p, error, error_line, notes) ? 1 : 0;
    // The reader prints nothing; its message is what start-up prints, and
    // its hint goes on a line of its own after it.
    if (result == 0) err << error << '\n';
    std::cerr.rdbuf(real_err);
    std::cout.rdbuf(real_out);

    // The same bytes as a file, through the checks and the reading of a
    // profile file: the same verdict, message and line, the same bytes.
    static const std::string file = [] {
        char pattern[] = "/tmp/fuzz_profile_XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) fault("no file to write", "", "");
        close(fd);
        return std::string(pattern);
    }();
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        if (std::fwrite(data.data(), 1, data.size(), f) != data.size()) fault("the file was not written", "", "");
        std::fclose(f);
    } else {
        fault("the file was not written", "", "");
    }
    profile_settings from_file;
    std::string text, file_error;
    int file_line = -1;
    file_reading reading = read_profile_file(file, from_file, text, file_error, file_line);
    if (reading != (result == 1 ? file_reading::good : file_reading::bad))
        fault("a file of the same bytes read otherwise", file_error, "");
    if (text != data) fault("the bytes read from the file are not the bytes written", file_error, "");
    if (file_error != error || file_line != error_line)
        fault("a file of the same bytes gave another message or line", file_error, error);

    const std::string e = err.str(), o = out.str();
    if (!o.empty()) fault("the reader wrote to standard output", e, o);
    if (result == 0 && e != error + '\n') fault("the reader wrote to standard error", e, o);
    if (result == 0 && error != "Failed to read the profile" && error_line < 1) fault("a message without its line", e, o);
    // A hint and a note are one line each, and the hint a refused line's.
    if (notes.hint.find('\n') != std::string::npos) fault("a hint of more than one line", e, o);
    if (result == 1 && !notes.hint.empty()) fault("a hint for an accepted profile", e, o);
    if (result == 0 && !notes.notes.empty()) fault("notes of a refused profile", e, o);
    for (const profile_note& note : notes.notes)
        if (note.text.empty() || note.text.find('\n') != std::string::npos || note.line < 0)
            fault("a note that is not one line", e, o);
    if (result == 1) {
        if (!e.empty()) fault("an accepted profile gave a message", e, o);
        if (!in.eof()) fault("a profile accepted before the end of the stream", e, o);
        if (error_line != 0) fault("an accepted profile with a bad line", e, o);
        if (hat_count(p) < 1 || hat_count(p) > max_profile_hats) fault("an accepted profile of no hat or too many", e, o);
        for (const hat_settings& h : hats_of(p)) {
            for (const auto& row : h.profile)
                for (int cell : row)
                    if (!is_possible_mask(cell)) fault("an accepted profile left an impossible mask", e, o);
            if (!is_possible_mask(h.profile_up)) fault("an accepted profile left an impossible up mask", e, o);
            // A cell holds letters or names, never both; a chord holds rows of
            // the table, each once.
            auto chord_ok = [](const key_chord& c) {
                if (c.count > max_chord_keys) return false;
                for (int i = 0; i < c.count; ++i) {
                    if (c.rows[i] >= key_count) return false;
                    for (int j = 0; j < i; ++j)
                        if (c.rows[j] == c.rows[i]) return false;
                }
                return true;
            };
            for (int row = 0; row < 2; ++row)
                for (int s = 0; s < total_sectors; ++s)
                    if (!chord_ok(h.named[row][s]) || (!h.named[row][s].empty() && h.profile[row][s] != 0))
                        fault("an accepted profile left a cell of letters and names", e, o);
            if (!chord_ok(h.named_up) || !chord_ok(h.centre_keys) || (!h.named_up.empty() && h.profile_up != 0))
                fault("an accepted profile left a bad chord", e, o);
            if (h.hat < 0 || h.hat > 4) fault("an accepted hat outside 0 to 4", e, o);
        }
        if ((p.use_extended != 0 && p.use_extended != 1) || (p.print_log != 0 && p.print_log != 1))
            fault("a setting other than 0 or 1", e, o);
        if (p.poll_interval < 1 || p.poll_interval > 1000) fault("a poll interval outside 1 to 1000", e, o);
    } else if (result == 0) {
        if (const char* wrong = check_message(e, data)) fault(wrong, e, o);
    } else {
        fault("a result other than 0 and 1", e, o);
    }
    return 0;
}
