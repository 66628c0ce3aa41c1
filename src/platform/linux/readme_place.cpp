// Where --help sends the user: the README installed beside the program, found
// from where the program runs, since the same binary is installed under /usr
// by the package and under any prefix by cmake --install.
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/platform_extras.h"

#ifndef HATKEYS_README_FROM_BIN
#define HATKEYS_README_FROM_BIN "../share/doc/hatkeys/README.md"
#endif
#ifndef HATKEYS_README_INSTALLED
#define HATKEYS_README_INSTALLED "/usr/local/share/doc/hatkeys/README.md"
#endif

namespace {

std::string find_readme() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string program(exe, static_cast<std::size_t>(n));
        std::string guess = program.substr(0, program.rfind('/') + 1) + HATKEYS_README_FROM_BIN;
        char found[PATH_MAX];
        if (realpath(guess.c_str(), found) && access(found, R_OK) == 0) return found;
    }
    return HATKEYS_README_INSTALLED;  // where cmake --install puts it
}

const std::string readme = find_readme();

}  // namespace

const char* const readme_place = readme.c_str();
