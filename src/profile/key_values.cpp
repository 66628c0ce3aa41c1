#include "profile/key_values.h"

#include <climits>
#include <cstddef>
#include <vector>

#include "profile/hints.h"
#include "profile/line_words.h"
#include "core/quote.h"

std::string value_error(const std::string& key, const std::string& value) {
    // The value comes first, although the key comes first in the line.
    return "Invalid value " + quoted(value) + " of a key " + quoted(key);
}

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

// Whether a value is key names rather than direction letters: it begins
// with a capital and a small letter or a digit, as every key name does
// ("Numpad8", "F1", "Ctrl"). Letters never do, so a value of letters, or
// one with a stray character among letters, is read as letters were.
bool is_key_names(const std::string& value) {
    return value.size() >= 2 && value[0] >= 'A' && value[0] <= 'Z' &&
           ((value[1] >= 'a' && value[1] <= 'z') || (value[1] >= '0' && value[1] <= '9'));
}

}  // namespace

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

namespace {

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

// The word that parts a value's short press from its long one.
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

}  // namespace

const char* const press_mode_words[press_mode_word_count] = {"hold", "tap", "repeat", "toggle"};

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

std::string value_hint(const std::string& value, const std::string& line, std::size_t rest_at) {
    std::size_t pos = rest_at;
    std::string word = value, next;
    for (;;) {
        std::size_t after = pos;  // where the words after `word` begin
        bool more = next_token(line, pos, next) && !begins_remark(next);
        if (!is_value_word(word)) {
            std::string hint = keys_hint(word, ignored_words(line, after));
            if (!hint.empty()) return hint;
        }
        if (!more) return "";
        word = next;
    }
}
