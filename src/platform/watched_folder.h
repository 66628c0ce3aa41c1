// A folder the run watches for its profiles, and which files in it are
// profiles: what watch_folders (platform_extras.h) is given, and how every
// platform tells a change to a profile from a change to another file there
// (a game's log, a synced folder's files, hatkeys's own output redirected
// beside its profile), which wakes nothing.
#pragma once
#include <string>
#include <vector>

// One folder to watch and the names in it that are profiles.
struct watched_folder {
    std::string path;                // as the command line gave it ("." for none)
    bool every_ini = false;          // a folder of profiles: each *.ini in it counts
    std::vector<std::string> names;  // files named on the command line, by their name in this folder
};

// Whether a file called `name` is a folder's profile by its name: it ends
// in .ini, upper or lower case alike, and has more before it.
bool is_ini_name(const std::string& name);

// Whether a change to the file called `name` (its name in the folder, no
// path) in `folder` is a change to one of the run's profiles. Upper and
// lower case alike for A to Z, as Windows names files; on Linux a file
// named like a profile but for its case is read again for nothing, never
// missed.
bool names_a_profile(const watched_folder& folder, const std::string& name);
