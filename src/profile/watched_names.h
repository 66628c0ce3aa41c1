// Which files of a watched folder are the run's profiles. A change to one
// of them is a save to read; a change to any other file there (a game's
// log, a synced folder's files, hatkeys's own output redirected beside its
// profile) is none of the program's business and wakes nothing.
#pragma once
#include <string>
#include <vector>

// One folder to watch and the names in it that are profiles.
struct watched_folder {
    std::string path;                // as the command line gave it ("." for none)
    bool every_ini = false;          // a folder of profiles: each *.ini in it counts
    std::vector<std::string> names;  // files named on the command line, by their name in this folder
};

// The folders to watch for the run's `sources` (files and folders; folders
// count as folders of profiles only when `several`, as they are read), one
// entry a folder, in the order they first come.
std::vector<watched_folder> watched_folders_of(const std::vector<std::string>& sources, bool several);

// Whether a change to the file called `name` (its name in the folder, no
// path) in `folder` is a change to one of the run's profiles. Upper and
// lower case alike for A to Z, as Windows names files; on Linux a file
// named like a profile but for its case is read again for nothing, never
// missed.
bool names_a_profile(const watched_folder& folder, const std::string& name);
