/*
 * Keeps a run's profiles usable while a watched folder is missing. run.gone_folders is the shared
 * state: note_gone_and_back adds and removes paths as folders vanish and return, and
 * files_to_read_again consults it to choose between the disk and the profiles already loaded. So
 * the noting has to come first in a reading, or the list is built from stale state.
 */
#include "run/gone_folders.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/shown_text.h"
#include "profile/profile_files.h"

namespace {

bool is_gone(const run_state& run, const std::string& folder) {
    return std::find(run.gone_folders.begin(), run.gone_folders.end(), folder) != run.gone_folders.end();
}

// Whether the folder holds one of the run's profiles from it: the files it
// names, or for a folder of profiles any *.ini.
bool holds_a_profile(const watched_folder& folder) {
    // With an error code passed, a check that fails counts as a missing file instead of throwing.
    std::error_code no_throw;
    for (const std::string& name : folder.names)
        if (std::filesystem::exists(std::filesystem::path(folder.path) / name, no_throw)) return true;
    return folder.every_ini && !profiles_in_folder(folder.path).empty();
}

// Whether `profile` was read from the folder of profiles `folder`, whose
// list joins its path and each file's name.
bool read_from(const loaded_profile& profile, const std::string& folder) {
    // Compared as text, so only direct children match: for folder "p", "p/a.ini" rebuilds to
    // itself, while "p/sub/a.ini" rebuilds to "p/a.ini" and is refused.
    return profile.listed &&
           (std::filesystem::path(folder) / std::filesystem::path(profile.path).filename()).string() == profile.path;
}

}  // namespace

std::string folder_gone_line(const std::string& folder) {
    return "Folder " + shown_text(folder) +
           " is gone; the profiles read from it stay in force, and the hats keep their keys, until it is back";
}

std::string folder_back_line(const std::string& folder) {
    return "Folder " + shown_text(folder) + " is back; its profiles are read again";
}

void note_gone_and_back(run_state& run) {
    for (const watched_folder& folder : run.watched) {
        bool gone = is_gone(run, folder.path);
        if (!gone && !is_folder(folder.path)) {
            run.gone_folders.push_back(folder.path);
            std::cerr << folder_gone_line(folder.path) << std::endl;
        } else if (gone && is_folder(folder.path) && holds_a_profile(folder)) {
            // The find cannot miss, since `gone` was true, so the erase is valid.
            run.gone_folders.erase(std::find(run.gone_folders.begin(), run.gone_folders.end(), folder.path));
            std::cout << folder_back_line(folder.path) << std::endl;
        }
    }
}

std::vector<std::pair<std::string, bool>> files_to_read_again(const run_state& run) {
    std::vector<std::pair<std::string, bool>> files;
    std::vector<std::string> empty_folders;
    for (const std::string& source : run.sources) {
        if (!run.several || !is_gone(run, source)) {
            std::vector<std::pair<std::string, bool>> of_source = profile_files({source}, run.several, empty_folders);
            files.insert(files.end(), of_source.begin(), of_source.end());
            continue;
        }
        for (const loaded_profile& p : run.profiles)
            if (read_from(p, source)) files.emplace_back(p.path, true);
    }
    return files;
}
