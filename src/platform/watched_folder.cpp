/*
 * Decides by name alone whether a changed file is a profile, first by ending, then by the listed
 * names.
 */
#include "platform/watched_folder.h"

#include <algorithm>

#include "platform/ascii_case.h"

bool is_ini_name(const std::string& name) { return ends_in(name, ".ini"); }

bool names_a_profile(const watched_folder& folder, const std::string& name) {
    // No match here is not final: a listed profile may lack the .ini ending.
    if (folder.every_ini && is_ini_name(name)) return true;
    std::string lowered = ascii_lowered(name);
    return std::any_of(folder.names.begin(), folder.names.end(),
                       [&](const std::string& n) { return ascii_lowered(n) == lowered; });
}
