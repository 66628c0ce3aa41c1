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

// The files a profile folder holds: every *.ini in it (upper or lower case
// alike), by name without regard to case, as the folder's path joined with
// the file's name. Empty for a folder that cannot be read.
std::vector<std::string> profiles_in_folder(const std::string& folder);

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

// The joystick rule of the hats whose profile has no "joystick" line: the
// first profile's that has one above its first section, so that a profile
// without one follows the stick the others name; "" (the
// first with a hat) when none has.
std::string default_joystick(const std::vector<loaded_profile>& profiles);

// The rule of `hat`: its "joystick" line's, else `default_rule`.
std::string joystick_rule_of(const hat_settings& hat, const std::string& default_rule);

// The rule of `hat`'s up button: its "button-joystick" line's, else its
// hat's rule.
std::string button_rule_of(const hat_settings& hat, const std::string& default_rule);

// Gives each hat of `profiles` the index of the followed stick of its rule
// (hat_settings::stick), and of its up button's (button_stick), among sticks[0] to sticks[count - 1]. A rule that
// none of them has is added when `may_add` (start-up); else the rule goes
// into `unfollowed` (a saved profile: a new rule takes effect at the next
// start) and the hat reads stick 0 where the run follows one stick and the
// profile has one hat, and nothing (stick -1) otherwise.
// `count` is at least 1 after it.
void assign_sticks(std::vector<loaded_profile>& profiles, followed_stick* sticks, int& count, bool may_add,
                   std::vector<std::string>& unfollowed);
// The same for one profile, whose hats without a "joystick" line take
// `default_rule`.
void assign_sticks(profile_settings& p, const std::string& default_rule, followed_stick* sticks, int& count,
                   bool may_add, std::vector<std::string>& unfollowed);
