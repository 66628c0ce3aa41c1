// What the command line asks for, and which profile it means.
//
// The first argument may be an option; the arguments after it (all of them
// when there is none) are profiles: files, or folders whose *.ini files are
// the profiles. --list, --help and --version take none. A first argument
// that begins with - and is no option is a mistyped option, not a profile
// (a profile of that name is given as ./-name, or after another argument).
#pragma once
#include <string>
#include <vector>

enum class program_mode {
    run,      // hold keys for the hat
    wait,     // the same, waiting for the joystick when it is not there yet
    watch,    // show the hat and the buttons, send no key
    check,    // read and check the profiles, send no key
    list,     // list the joysticks
    help,     // --help, -h or /?
    version,  // --version
    unknown_option,  // a first argument that begins with - and is none of the above
};

struct command_line {
    program_mode mode = program_mode::run;
    bool profile_given = false;         // at least one profile path
    std::vector<std::string> profiles;  // the paths as given
    std::string unknown_option;         // unknown_option: the argument as given
};

command_line parse_command_line(int argc, char** argv);

// The first profile the command line names, as given; when it names none,
// default_profile_path() (profile_set.h).
std::string profile_path(const command_line& command);
