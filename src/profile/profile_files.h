// The files of the profiles: which files a folder of profiles holds, in
// the order a file manager shows them, and the profiles that Notepad saved
// with a ".txt" after their name.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Notepad saves "dcs.ini" typed as a file name as "dcs.ini.txt" while its
// type is "Text documents", and Explorer hides the ".txt".
bool is_txt_profile_name(const std::string& name);

// Whether `path` is a folder (of profiles, when the command line names it).
bool is_folder(const std::string& path);

// The profile files that `sources` (files and folders; folders count only
// when `several`) stand for now, in matching order, each with whether it
// came from a folder's list. A folder without any goes into
// `empty_folders`.
std::vector<std::pair<std::string, bool>> profile_files(const std::vector<std::string>& sources, bool several,
                                                        std::vector<std::string>& empty_folders);

// The files a profile folder holds: every *.ini in it (upper or lower case
// alike), by name without regard to case, as the folder's path joined with
// the file's name. Empty for a folder that cannot be read.
std::vector<std::string> profiles_in_folder(const std::string& folder);

// The files of `folder` that are profiles but for a ".txt" that an editor
// added (Notepad's "dcs.ini.txt"), in name order, as the folder's path
// joined with the file's name.
std::vector<std::string> txt_profiles_in_folder(const std::string& folder);

// The line that tells of such a file at `path`: what it is, and the name
// to give it.
std::string txt_profile_line(const std::string& path);
