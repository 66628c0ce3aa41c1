/*
 * Sorts the run's sources into folders to watch, merging those that share a folder: "p/a.ini" and
 * "p/b.ini" give one entry, "p", with both names.
 */
#include "profile/watched_names.h"

#include <algorithm>
#include <filesystem>

#include "profile/profile_files.h"

std::vector<watched_folder> watched_folders_of(const std::vector<std::string>& sources, bool several) {
    std::vector<watched_folder> folders;
    for (const std::string& source : sources) {
        bool is_profile_folder = several && is_folder(source);
        std::string path = source;
        std::string name;
        if (!is_profile_folder) {
            std::filesystem::path file(source);
            path = file.parent_path().string();
            name = file.filename().string();
            // A bare "default.ini" has no parent path; the current folder stands in for it.
            if (path.empty()) path = ".";
        }
        auto same = [&](const watched_folder& f) { return f.path == path; };
        auto it = std::find_if(folders.begin(), folders.end(), same);
        if (it == folders.end()) it = folders.insert(folders.end(), watched_folder{path, false, {}});
        // An entry can have both this flag and single names.
        if (is_profile_folder) it->every_ini = true;
        if (!name.empty()) it->names.push_back(name);
    }
    return folders;
}
