// The profiles of a run: which files the command line names, reading and
// checking them together at start, and what they decide for the whole run.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

// Reads the profiles the command line names (`named`, the paths as given)
// into run.profiles and takes the run's joystick and poll from them; the
// first profile applies. One path that is no folder (or none: see
// default_profile_path) is one profile, whose messages name no file;
// otherwise each path is a profile, or a folder whose *.ini
// files are, in name order, and every message names its file. true when
// all were read and accepted and fit together; false after the messages.
// Says which profile it reads when it found one elsewhere than in the
// current folder.
bool read_profiles(run_state& run, const std::vector<std::string>& named);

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
profile_set_reading read_profile_set(const std::vector<std::string>& named, bool name_files);

// The profile to read when the command line names none: default.ini in the
// current folder when it is there, else the first of other_profile_places()
// that is a file, else default.ini (whose open then fails with its message).
std::string default_profile_path();

// Makes `set` the run's profiles: the first applies, and the run takes its
// joystick and poll from them.
void take_profile_set(run_state& run, profile_set_reading set);

// The message of a profile that failed, as start-up prints it: naming the
// file and the line when `named` (where several are read, and the message
// does not name its file itself: names_its_file).
std::string profile_message(const std::string& path, const std::string& error, int error_line, bool named);

// Whether `profiles` fit together; else the message naming both files: at
// most one without a "program" line, one poll for the run, and no more
// joystick rules than one run follows.
bool profiles_fit(const std::vector<loaded_profile>& profiles, std::string& error);

// The poll the run takes from `profiles`: from the profile that sets it
// (profiles_fit makes sure they agree), else the default.
int run_poll_of(const std::vector<loaded_profile>& profiles);

// run_poll_of and default_joystick of `profiles`.
void run_settings_of(const std::vector<loaded_profile>& profiles, int& poll, std::string& joystick);
