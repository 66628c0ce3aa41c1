#include "profile/profile_set.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/platform_extras.h"
#include "platform/watched_folder.h"
#include "platform/shown_text.h"
#include "profile/joystick_rule.h"
#include "profile/profile.h"
#include "profile/profile_files.h"
#include "profile/stick_rules.h"

namespace {

// How long an empty profile is given to be written before it is taken as
// empty: an editor's save is whole by then.
const DWORD empty_profile_wait_ms = 100;

// Reads each of `paths` as a profile; prints the message of each that
// fails. true when every one was read and accepted.
bool read_each(const std::vector<std::pair<std::string, bool>>& paths, bool named,
               std::vector<loaded_profile>& out) {
    bool all_good = true;
    for (const auto& path : paths) {
        loaded_profile loaded;
        loaded.path = path.first;
        loaded.listed = path.second;
        std::string error;
        int error_line = 0;
        reading_notes notes;
        file_reading reading =
            read_profile_file(loaded.path, loaded.settings, loaded.text, error, error_line, nullptr, &notes);
        // An editor empties a file before it writes it anew: an empty one
        // is read once more a moment later, so that a save under way is
        // not taken for an empty profile.
        if (reading == file_reading::good && loaded.text.empty()) {
            sleep_ms(empty_profile_wait_ms);
            loaded.settings = profile_settings();
            reading = read_profile_file(loaded.path, loaded.settings, loaded.text, error, error_line, nullptr, &notes);
        }
        if (reading != file_reading::good) {
            std::cerr << shown_text(profile_message(loaded.path, error, error_line, named && !names_its_file(reading))) << std::endl;
            if (!notes.hint.empty()) std::cerr << shown_text(notes.hint) << std::endl;
            // The file is there under Notepad's name: say so.
            std::string with_txt = loaded.path + ".txt";
            std::error_code no_throw;
            if (reading == file_reading::unreadable && is_txt_profile_name(with_txt) &&
                std::filesystem::is_regular_file(with_txt, no_throw))
                std::cerr << shown_text(txt_profile_line(with_txt)) << std::endl;
            all_good = false;
            continue;
        }
        loaded.notes = std::move(notes.notes);
        out.push_back(std::move(loaded));
    }
    return all_good;
}

// The message when two profiles set a setting of the run differently.
std::string set_differently(const loaded_profile& a, const loaded_profile& b, const char* key) {
    return a.path + " and " + b.path + " set " + key +
           " differently: it is one for the whole run, so set it alike or in one of them only";
}

}  // namespace

std::string profile_message(const std::string& path, const std::string& error, int error_line, bool named) {
    if (!named) return error;
    if (error_line > 0) return path + ":" + std::to_string(error_line) + ": " + error;
    return path + ": " + error;
}

bool profiles_fit(const std::vector<loaded_profile>& profiles, std::string& error) {
    const loaded_profile* fallback = nullptr;
    const loaded_profile* poll = nullptr;
    for (const loaded_profile& p : profiles) {
        if (p.settings.programs.empty()) {
            if (fallback) {
                error = fallback->path + " and " + p.path +
                        " both have no program line: only one profile may apply to every program";
                return false;
            }
            fallback = &p;
        }
        if (p.settings.poll_set) {
            if (poll && poll->settings.poll_interval != p.settings.poll_interval) {
                error = set_differently(*poll, p, "poll");
                return false;
            }
            poll = &p;
        }
    }
    std::vector<std::string> rules;
    const std::string default_rule = default_joystick(profiles);
    for (const loaded_profile& p : profiles) {
        for (const hat_settings& hat : hats_of(p.settings)) {
            for (const std::string& rule : {joystick_rule_of(hat, default_rule), button_rule_of(hat, default_rule)}) {
                if (std::find(rules.begin(), rules.end(), rule) != rules.end()) continue;
                if (rules.size() == static_cast<std::size_t>(max_sticks)) {
                    error = p.path + ": too many joysticks: one run follows at most " + std::to_string(max_sticks);
                    return false;
                }
                rules.push_back(rule);
            }
        }
    }
    return true;
}

std::string default_profile_path() {
    const std::string here = "default.ini";
    std::error_code no_throw;
    // Whatever is there by that name is the profile: an unreadable one is
    // reported, not passed over.
    if (std::filesystem::exists(here, no_throw)) return here;
    for (const std::string& place : other_profile_places()) {
        if (std::filesystem::is_regular_file(place, no_throw)) return place;
    }
    return here;
}

profile_set_reading read_profile_set(const std::vector<std::string>& named, bool name_files) {
    profile_set_reading set;
    set.sources = named;
    if (set.sources.empty()) {
        std::string path = default_profile_path();
        // Found in one of the other places: say which, so that the player
        // knows which file to edit.
        if (path != "default.ini") std::cout << "Using profile " << shown_text(path) << std::endl;
        set.sources.push_back(path);
    }
    // One file: its messages name no file. Only a folder named on the
    // command line holds profiles; whatever is called default.ini is one.
    set.several = set.sources.size() > 1 || (!named.empty() && is_folder(set.sources.front()));
    std::vector<std::string> empty_folders;
    std::vector<std::pair<std::string, bool>> paths = profile_files(set.sources, set.several, empty_folders);
    for (const std::string& source : set.sources)
        if (set.several && is_folder(source))
            for (const std::string& path : txt_profiles_in_folder(source))
                std::cerr << shown_text(txt_profile_line(path)) << std::endl;
    for (const std::string& folder : empty_folders)
        std::cerr << "No profiles (*.ini files) in folder " << shown_text(folder) << std::endl;
    set.all_read = read_each(paths, set.several || name_files, set.profiles) && empty_folders.empty();
    return set;
}

void take_profile_set(run_state& run, profile_set_reading set) {
    run.sources = std::move(set.sources);
    run.several = set.several;
    run.profiles = std::move(set.profiles);
    set_applying(run, 0);
    run.poll_interval = run_poll_of(run.profiles);
    for (followed_stick& stick : run.sticks) stick = followed_stick();
    run.followed_count = 0;
    std::vector<std::string> unfollowed;
    assign_sticks(run.profiles, run.sticks, run.followed_count, true, unfollowed);
}

bool read_profiles(run_state& run, const std::vector<std::string>& named) {
    profile_set_reading set = read_profile_set(named, false);
    if (!set.all_read) return false;
    std::string error;
    if (!profiles_fit(set.profiles, error)) {
        std::cerr << shown_text(error) << std::endl;
        return false;
    }
    take_profile_set(run, std::move(set));
    return true;
}

int run_poll_of(const std::vector<loaded_profile>& profiles) {
    int poll = default_poll_interval;
    for (const loaded_profile& p : profiles)
        if (p.settings.poll_set) poll = p.settings.poll_interval;
    return poll;
}

void run_settings_of(const std::vector<loaded_profile>& profiles, int& poll, std::string& joystick) {
    poll = run_poll_of(profiles);
    joystick = default_joystick(profiles);
}
