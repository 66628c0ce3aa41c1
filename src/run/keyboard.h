// Keyboard output: single key events, and the move of the held keys from
// what one sector holds to what another does.
#pragma once
#include "core/key_names.h"
#include "core/model.h"

// One key event of a key of the table, through the platform's keyboard. A
// refused event prints its error line ("Error = 5 5").
void key_event(const key_name& key, bool down, key_form form);

// One key event of one of the seven keys of the direction letters and the
// Home tap, by its virtual key, in the mode of the profile that applies:
// the navigation key, or the numeric keypad's in numpad mode.
void send_key(run_state& run, bool down, int key);
void press(run_state& run, int key);
void unpress(run_state& run, int key);

// The keys held down: a mask of direction letters and a chord of named
// keys (at most one of them is not empty).
struct held_keys {
    int& letters;
    key_chord& names;
};

// Moves the keyboard from the keys `held` by one hat to the wanted ones,
// with the centre of `hat` and the mode of `profile`, through `holders`, the
// counts of the keys that every hat holds: a key goes down when the first
// hat takes it and up when the last lets it go, so that a key another hat
// holds is never pressed again, let go or tapped for this one.
// - the letters as always: every held letter's key up, every wanted one's
//   down in direction order (also one held before and after), each axis
//   whose key went up and that fell idle counter-tapped (before the named
//   keys go down);
// - named keys stay down while wanted; those that go are let go, the
//   others' modifiers first; the new ones go down, modifiers first. When
//   the modifiers change, the chord's other keys are pressed anew after
//   them, so that a game reads the new combination;
// - when nothing is wanted any more, the hat's centre tap (Home, the
//   centre line's keys, or nothing), unless `centre_when_empty` is false
//   (the hat went to a mode word's cell, not to the centre).
// Then `held` is the wanted keys.
void move_keys(held_keys held, key_holders& holders, int wanted_letters, const key_chord& wanted_names,
               const hat_settings& hat, const profile_settings& profile, bool centre_when_empty = true);

// move_keys for hat `i` of the profile that applies, with the run's keys.
void update_keys(run_state& run, int i, int new_state, const key_chord& new_names, bool centre_when_empty = true);
// update_keys of the first hat, with letters alone.
void update_state(run_state& run, int new_state);

// Key up for every key in `held` (the letters in direction order, then the
// named keys, their modifiers last) that no other hat holds, without any
// tap; nothing held after.
void let_go(held_keys held, key_holders& holders, const profile_settings& profile);

// A hat's centre tap (Home, its centre line's keys, or nothing), of keys
// that no hat holds.
void centre_tap_of(key_holders& holders, const hat_settings& hat, const profile_settings& profile);

// The keys of a mode word's value, pressed plainly for one hat (the letters
// without any counter-tap, the named keys' modifiers first): each goes down
// unless a hat holds it already. With `skip_held` a key another hat holds is
// left out and not counted as this hat's (a tap or a toggle never touches
// it); without, it is held by both, as a plain value's key is. What this
// hat pressed is handed back for release_plainly.
press_keys press_plainly(key_holders& holders, const press_keys& keys, const profile_settings& profile,
                         bool skip_held);
// Key up of what press_plainly pressed, each when no other hat holds it;
// nothing pressed after.
void release_plainly(key_holders& holders, press_keys& pressed, const profile_settings& profile);
