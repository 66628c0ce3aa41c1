#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "platform/platform_extras.h"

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
    if (command.profile_given) return command.profiles.front();
    const std::string here = "default.ini";
    std::error_code no_throw;
    // Whatever is there by that name is the profile, as it always was: an
    // unreadable one is reported, not passed over.
    if (std::filesystem::exists(here, no_throw)) return here;
    for (const std::string& place : other_profile_places()) {
        if (std::filesystem::is_regular_file(place, no_throw)) return place;
    }
    return here;
}
