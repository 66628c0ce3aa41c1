// The directions, the direction mask, the hat sectors, a profile's tables
// and settings as one value, and the state of the run that the other
// modules fill and read.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/button_hat.h"
#include "core/followed_stick.h"
#include "core/key_names.h"
#include "platform/platform_extras.h"

// Directions by index: L, R, U, D, F, B. Bit i of a direction mask stands
// for direction i; the axis pairs are bits (0, 1), (2, 3) and (4, 5).
const int total_directions = 6;
extern const char cdir[7];   // "LRUDFB"
extern const int directions[6];  // the virtual key of each direction

// A hat reading is in hundredths of a degree clockwise from forward; every
// reading above this one counts as centred.
const DWORD max_hat_reading = 35999;
const DWORD sector_width = 4500;  // eight sectors of 45 degrees
const int total_sectors = 8;
// The two names of each sector in a profile, the angle ("a45") and the word
// ("fwd-right"), by sector: what a sector key holds after its "up-". The
// profile reader looks keys up in it, and --watch names the hat by it.
extern const char* const suffixes[8][2];

const int default_poll_interval = 100;

enum class centre_tap { home, none, keys };

// The most hats one profile holds: the lines above the first section and
// its sections.
const int max_profile_hats = 16;

// One hat of a profile: the stick and the hat (or four buttons) it follows,
// its up button and its tables. The lines above a profile's first section
// are its first hat; each "[NAME]" line starts another.
struct hat_settings {
    std::string name;  // the section's name; "" for the lines above the first section
    int line = 0;      // where it begins in its file: its "[NAME]" line, or the first hat's first entry
    // Mapping tables: profile[row][sector], row 1 while the up button is
    // held; profile_up for a centred hat with the up button held.
    int profile[2][8] = {};
    int profile_up = 0;
    // A value of key names instead of letters: the chord of the same cell,
    // whose mask is then 0.
    key_chord named[2][8];
    key_chord named_up;
    // What is tapped when nothing is held any more: Home (the keypad's 7 in
    // numpad mode), nothing, or the centre_keys of a "centre" line.
    centre_tap centre = centre_tap::home;
    key_chord centre_keys;
    bool centre_set = false;  // a "centre" line said which
    int button_no = -1;    // 1-based up button; 0 or below: none
    int hat = 1;           // which of the stick's hats the tables follow, 1 to max_hats;
                           // 0: the hat is made of the buttons hat_buttons
    // "hat buttons F R B L": the hat's four buttons, from 1, forward, right,
    // back and left; all 0 for one of the stick's own hats.
    hat_button_numbers hat_buttons = {};
    // The "joystick" value that chooses its stick; empty: the first with a
    // hat. A section without a "joystick" line takes the lines above the
    // first section's.
    std::string joystick_choice;
    bool joystick_set = false;  // a "joystick" line in the profile chose it
    // The "button-joystick" value: the joystick its up button is on, chosen
    // as "joystick" chooses; unset: the hat's own stick.
    std::string button_joystick_choice;
    bool button_joystick_set = false;
    // Which of the run's followed sticks it reads (run_state::sticks): set
    // when the run takes the profile, 0 until then; -1 for a joystick that a
    // saved profile named and the run does not follow yet.
    int stick = 0;
    // Which followed stick its up button is read from: `stick`, unless
    // "button-joystick" names another; -1 (the button reads up) for one
    // that the run does not follow yet.
    int button_stick = 0;
};

// One profile file's tables and settings, as the profile reader fills them:
// its first hat, the settings of the whole profile, and its sections.
struct profile_settings : hat_settings {
    int use_extended = 1;  // key events carry the extended-key flag
    int print_log = 0;     // debug trace on
    // The whole run's; a profile may leave it unset.
    int poll_interval = default_poll_interval;  // milliseconds between passes
    bool poll_set = false;
    // The "program" lines: the profile applies while one of these has the
    // keyboard focus; none: it applies to every program (the fallback).
    std::vector<std::string> programs;
    // The hats of its "[NAME]" sections, in the order they stand.
    std::vector<hat_settings> sections;
    // Whether the lines above the first section are a hat: always without
    // sections; with them, only when they hold a direction, "up", "button"
    // or "hat" line.
    bool first_hat = true;
};

// How many hats a profile holds, and its hat `i` of them: the first hat
// (when it is one) and then its sections.
int hat_count(const profile_settings& p);
const hat_settings& hat_at(const profile_settings& p, int i);
hat_settings& hat_at(profile_settings& p, int i);

// Whether hat `h`'s up button is read from another followed stick than
// its hat ("button-joystick").
inline bool button_on_another_stick(const hat_settings& h) { return h.button_stick != h.stick; }

// How messages name a hat: "[Throttle]", or "the first hat" for the lines
// above the first section.
std::string hat_label(const hat_settings& hat);

// What one hat holds down now, and the pair of its last trace line.
struct hat_hold {
    int state = 0;         // direction mask whose keys are held down now
    key_chord held_names;  // the named keys held down now
    DWORD prev_hat = 65535;
    int prev_but = 0;
    // The tables its keys were last chosen from (run_state::tables_made,
    // 0: none since its keys were last let go), and what its stick read
    // then: a pass whose reading and tables are the same has nothing to do.
    // A count, not the tables' address, which a reload may give to others.
    unsigned chosen_from = 0;
    stick_reading chosen_at;
    int chosen_button = 0;  // its up button then, which may be another stick's
};

// What the profile reader passed over in a profile it took, by the line
// (0 for the whole profile): one line of text without its line end.
struct profile_note {
    int line = 0;
    std::string text;
};

// A profile as the run read it.
struct loaded_profile {
    std::string path;  // as the command line gave it, or the folder's and the file's name
    bool listed = false;  // one of a folder's *.ini files: it leaves when deleted
    std::string text;  // the bytes last read, to tell a save that changed nothing
    profile_settings settings;
    std::vector<profile_note> notes;  // what the reader passed over in it, for --check
};

// A save that was refused and told: its path and a digest of what it held
// (its text, or what the file was when it was not read), so that the same
// is not told again and nothing of a refused file stays in memory.
struct refused_save {
    std::string path;
    std::uint64_t digest = 0;
};

// The tables of no profile: all zero, so that no key is ever wanted.
extern const profile_settings no_profile;

// The run: what its profiles decided for the whole run, the profile whose
// tables and settings the passes use now, and what the passes hold.
struct run_state {
    std::vector<std::string> sources;      // the profile files and folders the command line named
    bool several = false;                  // a folder or several files: messages name the file
    std::vector<loaded_profile> profiles;  // in the order in which they are matched
    const profile_settings* applying = &no_profile;  // never null
    int applying_index = -1;  // of the applying profile in `profiles`; -1: none applies
    // Counts the tables that applied: one more at each set_applying, so
    // that a hat's keys are chosen again from tables that took the place
    // of others.
    unsigned tables_made = 1;
    // Following the keyboard focus (some profile has a "program" line): the
    // focus the last switch was made for, and the programs already told
    // that they run above us.
    bool following_focus = false;
    bool focus_seen = false;
    focus_info last_focus;
    std::vector<std::string> warned_above;
    // Saving a profile: a change in a watched folder makes the profiles be
    // read again at reload_at; a text refused once is not reported again.
    bool reload_pending = false;
    DWORD reload_at = 0;
    std::vector<refused_save> refused;
    // The folders watched for the profiles, and those of them found gone
    // (deleted, moved away) and not back yet: their profiles stay in force.
    std::vector<watched_folder> watched;
    std::vector<std::string> gone_folders;
    int poll_interval = default_poll_interval;
    bool own_console = false;  // the console window is the program's own (console_of_its_own)
    // --wait: no joystick at start is no failure; it is looked for as after
    // an unplug.
    bool wait_at_start = false;
    // The joysticks the passes read: one for each "joystick" rule of the
    // profiles' hats, in the order the profiles first name them.
    followed_stick sticks[max_sticks];
    int followed_count = 1;
    // What the passes and waits tell the next wait.
    bool woken_by_input = false;     // the last wait ended with a report
    int rechecks_left = 0;           // short waits left for a report the reading has not shown
    bool recheck_timer_held = false; // the short waits hold the fine timer (begin_fine_timer)
    // What each hat of the applying profile holds, by hat_at's index.
    hat_hold holds[max_profile_hats];
    // For each key of the table, how many hats hold it down: a key two hats
    // hold goes up only when the last lets it go.
    key_holders holders;
};

// Makes profile `index` of run.profiles (-1: none) the one whose tables
// the passes use, also where its tables were read anew: every hat's keys
// are chosen again at the next pass.
void set_applying(run_state& run, int index);
