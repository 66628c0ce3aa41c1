// One argument of a command line that CreateProcess gets, in quotes, for the
// test launchers (what they pass on holds no backslash before a quote).
#pragma once
#include <string>

inline std::string quoted(const char* arg) {
    std::string out = "\"";
    for (const char* c = arg; *c; ++c) {
        if (*c == '"') out += '\\';
        out += *c;
    }
    return out + "\"";
}
