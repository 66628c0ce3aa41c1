/*
 * Cuts a line into words parted by blanks, and reads entries and section headings with the same
 * idea of a blank. A position passed by reference moves along the line from call to call, so words
 * come out in order.
 */
#include "profile/line_words.h"

bool is_blank(char c) {
    // Counting the carriage return keeps it out of the last word of a line that ended in CR LF.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t after_blanks(const std::string& text, std::size_t pos) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    return pos;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = after_blanks(text, 0);
    std::size_t end = text.size();
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool begins_remark(const std::string& word) { return !word.empty() && word[0] == '#'; }

// pos must not exceed line.size(). It ends just past the word; without one it ends at the line's
// end and token keeps its old text.
bool next_token(const std::string& line, std::size_t& pos, std::string& token) {
    pos = after_blanks(line, pos);
    if (pos == line.size()) return false;
    std::size_t end = pos;
    while (end < line.size() && !is_blank(line[end])) ++end;
    token.assign(line, pos, end - pos);
    pos = end;
    return true;
}

std::vector<std::string> words_before_remark(const std::string& rest, const std::string& first) {
    std::vector<std::string> words;
    // Taken as it is, even if it begins with "#".
    if (!first.empty()) words.push_back(first);
    std::size_t pos = 0;
    std::string token;
    while (next_token(rest, pos, token) && !begins_remark(token)) words.push_back(token);
    return words;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

bool split_entry(const std::string& line, std::string& key, std::string& value, std::size_t& rest_at) {
    rest_at = 0;
    // A line of one word gives false with key already set.
    return next_token(line, rest_at, key) && next_token(line, rest_at, value);
}

bool section_line(const std::string& line, std::string& name) {
    if (line.empty() || line[0] != '[') return false;
    std::string text = trimmed(line);
    // The line begins with "[", so that trimming leaves it whole at the front.
    if (text.size() < 2 || text.back() != ']') return false;
    // "[ a ]" gives "a"; "[]" gives an empty name and still counts.
    name = trimmed(text.substr(1, text.size() - 2));
    return true;
}
