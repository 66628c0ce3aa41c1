#include "profile/hints.h"

#include <algorithm>
#include <cstddef>

#include "platform/ascii_case.h"
#include "core/key_names.h"
#include "core/model.h"
#include "core/quote.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A text between double quotes, cut as a message quotes it (quoted).
std::string in_quotes(const std::string& text) { return "\"" + quoted(text) + "\""; }

std::string did_you_mean(const std::string& name) { return "Did you mean " + in_quotes(name) + "?"; }

// Every name the key table and its aliases answer to, in the table's order.
const std::vector<std::string>& key_table_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (std::size_t i = 0; i < key_count; ++i) all.push_back(key_table[i].name);
        for (std::size_t i = 0; i < alias_count; ++i) all.push_back(key_aliases[i].name);
        return all;
    }();
    return names;
}

bool is_one_of(const std::string& word, const std::vector<std::string>& keys) {
    return std::find(keys.begin(), keys.end(), word) != keys.end();
}

// The line without the blanks it begins with.
std::string unindented(const std::string& line) {
    std::size_t at = 0;
    while (at < line.size() && is_blank(line[at])) ++at;
    return line.substr(at);
}

// A remark's or a section's line that begins with a blank: its hint, or "".
std::string indented_hint(const std::string& line) {
    std::string rest = unindented(line);
    if (rest.size() == line.size() || rest.empty()) return "";
    if (rest[0] == '#') return "A remark's line begins with its \"#\": no blank before it";
    if (rest[0] == '[') return "A section's line begins with its \"[\": no blank before it";
    return "";
}

}  // namespace

int edit_distance(const std::string& a, const std::string& b) {
    // One row of the table at a time: row[j], the distance of what of `a`
    // was read so far and b's first j bytes.
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearest_name(const std::string& word, const std::vector<std::string>& names) {
    // No name is near a word far longer than every name; a line may be of
    // any length.
    const std::size_t longest_name = 40;
    if (word.empty() || word.size() > longest_name) return "";
    for (const std::string& name : names)
        if (ascii_lowered(name) == ascii_lowered(word)) return name;
    int most = word.size() <= 4 ? 1 : 2;
    const std::string* best = nullptr;
    int best_distance = most + 1;
    for (const std::string& name : names) {
        // A word far longer or shorter than a name cannot be near it.
        std::size_t longer = std::max(name.size(), word.size()), shorter = std::min(name.size(), word.size());
        if (longer - shorter > static_cast<std::size_t>(most)) continue;
        int d = edit_distance(word, name);
        if (d < best_distance) best = &name, best_distance = d;
    }
    return best ? *best : "";
}

std::string entry_hint(const std::string& line, const std::vector<std::string>& keys) {
    std::string hint = indented_hint(line);
    if (!hint.empty()) return hint;
    std::string token = unindented(line);
    while (!token.empty() && is_blank(token.back())) token.pop_back();
    if (token.empty()) return "";
    // "fwd=F", "fwd:F": one word, the key and the value joined.
    std::size_t joint = token.find_first_of("=:");
    if (joint != std::string::npos && joint > 0 && joint + 1 < token.size() && is_one_of(token.substr(0, joint), keys))
        return "A key and its value are parted by blanks: " +
               in_quotes(token.substr(0, joint) + " " + token.substr(joint + 1));
    if (is_one_of(token, keys)) return "The key " + token + " needs a value after it, parted by a blank";
    return "";
}

std::string key_hint(const std::string& line, const std::string& key, const std::vector<std::string>& keys) {
    std::string hint = indented_hint(line);
    if (!hint.empty()) return hint;
    std::string closest = nearest_name(key, keys);
    return closest.empty() ? "" : did_you_mean(closest);
}

namespace {

// Key names parted by blanks, "Ctrl+ F1" or "Ctrl + F1", joined.
std::string joined_names(const std::string& value, const std::string& after) {
    std::string joined = value;
    for (char c : after)
        if (!is_blank(c)) joined += c;
    return joined;
}

}  // namespace

std::string keys_hint(const std::string& value, const std::string& after) {
    if (!value.empty() && value.back() == '+' && !after.empty())
        return "Key names are joined by \"+\" without blanks: " + in_quotes(joined_names(value, after));
    // Direction letters in small letters: "fl" for "FL".
    bool letters = !value.empty();
    std::string capitals;
    for (char c : value) {
        char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        letters = letters && std::string(direction_letters).find(upper) != std::string::npos;
        capitals += upper;
    }
    if (letters && capitals != value) return "Direction letters are capitals: " + in_quotes(capitals);
    // Key names: each of the parts between the "+" near a name of the table.
    // A value of capitals alone ("FX") meant letters, not a name.
    bool may_be_names = false;
    for (char c : value) may_be_names = may_be_names || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!may_be_names) return "";
    std::string meant;
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = value.find('+', begin);
        std::string closest = nearest_name(value.substr(begin, end == std::string::npos ? std::string::npos : end - begin),
                                        key_table_names());
        if (closest.empty()) return "";
        meant += (begin ? "+" : "") + closest;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return meant == value ? "" : did_you_mean(meant);
}

std::string byte_order_mark_hint(const std::string& line) {
    if (line.compare(0, 3, "\xEF\xBB\xBF") != 0) return "";
    return "The file begins with a UTF-8 byte-order mark, which hatkeys does not read: save it as \"UTF-8\", "
           "not \"UTF-8 with BOM\"";
}

std::string ignored_words(const std::string& line, std::size_t from) {
    std::size_t begin = from;
    while (begin < line.size() && is_blank(line[begin])) ++begin;
    std::size_t end = begin;
    // Up to the first word that begins a remark.
    for (std::size_t at = begin; at < line.size();) {
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at == line.size() || line[at] == '#') break;
        while (at < line.size() && !is_blank(line[at])) ++at;
        end = at;
    }
    return line.substr(begin, end - begin);
}

std::string ignored_words_note(const std::string& key, const std::string& value, const std::string& ignored) {
    std::string note = in_quotes(ignored) + " after " + key + " " + quoted(value) + " is ignored";
    if (ignored[0] != '+') return note;
    return note + ": key names are joined by \"+\" without blanks (" + in_quotes(joined_names(value, ignored)) + ")";
}

std::string button_value_note(const std::string& value, int number) {
    std::size_t at = value[0] == '+' || value[0] == '-' ? 1 : 0;
    std::size_t digits = at;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    if (digits == value.size() && digits > at) return "";
    if (digits == at) return "button " + quoted(value) + " holds no number: the hat has no up button";
    return in_quotes(value.substr(digits)) + " of button " + quoted(value) + " is ignored: the up button is " +
           std::to_string(number);
}
