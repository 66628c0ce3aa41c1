#include "profile_set.h"

#include <iostream>
#include <string>

#include "model.h"
#include "profile.h"

int read_profiles(const command_line& command) {
    std::string path = profile_path(command);
    // Found in one of the other places: say which, so that the player knows
    // which file to edit.
    if (!command.profile_given && path != "default.ini") std::cout << "Using profile " << path << std::endl;
    loaded_profile loaded;
    loaded.path = path;
    std::string error;
    int error_line = 0;
    if (read_profile_file(path, loaded.settings, loaded.text, error, error_line) != file_reading::good) {
        std::cerr << error << std::endl;
        return 0;
    }
    run.profiles.clear();
    run.profiles.push_back(std::move(loaded));
    const profile_settings& first = run.profiles.front().settings;
    run.applying = &first;
    run.poll_interval = first.poll_interval;
    run.joystick_choice = first.joystick_choice;
    return 1;
}
