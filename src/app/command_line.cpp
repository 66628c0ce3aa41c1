/*
 * Turns the arguments into a command_line: the first is compared with a table of options, and the
 * rest are kept as profile paths where the mode takes them. A match moves path_at past the option,
 * so path_at also tells whether one was found.
 */
#include "app/command_line.h"

#include "profile/profile_set.h"

namespace {

const struct {
    const char* name;
    program_mode mode;
} options[] = {
    {"--list", program_mode::list},       {"--help", program_mode::help}, {"-h", program_mode::help},
    {"/?", program_mode::help},           {"--version", program_mode::version},
    {"--wait", program_mode::wait},       {"--watch", program_mode::watch},
    {"--check", program_mode::check},
};

}  // namespace

command_line parse_command_line(int argc, char** argv) {
    command_line command;
    int path_at = 1;
    if (argc > 1) {
        for (const auto& option : options) {
            if (std::string(argv[1]) == option.name) {
                command.mode = option.mode;
                path_at = 2;
                break;
            }
        }
        // Reached with path_at still 1 only when no option matched, so -h is not reported here. A
        // lone "-" is; an empty argument goes on as a path.
        if (path_at == 1 && argv[1][0] == '-') {
            command.mode = program_mode::unknown_option;
            command.unknown_option = argv[1];
        }
    }
    bool takes_path = command.mode == program_mode::run || command.mode == program_mode::wait ||
                      command.mode == program_mode::watch || command.mode == program_mode::check;
    if (takes_path) {
        for (int i = path_at; i < argc; ++i) command.profiles.push_back(argv[i]);
        command.profile_given = !command.profiles.empty();
    }
    return command;
}

std::string profile_path(const command_line& command) {
    // front() needs a non-empty list, which profile_given stands for.
    return command.profile_given ? command.profiles.front() : default_profile_path();
}
