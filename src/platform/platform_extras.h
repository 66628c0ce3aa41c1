// What the program asks of its platform beyond the Win32 calls of
// platform.h. Each platform directory implements these.
#pragma once
#include <string>
#include <vector>

#include "platform.h"
#include "platform/stick.h"
#include "platform/watched_folder.h"

// For the sticks of the joystick service (stick_winmm.cpp): the name the
// platform keeps for joystick `id` besides the product name of its
// capabilities record (on Windows the OEM name in the registry, else the
// product string of the HID device behind it); empty when there is none.
// Looked up at discovery, while searching and for --list, never at a pass.
std::string joystick_other_name(UINT id, const JOYCAPSA& caps);

// Where joystick `id` of the joystick service is; empty where ids have no
// path (Windows).
std::string joystick_path(UINT id);

// What ended a wait between two passes.
enum class wake_cause {
    timeout,          // max_ms passed (or the platform cannot tell more)
    joystick_input,   // the joystick reported: its reading may have changed
    devices_changed,  // a joystick device arrived or went
    focus_changed,    // the keyboard focus may have moved to another program
    files_changed,    // a profile in a watched folder was written, created, renamed or deleted
};

// Which program has the keyboard focus.
struct focus_info {
    bool known = false;              // false: which program has the focus cannot be told
    std::string shown;               // its name in messages: "DCS.exe", "firefox"
    std::vector<std::string> names;  // every name a "program" line is matched against
                                     // (Windows: the image's file name; X: WM_CLASS
                                     // instance and class, and the program's file name,
                                     // the .exe for Wine)
    bool above_us = false;           // Windows: runs at a higher integrity level than we do
};

// Starts following the keyboard focus; called once, and only when some
// profile has a "program" line. "" when it can; else one sentence saying
// why programs cannot be told apart (no DISPLAY, ...).
std::string start_focus_watch();

// The focus now: the platform's own record, good until the next call, so
// that a pass copies nothing. Cheap enough for every pass (Windows compares
// the foreground window with the last one and reads the process only when
// it changed; X answers from the events read so far).
const focus_info& current_focus();

// Whether a pass may leave the focus unasked while the stick rests: true
// where asking costs a round trip (Windows under Wine) and nothing told of
// a change since the last answer, which is less than a second old. The
// pass asks all the same before the stick's first keys.
bool focus_check_may_wait();

// `name` (UTF-8) with its letters in lower case as the platform compares the
// names of programs: on Windows every letter that Windows folds in a file
// name ("JEU_ÉTÉ.EXE" as "jeu_été.exe"), elsewhere A to Z alone.
std::string folded_name(std::string name);

// Watches these folders for their profiles written, created, renamed in or
// out, or deleted; a wait then ends with wake_cause::files_changed. Which
// names are profiles, names_a_profile says (watched_folder.h); a change to
// any other file ends no wait, or where the platform must wake for it, it
// waits on at once. Where the platform cannot tell which file changed (its
// record of them overflowed), the wait ends as for a profile, once every
// watch is made again. A watched folder that goes (deleted, moved away) ends
// a wait, and is waited for where it was, at no cost while nothing happens
// there: made again or moved back, it is watched again and ends a wait. The
// platform only rings: the caller reads the files again to see what
// changed, and which folders are there. Called once at start.
void watch_folders(const std::vector<watched_folder>& folders);

// The next wait_for_input ends after `ms` at the latest, also where the
// platform would otherwise wait on while the stick rests: something is due
// then (a saved profile to read, a timed press's key event). Only for that
// one wait; of two calls before it, the earlier time counts.
void wake_within(DWORD ms);

// Waits between two passes of the loop: until one of the waited sticks
// reports, a joystick device arrives or goes (on Linux only while
// `lost_one`, the search's cause), the focus changes (after
// start_focus_watch), a watched folder changes, or `max_ms` ms have passed.
// A platform that cannot wake a program on input simply sleeps `max_ms`;
// one that can tell when the sticks report may wait longer while they rest,
// since their readings cannot change then.
wake_cause wait_for_input(const waited_sticks& sticks, DWORD max_ms);

// Makes the keyboard ready for the first key event: true, or false after
// printing what stops it and what to do about it. Windows needs nothing.
bool open_keyboard();

struct key_name;

// How a key of the table goes out. `named`: as the key itself, by its scan
// code and extended flag (on Linux its key code). `navigation` and
// `keypad`: one of the keys of the direction letters and of the Home tap,
// by the scan code that the platform maps the
// key's virtual key to, with the extended flag (the navigation key), or
// without it (`mode numpad`: the numeric keypad's key of that scan code).
enum class key_form { named, navigation, keypad };

// One key event, a key down or a key up, sent at once. true when the
// platform took it; false when it refused it, with its code for why in
// `error` (Windows: GetLastError's; Linux: the errno of the write).
bool send_key_event(const key_name& key, bool down, key_form form, DWORD& error);

// Where a user finds the README, for --help.
extern const char* const readme_place;

// Where the program looks for default.ini, in this order, when the command
// line names no profile and the current folder has none: on Windows beside
// the program and in profiles\ beside it, on Linux in the user's
// configuration folder.
std::vector<std::string> other_profile_places();

// true when the program has a console of its own that nobody else uses and
// that is its input: started from Explorer or a shortcut, whose window
// closes with the program. Never with redirected input, and never on Linux.
bool console_of_its_own();

// Waits until a key is pressed in the program's console.
void wait_for_any_key();

// The program's console window, as the platform shows it.
struct console_window_look {
    bool exists = false;     // a window on the desktop (none on Linux, or without a display)
    bool minimised = false;  // down on the taskbar
};

// The program's console window (console_window.h): whether there is one on
// the desktop and whether it is minimised; bringing it back from the
// taskbar; flashing its taskbar button until the window comes to the front,
// or once. Where there is no window (Linux) these do nothing.
console_window_look look_at_console_window();
void restore_console_window();
void flash_console_window(bool until_seen);

// The lines of --help that differ by platform: the forms of the joystick
// value, what poll does, and where the profile is looked for.
extern const char* const joystick_help;
extern const char* const poll_help;
extern const char* const profile_places_help;
