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
extern const char direction_letters[7];  // "LRUDFB"
extern const int direction_keys[6];  // the virtual key of each direction

// A hat reading is in hundredths of a degree clockwise from forward; every
// reading above this one counts as centred.
const DWORD max_hat_reading = 35999;
const DWORD sector_width = 4500;  // eight sectors of 45 degrees
const int total_sectors = 8;
// The two names of each sector in a profile, the angle ("a45") and the word
// ("fwd-right"), by sector: what a sector key holds after its "up-". The
// profile reader looks keys up in it, and --watch names the hat by it.
extern const char* const sector_names[8][2];

const int default_poll_interval = 100;

enum class centre_tap { home, none, keys };

// The most hats one profile holds: the lines above the first section and
// its sections.
const int max_profile_hats = 16;

// How a value presses its keys: `plain`, a value without a mode word (held
// while the hat stays, its letters counter-tapped); the others are the
// mode words, whose keys are pressed plainly: `hold` while the hat stays,
// `tap` once for tap_time at each entry, `repeat` a tap at once and again
// after repeat_delay, then every repeat_interval while the hat stays,
// `toggle` down at one entry and up at the next.
enum class press_mode : unsigned char { plain, hold, tap, repeat, toggle };

// Keys that a press sends: direction letters (in the profile's form of
// them) or named keys, at most one of the two not empty.
struct press_keys {
    int letters = 0;
    key_chord names;
    bool empty() const { return letters == 0 && names.empty(); }
};
inline bool operator==(const press_keys& a, const press_keys& b) { return a.letters == b.letters && a.names == b.names; }

// How one cell of a hat's tables presses (its keys are the cell's own,
// profile[][] and named[][]), and its long press: with `long`, leaving
// before long_time presses the cell's keys once (a toggle flips them), and
// staying long_time presses the long keys in their own mode instead.
struct press_value {
    press_mode mode = press_mode::plain;
    bool has_long = false;
    press_mode long_mode = press_mode::hold;
    press_keys long_keys;
};

// The cells of a hat by number: row * 8 + sector, and the centre with the
// up button held; the long presses' after them.
const int up_cell = 2 * 8;
const int total_cells = up_cell + 1;
const int total_press_slots = 2 * total_cells;

// The times of the timed presses, in ms: defaults and limits.
const int default_tap_time = 50;
const int default_repeat_delay = 400;
const int default_repeat_interval = 100;
const int default_long_time = 300;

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
    // How each cell presses its keys: plain unless its value begins with a
    // mode word or has a long press.
    press_value press[2][8];
    press_value press_up;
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
    // The timed presses' times, in ms: a tap's length (and the least time
    // between two taps of one key), a repeat's first wait and its interval,
    // and how long a hat stays for its long press.
    int tap_time = default_tap_time;
    int repeat_delay = default_repeat_delay;
    int repeat_interval = default_repeat_interval;
    int long_time = default_long_time;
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

// The hats of one profile in hat_at's order, for a range-for:
// `for (const hat_settings& hat : hats_of(p))`.
template <typename Profile, typename Hat>
struct profile_hats {
    Profile* profile;
    struct iterator {
        Profile* profile;
        int i;
        Hat& operator*() const { return hat_at(*profile, i); }
        iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const iterator& other) const { return i != other.i; }
    };
    iterator begin() const { return {profile, 0}; }
    iterator end() const { return {profile, hat_count(*profile)}; }
};
inline profile_hats<const profile_settings, const hat_settings> hats_of(const profile_settings& p) { return {&p}; }
inline profile_hats<profile_settings, hat_settings> hats_of(profile_settings& p) { return {&p}; }

// The cell `cell` of hat `p` (row * 8 + sector, or up_cell): its press and
// its keys.
const press_value& press_of(const hat_settings& p, int cell);
press_keys keys_of(const hat_settings& p, int cell);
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
    DWORD prev_hat = 65535;  // the last trace line's hat reading,
    bool prev_but = false;   // and whether its up button was held
    // The tables its keys were last chosen from (run_state::tables_made,
    // 0: none since its keys were last let go), and what its stick read
    // then: a pass whose reading and tables are the same has nothing to do.
    // A count, not the tables' address, which a reload may give to others.
    unsigned chosen_from = 0;
    stick_reading chosen_at;
    // The timed presses' part: the cell it stands in (-1: none, or one of a
    // plain value), when its long press comes (while run_state's
    // hats_awaiting_long says it waits for one) and whether it came, what a
    // hold of a mode word (or a long hold) holds, the repeat it drives, and
    // each cell's toggle (a long press's after the cells) with the keys it
    // pressed.
    int cell = -1;
    bool long_came = false;
    DWORD long_at = 0;
    press_keys mode_held;
    int repeat = -1;  // index into run_state::presses; -1: none
    int toggles_on = 0;  // how many of `toggled` are on
    bool toggled[total_press_slots] = {};
    press_keys toggled_keys[total_press_slots];
    bool chosen_button = false;  // its up button was held then, which may be another stick's
};

// A timed press under way: a hat's keys pressed for tap_time, again as often
// as taps are queued (at least tap_time up in between), and again every
// interval while it repeats. What went down are the keys that no other hat
// held when it went down.
struct timed_press {
    int hat = 0;             // by hat_at's index
    press_mode mode = press_mode::tap;  // what the trace calls it: tap, repeat or long's
    bool is_long = false;
    press_keys keys;         // what each press sends
    press_keys down;         // what is down now
    bool is_down = false;
    DWORD up_at = 0;         // while down: when it goes up
    DWORD free_at = 0;       // while up: the next press not before this
    int taps_left = 0;       // presses queued after this one
    bool repeating = false;  // a repeat whose hat is still in its cell
    DWORD next_at = 0;       // while repeating: its next press
};
const int max_timed_presses = 32;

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

// Calls f(hat, profile) for each hat of each of `profiles`, in their order.
template <typename F>
void each_hat(const std::vector<loaded_profile>& profiles, F f) {
    for (const loaded_profile& profile : profiles)
        for (const hat_settings& hat : hats_of(profile.settings)) f(hat, profile);
}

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
    bool fine_timer_held = false;    // the short waits or a timed press hold the fine timer (begin_fine_timer)
    // What each hat of the applying profile holds, by hat_at's index.
    hat_hold holds[max_profile_hats];
    // For each key of the table, how many hats hold it down: a key two hats
    // hold goes up only when the last lets it go.
    key_holders holders;
    // The timed presses: those under way are the bits of presses_in_use
    // (bit i: presses[i]), and the hats that wait for their long press the
    // bits of hats_awaiting_long (bit i: holds[i]), so that a pass with
    // nothing pending looks at two words.
    timed_press presses[max_timed_presses];
    unsigned long presses_in_use = 0;
    unsigned long hats_awaiting_long = 0;
};

// Makes profile `index` of run.profiles (-1: none) the one whose tables
// the passes use, also where its tables were read anew: every hat's keys
// are chosen again at the next pass.
void set_applying(run_state& run, int index);
