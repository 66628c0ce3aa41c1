#include "profile.h"

#include <climits>
#include <cstddef>
#include <iostream>
#include <utility>

#include "choice.h"
#include "model.h"

namespace {

// The C locale's white space, less the line feed that ends every line.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The first two tokens of line; returns how many of them there are (0 to 2).
int split_entry(const std::string& line, std::string& key, std::string& value) {
    std::string* tokens[2] = {&key, &value};
    std::size_t pos = 0;
    int found = 0;
    while (found < 2) {
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos == line.size()) break;
        std::size_t end = pos;
        while (end < line.size() && !is_blank(line[end])) ++end;
        tokens[found++]->assign(line, pos, end - pos);
        pos = end;
    }
    return found;
}

void profile_error(std::string key, std::string value) {
    std::cerr << "Invalid value " << value << " of a key " << key << std::endl;
}

// A "poll" value: decimal digits only, 1 to 1000; 0 for anything else.
int parse_poll_interval(const std::string& value) {
    if (value.empty()) return 0;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        if (n > 1000) return 0;
    }
    return n;
}

}  // namespace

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

int read_profile(std::string key, std::string value, int& out) {
    out = 0;
    for (char c : value) {
        int j = 0;
        while (j < total_directions && cdir[j] != c) ++j;
        if (j == total_directions) {
            std::cerr << "Invalid position for " << key << "=" << c << std::endl;
            return 0;
        }
        out |= 1 << j;
    }
    for (int k = 0; k < total_directions; k += 2) {
        if (((out >> k) & 3) == 3) {
            std::cerr << "Invalid combination of " << cdir[k] << " and " << cdir[k + 1]
                      << " for " << key << std::endl;
            return 0;
        }
    }
    return 1;
}

int load_profile(std::istream& in) {
    std::string line, key, value;
    for (;;) {
        if (in.eof()) return 1;
        std::getline(in, line);
        // A read that stops short of the end is no end: never act on half a
        // profile.
        if (in.bad() || (in.fail() && !in.eof())) {
            std::cerr << "Failed to read the profile" << std::endl;
            return 0;
        }
        // A CR before the LF is part of the line end, as Windows' text mode
        // reads it, so that a profile written there reads the same here.
        if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (split_entry(line, key, value) < 2) {
            std::cerr << "Invalid Entry " << line << std::endl;
            return 0;
        }
        if (key == "mode") {
            if (value == "numpad") {
                use_extended = 0;
            } else if (value == "normal") {
                use_extended = 1;
            } else {
                profile_error(key, value);
                return 0;
            }
        } else if (key == "button") {
            button_no = parse_button_number(value);
        } else if (key == "debug") {
            if (value == "yes") {
                print_log = 1;
            } else if (value == "no") {
                print_log = 0;
            } else {
                profile_error(key, value);
                return 0;
            }
        } else if (key == "poll") {
            int n = parse_poll_interval(value);
            if (n == 0) {
                profile_error(key, value);
                return 0;
            }
            poll_interval = n;
        } else if (key == "joystick") {
            joystick_choice_rule rule;
            if (!parse_joystick_choice(value, rule)) {
                profile_error(key, value);
                return 0;
            }
            joystick_choice = std::move(value);
        } else if (key == "up") {
            // The tokens are not needed after the call: hand them over rather
            // than copy a value that may be as long as the file.
            if (!read_profile(std::move(key), std::move(value), profile_up)) return 0;
        } else {
            bool up_row = key.compare(0, 3, "up-") == 0;
            int* row = profile[up_row ? 1 : 0];
            std::string suffix = up_row ? key.substr(3) : key;
            int i = 0;
            while (i < total_sectors && suffix != suffixes[i][0] && suffix != suffixes[i][1]) ++i;
            if (i == total_sectors) {
                std::cerr << "Invalid key " << key << std::endl;
                return 0;
            }
            if (!read_profile(std::move(key), std::move(value), row[i])) return 0;
        }
    }
}
