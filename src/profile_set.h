// The profiles of a run: which files the command line names, reading and
// checking them together at start, and what they decide for the whole run.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "model.h"

// Reads the profiles the command line names into run.profiles and takes the
// run's joystick and poll from them; the first profile applies. One path
// that is no folder (or none: see profile_path) is one profile, read as it
// always was; otherwise each path is a profile, or a folder whose *.ini
// files are, in name order, and every message names its file. 1 when all
// were read and accepted and fit together; 0 after the messages. Says which
// profile it reads when it found one elsewhere than in the current folder.
int read_profiles(const command_line& command);

// What reading the command line's profiles gave, before they are the run's.
struct profile_set_reading {
    std::vector<std::string> sources;      // the files and folders read (default.ini's place when none)
    bool several = false;                  // a folder or several files
    std::vector<loaded_profile> profiles;  // every one read and accepted, in matching order
    bool all_read = false;                 // every file read and accepted, and no folder empty
};

// Reads the profiles that the command line names as a start does, with the
// start's messages on standard error (and "Using profile" on standard
// output); `name_files`: every message names its file, also where there is
// one profile. Whether they fit together is the caller's to ask
// (profiles_fit).
profile_set_reading read_profile_set(const command_line& command, bool name_files);

// Makes `set` the run's profiles: the first applies, and the run takes its
// joystick and poll from them.
void take_profile_set(profile_set_reading set);

// The files of `folder` that are profiles but for a ".txt" that an editor
// added (Notepad's "dcs.ini.txt"), in name order, as the folder's path
// joined with the file's name.
std::vector<std::string> txt_profiles_in_folder(const std::string& folder);

// The line that tells of such a file at `path`: what it is, and the name
// to give it.
std::string txt_profile_line(const std::string& path);

// Whether `path` is a folder (of profiles, when the command line names it).
bool is_folder(const std::string& path);

// The profile files that `sources` (files and folders; folders count only
// when `several`) stand for now, in matching order, each with whether it
// came from a folder's list. A folder without any goes into
// `empty_folders`.
std::vector<std::pair<std::string, bool>> profile_files(const std::vector<std::string>& sources, bool several,
                                                        std::vector<std::string>& empty_folders);

// Whether a file called `name` is a folder's profile by its name: it ends
// in .ini, upper or lower case alike, and has more before it.
bool is_ini_name(const std::string& name);

// The files a profile folder holds: every *.ini in it (upper or lower case
// alike), by name without regard to case, as the folder's path joined with
// the file's name. Empty for a folder that cannot be read.
std::vector<std::string> profiles_in_folder(const std::string& folder);

// The message of a profile that failed, as start-up prints it: naming the
// file and the line where several are read.
std::string profile_message(const std::string& path, const std::string& error, int error_line, bool named);

// Whether `profiles` fit together; else the message naming both files: at
// most one without a "program" line, and one joystick and one poll for the
// run.
bool profiles_fit(const std::vector<loaded_profile>& profiles, std::string& error);

// The joystick and poll the run takes from `profiles`: each from the
// profile that sets it (profiles_fit makes sure they agree), else the
// defaults.
void run_settings_of(const std::vector<loaded_profile>& profiles, int& poll, std::string& joystick);
