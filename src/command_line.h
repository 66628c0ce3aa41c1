// What the command line asks for, and which profile it means.
//
// The first argument may be an option; any other first argument is the
// profile's path, and further arguments are ignored. --wait and --watch take
// the profile's path as their own argument.
#pragma once
#include <string>

enum class program_mode {
    run,      // hold keys for the hat
    wait,     // the same, waiting for the joystick when it is not there yet
    watch,    // show the hat and the buttons, send no key
    list,     // list the joysticks
    help,     // --help, -h or /?
    version,  // --version
};

struct command_line {
    program_mode mode = program_mode::run;
    bool profile_given = false;
    std::string profile;  // the path as given, when profile_given
};

command_line parse_command_line(int argc, char** argv);

// The profile to read: the one given; else default.ini in the current
// folder when it is there, else the first of other_profile_places() that is
// a file, else default.ini (whose open then fails with its message).
std::string profile_path(const command_line& command);
