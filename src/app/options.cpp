/*
 * Answers the options that need no profile, and hands run_program an exit status. run_option is
 * the way in: it chooses by command.mode, which parse_command_line has set, and calls the printer
 * for that mode. A status of 0 or more is final, while -1 lets run_program go on to the watch, the
 * check or the start-up. The run_state is not passed in, so the answers rest on the command line
 * and, for the list, on the sticks that answer at that moment.
 */
#include "app/options.h"

#include <cstdio>
#include <iostream>

#include "platform/platform_extras.h"
#include "platform/shown_text.h"
#include "platform/stick.h"
#include "run/stick_messages.h"

#ifndef HATKEYS_VERSION
// Used when the build defines no HATKEYS_VERSION, so that --version still compiles and prints
// "hatkeys unknown". A value from the build has to be something a stream can print, such as a
// quoted string, since show_version streams it as it stands.
#define HATKEYS_VERSION "unknown"
#endif

namespace {

// Prints one long text that the compiler joins from adjacent literals, broken only where a text
// defined elsewhere is streamed in. The limits and defaults in it, such as 10 to 1000 (50) for
// tap-time or the 8 joysticks, are typed out and not taken from constants, so a change to one in
// the code has to be repeated here by hand.
int show_help() {
    // Each literal carries its own line ends. joystick_help and poll_help are streamed back to
    // back, straight before the tap-time entry, so each must end its last line itself.
    // readme_place stands in the middle of a sentence and must bring no line end.
    std::cout << "Usage: hatkeys [PROFILE...]       hold keys for joysticks' hats as PROFILE says\n"
                 "       hatkeys --wait [PROFILE...]  the same, and wait for the joystick if it is\n"
                 "                                  not plugged in yet (for a start at login)\n"
                 "       hatkeys --watch [PROFILE...] show the hats and the buttons held of every\n"
                 "                                  joystick, live, to find a button's number\n"
                 "                                  (a hat of buttons too); sends no key\n"
                 "       hatkeys --check [PROFILE...] read and check the profiles and, when it is\n"
                 "                                  plugged in, the joystick; a line for each\n"
                 "                                  good one, status 1 if any is bad; sends no key\n"
                 "       hatkeys --list             list the joysticks: id, VVVV:PPPP, buttons, POVs, name\n"
                 "       hatkeys --help             show this text (also -h and /?)\n"
                 "       hatkeys --version          show the version\n"
              << profile_places_help
              << "\n"
                 "Several profiles, or a FOLDER for every *.ini in it: each applies while a\n"
                 "program of its program lines has the keyboard focus, the first that fits;\n"
                 "the one without a program line while no other fits. A saved profile takes\n"
                 "effect at once.\n"
                 "\n"
                 "It runs until Ctrl+C, or until it is stopped otherwise (its window closed, a\n"
                 "kill); the keys it holds are let go then. One hatkeys runs at a time: a\n"
                 "second start says so and ends. A PROFILE whose name begins with - is given\n"
                 "as ./-name.\n"
                 "\n"
                 "The profile is a text file with one \"key value\" a line, a key and a value\n"
                 "separated by blanks or tabs. A line whose first character is # is a comment;\n"
                 "empty lines are skipped. Keys and values are case-sensitive. The first bad\n"
                 "line stops hatkeys with a message naming it.\n"
                 "  fwd fwd-right right bck-right bck bck-left left fwd-left\n"
                 "  a0 a45 a90 a135 a180 a225 a270 a315\n"
                 "      the hat's eight directions, clockwise from forward, by name or by\n"
                 "      angle, each a sector of 45 degrees. The value: the keys held while\n"
                 "      the hat points there, as letters:\n"
                 "        F  Up arrow     (forward)   B  Down arrow   (back)\n"
                 "        L  Left arrow   (left)      R  Right arrow  (right)\n"
                 "        U  Page Up      (up)        D  Page Down    (down)\n"
                 "      Letters combine (FR), at most one of F/B, L/R and U/D each. A direction\n"
                 "      without an entry holds nothing. Or any keys by name, joined by +, held\n"
                 "      while the hat points there: Numpad8, ControlLeft+F1, ShiftLeft+KeyA\n"
                 "      (the W3C KeyboardEvent.code names of docs/profile.md; Ctrl, Shift and\n"
                 "      Alt are the left ones); modifiers go down first and up last.\n"
                 "      A mode word before the keys presses them otherwise: hold (while the\n"
                 "      hat stays), tap (once at each entry, for tap-time), repeat (a tap at\n"
                 "      once, then again while the hat stays), toggle (down at one entry, up\n"
                 "      at the next): \"fwd tap F1\". \"left KeyA long KeyB\": leaving before\n"
                 "      long-time taps KeyA; staying holds KeyB (long tap, long repeat and\n"
                 "      long toggle give it a mode). After a mode word letters are plain keys.\n"
                 "  up-fwd ... up-fwd-left, up-a0 ... up-a315\n"
                 "      the same while the up button is held\n"
                 "  up            the keys while the up button is held with the hat centred\n"
                 "  centre KEYS|none\n"
                 "                the keys tapped when nothing is held any more (without it:\n"
                 "                Home in a hat whose values are all letters, nothing in a\n"
                 "                hat where a value names keys)\n"
                 "  button N      the up button, counting from 1 as --watch shows them (up to\n"
                 "                128); 0: none\n"
                 "  button-joystick VALUE\n"
                 "                the joystick the up button is on, where it is not the hat's\n"
                 "                (a stick's pinky switch for a throttle's hats): a joystick\n"
                 "                value, as for joystick; while it is away the button is up\n"
                 "  hat N         which of the joystick's hats, 1 to 4 (1); only a joystick\n"
                 "                with that hat is chosen\n"
                 "  hat buttons F R B L\n"
                 "                a hat made of four buttons, forward, right, back, left\n"
                 "                (throttles' and grips' hats that are buttons)\n"
                 "  mode normal|numpad\n"
                 "                normal: the arrow keys, Page Up, Page Down and Home;\n"
                 "                numpad: the numeric keypad's keys instead\n"
                 "  debug yes|no  yes: print every hat reading and key change, and the names\n"
                 "                of each program that gets the focus\n"
                 "  program NAME  the profile applies only while NAME has the keyboard focus\n"
                 "                (\"DCS.exe\", the rest of the line up to a # remark, blanks\n"
                 "                and all; upper or lower case alike; * stands for any run\n"
                 "                of characters); several lines: any of them. A profile\n"
                 "                without one applies while no other does\n"
              << joystick_help << poll_help
              << "  tap-time MS   how long a tap holds its keys, and the least time between\n"
                 "                two taps of one key: 10 to 1000 (50)\n"
                 "  repeat-time DELAY INTERVAL\n"
                 "                a repeat's wait before its second tap, then between taps:\n"
                 "                each 20 to 5000 (400 100)\n"
                 "  long-time MS  how long a hat stays for its long press: 100 to 5000 (300)\n"
              << "  [NAME]        a line of its own: the lines after it, up to the next [NAME],\n"
                 "                are another hat of the profile, held at the same time as the\n"
                 "                others (a throttle's coolie hat, a castle of buttons): its\n"
                 "                own joystick (without one: that of the lines above the\n"
                 "                first [NAME]), hat or hat buttons, button, button-joystick,\n"
                 "                directions, up and centre. program, mode, debug, poll and the\n"
                 "                times stand above the first [NAME]. Each joystick value is a\n"
                 "                joystick followed, found and lost on its own (at most 8)\n"
                 "A letter's key that stops being held gets a tap of its opposite, and letting\n"
                 "the hat go taps its centre (Home without a centre line, where its values are\n"
                 "all letters). A key that two hats hold goes down once and up with the last.\n"
                 "\n"
                 "The README ("
              << readme_place << ") gives the first steps, and\n"
                 "docs/profile.md beside it explains every key. editor.html beside the README\n"
                 "edits a profile in the browser: click a sector of the hat, press its keys." << std::endl;
    return 0;
}

// hatkeys --list: a line for each joystick id that answers, "0 044F:B10A
// 16 buttons POV Stick (its other name) at /dev/input/event7".
int list_joysticks() {
    // The upper bound of the ids to ask, not the number of joysticks plugged in: an id below it
    // may have no answer. With a count of 3 where only ids 0 and 2 answer, two lines are printed,
    // numbered 0 and 2, and listed ends at 2.
    int count = stick_count();
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        stick_info info;
        // A gap in the ids is passed over, not taken as the end, so that a joystick with a higher
        // id is still listed.
        if (!stick_describe(i, info, true)) continue;
        // Two ids of four hex digits, the colon and the closing zero take 10 characters. %04X sets
        // a least width, so 0x44F is shown as 044F; a longer value would be cut by snprintf at the
        // buffer's size and not run past it. The casts give %X the unsigned int it expects from a
        // variable argument list.
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X", static_cast<unsigned>(info.vendor),
                      static_cast<unsigned>(info.product));
        // The id printed is the loop's i, the same numbering that --watch shows. The name comes
        // from the device's description and goes through shown_text, as the other name and the
        // path below do, before it reaches the console.
        std::cout << i << " " << ids << " " << info.buttons << " buttons " << hats_shown(info.hats) << " "
                  << shown_text(info.name);
        // Left out when it is empty or the same as the name, so that no joystick is shown as
        // "Stick (Stick)".
        if (!info.other_name.empty() && info.other_name != info.name)
            std::cout << " (" << shown_text(info.other_name) << ")";
        // A description without a path ends the line after the names, with no dangling " at ".
        if (!info.path.empty()) std::cout << " at " << shown_text(info.path);
        // endl also flushes, so each joystick's line is out before the next id is asked.
        std::cout << std::endl;
        ++listed;
    }
    // Goes to standard error, so that a script reading the list from standard output gets no line
    // that is not a joystick.
    if (!listed) std::cerr << no_joysticks_found() << std::endl;
    // Finding no joystick is an answer too and not a failure. With 0, run_program does not wait
    // for a key, which it does only after a failure or --check.
    return 0;
}

int show_version() {
    std::cout << "hatkeys " << HATKEYS_VERSION << std::endl;
    return 0;
}

}  // namespace

// -1 can mean "not handled here" because the handled modes return 0 or 1. run_program tests for a
// status below 0 before each later step, so a printer added here must never return a negative one,
// or the program would go on to the start-up after it.
int run_option(const command_line& command) {
    switch (command.mode) {
    case program_mode::list: return list_joysticks();
    case program_mode::help: return show_help();
    case program_mode::version: return show_version();
    case program_mode::unknown_option:
        // The argument is repeated as it was typed, through shown_text, so that the player sees
        // which word was not understood.
        std::cerr << "Unknown option " << shown_text(command.unknown_option) << "; hatkeys --help lists the options"
                  << std::endl;
        // A status other than 0 makes run_program keep a console of its own open, so this message
        // can be read after a start from a shortcut.
        return 1;
    // Covers run, wait, watch and check. A new program_mode without a case of its own also lands
    // here, and run_program would then treat it as a normal run, opening the keyboard and polling,
    // unless it tests for that mode first.
    default: return -1;
    }
}
