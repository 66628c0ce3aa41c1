/*
 * Answers the options that print something and then end the program. run_option looks at the first
 * argument alone and returns the status of the function it picks, while -1 tells main to go on to
 * watching or polling.
 */
#include "options.h"

#include <cstring>
#include <iostream>

#include "joystick.h"
#include "platform_extras.h"

#ifndef HATKEYS_VERSION
// A build that defines HATKEYS_VERSION itself keeps its own value.
#define HATKEYS_VERSION "unknown"
#endif

namespace {

int show_help() {
    // The 100 in the poll line is plain text: it does not follow default_poll_interval.
    std::cout << "Usage: hatkeys [PROFILE]   hold keys for the joystick's hat as PROFILE says\n"
                 "                           (default.ini in the current folder without one)\n"
                 "       hatkeys --list      list the joysticks: id, VVVV:PPPP, buttons, hat, name\n"
                 "       hatkeys --help      show this text\n"
                 "       hatkeys --version   show the version\n"
                 "\n"
                 "The profile has one \"key value\" a line:\n"
                 "  mode normal|numpad        navigation keys, or the keypad's keys\n"
                 "  button N                  the up button, counting from 1\n"
                 "  debug yes|no              trace the hat and the keys\n"
                 "  joystick ID|VVVV:PPPP|NAME[#N]\n"
                 "                            the joystick to use (default: the first with a hat)\n"
                 "  poll MS                   milliseconds between readings, 1 to 1000 (100)\n"
                 "  a0 ... a315, fwd ... fwd-left\n"
                 "                            the keys (letters of LRUDFB) for a hat direction\n"
                 "  up-a0 ... up-fwd-left     the same while the up button is held\n"
                 "  up                        the keys for the up button with the hat centred\n"
                 "\n"
                 "The README ("
              << readme_place << ") explains every key." << std::endl;
    return 0;
}

int show_version() {
    std::cout << "hatkeys " << HATKEYS_VERSION << std::endl;
    return 0;
}

}  // namespace

int run_option(int argc, char** argv) {
    // With argc 1, argv[1] is a null pointer, which strcmp must not be given.
    if (argc < 2) return -1;
    // The status goes to main unchanged, so a negative one would let the program run on.
    if (std::strcmp(argv[1], "--list") == 0) return list_joysticks();
    if (std::strcmp(argv[1], "--help") == 0) return show_help();
    if (std::strcmp(argv[1], "--version") == 0) return show_version();
    // A mistyped option such as --lst ends here too, and main carries on with the command it
    // parsed earlier.
    return -1;
}
