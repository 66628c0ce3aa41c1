#include "profile/profile_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/watched_folder.h"

namespace {

// Name order as a file manager shows it: upper and lower case alike, and
// only where that ties, by the bytes.
bool name_before(const std::string& a, const std::string& b) {
    auto less_folded = [](char x, char y) { return ascii_lower(x) < ascii_lower(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less_folded)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less_folded)) return false;
    return a < b;
}

// The files of `folder` whose names pass `wanted`, in name order, each
// joined with the folder's path: every one that is there and no folder, so
// that a named pipe or a device called dcs.ini is named by the reader's
// message rather than passed over (a link counts as what it leads to).
// None for a folder that cannot be read.
template <typename Wanted>
std::vector<std::string> files_in_folder(const std::string& folder, Wanted wanted) {
    std::vector<std::string> names;
    std::error_code no_throw;
    for (std::filesystem::directory_iterator it(folder, no_throw), end; !no_throw && it != end; it.increment(no_throw)) {
        std::string name = it->path().filename().string();
        std::error_code gone;
        std::filesystem::file_type type = it->status(gone).type();
        bool file = type != std::filesystem::file_type::directory && type != std::filesystem::file_type::not_found &&
                    type != std::filesystem::file_type::none;
        if (wanted(name) && file) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), name_before);
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((std::filesystem::path(folder) / name).string());
    return paths;
}

}  // namespace

bool is_txt_profile_name(const std::string& name) { return ends_in(name, ".ini.txt"); }

bool is_folder(const std::string& path) {
    std::error_code no_throw;
    return std::filesystem::is_directory(path, no_throw);
}

std::vector<std::pair<std::string, bool>> profile_files(const std::vector<std::string>& sources, bool several,
                                                        std::vector<std::string>& empty_folders) {
    std::vector<std::pair<std::string, bool>> files;
    for (const std::string& source : sources) {
        if (!several || !is_folder(source)) {
            files.emplace_back(source, false);
            continue;
        }
        std::vector<std::string> in_folder = profiles_in_folder(source);
        if (in_folder.empty()) empty_folders.push_back(source);
        for (std::string& path : in_folder) files.emplace_back(std::move(path), true);
    }
    return files;
}

std::vector<std::string> profiles_in_folder(const std::string& folder) { return files_in_folder(folder, is_ini_name); }

std::vector<std::string> txt_profiles_in_folder(const std::string& folder) {
    return files_in_folder(folder, is_txt_profile_name);
}

std::string txt_profile_line(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    name.resize(name.size() - 4);  // the ".txt"
    return path + " is not read: its name ends in .txt, which Windows hides; rename it to " + name;
}
