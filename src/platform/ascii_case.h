// Upper and lower case alike for the letters A to Z alone: every other byte,
// UTF-8 above all, stays as it is.
#pragma once
#include <string>

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lowered(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}

// Whether `name` ends in `ending` (in lower case), upper and lower case
// alike, with something before it.
inline bool ends_in(const std::string& name, const std::string& ending) {
    if (name.size() <= ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (ascii_lower(name[name.size() - ending.size() + i]) != ending[i]) return false;
    return true;
}
