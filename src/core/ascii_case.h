// Upper and lower case alike for the letters A to Z alone: every other byte,
// UTF-8 above all, stays as it is.
#pragma once
#include <string>

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lowered(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}
