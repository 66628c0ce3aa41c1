#include "run/keyboard.h"

#include <cstdio>
#include <iostream>


namespace {

const key_name& key_of(int virtual_key) {
    const key_name* key = key_of_virtual_key(virtual_key);
    return *key;
}

// The rows of the six direction keys, by direction index, and Home's.
struct letters_keys {
    const key_name* of_direction[total_directions];
    const key_name* home;
    letters_keys() : home(&key_of(VK_HOME)) {
        for (int i = 0; i < total_directions; ++i) of_direction[i] = &key_of(direction_keys[i]);
    }
};
const letters_keys& letter_rows() {
    static const letters_keys rows;
    return rows;
}

key_form letters_form(const profile_settings& profile) {
    return profile.use_extended ? key_form::navigation : key_form::keypad;
}

// The count of the key that `key` in `form` sends: in numpad mode the
// letters' keys are the keypad's.
unsigned char& holders_of(key_holders& holders, const key_name& key, key_form form) {
    const key_name* sent = form == key_form::keypad ? keypad_twin(key) : &key;
    if (!sent) sent = &key;
    return holders.count[static_cast<std::size_t>(sent - key_table)];
}

// A key down for one hat: sent only when no other hat holds the key.
void hold(key_holders& holders, const key_name& key, key_form form) {
    unsigned char& count = holders_of(holders, key, form);
    if (count++ == 0) key_event(key, true, form);
}

// A key up for one hat: sent only when no other hat holds the key any more.
// true when it went up.
bool unhold(key_holders& holders, const key_name& key, key_form form) {
    unsigned char& count = holders_of(holders, key, form);
    if (count > 0 && --count > 0) return false;
    key_event(key, false, form);
    return true;
}

// A tap (down and up) of a key that no hat holds; a held key is left down.
void tap(key_holders& holders, const key_name& key, key_form form) {
    if (holders_of(holders, key, form) > 0) return;
    key_event(key, true, form);
    key_event(key, false, form);
}

const key_name& letter_key(int direction) { return *letter_rows().of_direction[direction]; }

// Key downs of the chord's keys that `kept` does not hold, modifiers first;
// key ups in the reverse order, modifiers last.
void chord_downs(key_holders& holders, const key_chord& chord, const key_chord& kept) {
    for (bool modifiers : {true, false})
        for (int i = 0; i < chord.count; ++i)
            if (chord[i].modifier == modifiers && !kept.holds(chord.rows[i])) hold(holders, chord[i], key_form::named);
}
void chord_ups(key_holders& holders, const key_chord& chord, const key_chord& kept) {
    for (bool modifiers : {false, true})
        for (int i = chord.count - 1; i >= 0; --i)
            if (chord[i].modifier == modifiers && !kept.holds(chord.rows[i])) unhold(holders, chord[i], key_form::named);
}

// The keys of `from` that stay down on the way to `to`: all that both
// hold while the modifiers stay the same, else only the modifiers.
key_chord kept_keys(const key_chord& from, const key_chord& to) {
    bool same_modifiers = from.same_modifiers(to);
    key_chord kept;
    for (int i = 0; i < from.count; ++i)
        if (to.holds(from.rows[i]) && (same_modifiers || from[i].modifier)) kept.add(from[i]);
    return kept;
}

}  // namespace

// A hat's own centre tap, of keys that no hat holds.
void centre_tap_of(key_holders& holders, const hat_settings& hat, const profile_settings& profile) {
    switch (hat.centre) {
    case centre_tap::home: tap(holders, *letter_rows().home, letters_form(profile)); break;
    case centre_tap::keys: {
        // Only the keys that no other hat holds go down, and up again.
        key_chord held;
        for (int i = 0; i < hat.centre_keys.count; ++i)
            if (holders_of(holders, hat.centre_keys[i], key_form::named) > 0) held.add(hat.centre_keys[i]);
        chord_downs(holders, hat.centre_keys, held);
        chord_ups(holders, hat.centre_keys, held);
        break;
    }
    case centre_tap::none: break;
    }
}

void key_event(const key_name& key, bool down, key_form form) {
    DWORD code = 0;
    if (!send_key_event(key, down, form, code)) {
        std::printf("Error = %d %x\n", static_cast<int>(code), static_cast<unsigned>(code));
        // Into a pipe or a file (a service's log) the runtime would keep the
        // line back until its buffer is full.
        std::fflush(stdout);
    }
}

void send_key(run_state& run, bool down, int key) { key_event(key_of(key), down, letters_form(*run.applying)); }

void press(run_state& run, int key) { send_key(run, true, key); }

void unpress(run_state& run, int key) { send_key(run, false, key); }

void move_keys(held_keys held, key_holders& holders, int wanted_letters, const key_chord& wanted_names,
               const hat_settings& hat, const profile_settings& profile, bool centre_when_empty) {
    if (wanted_letters == held.letters && wanted_names == held.names) return;
    const bool trace = profile.print_log != 0;
    const key_form form = letters_form(profile);
    const int old_letters = held.letters;
    const key_chord kept = kept_keys(held.names, wanted_names);
    const bool held_any = old_letters != 0 || !held.names.empty();
    int released = 0;  // the letters whose key went up: another hat holds the others
    for (int i = 0; i < total_directions; ++i)
        if ((old_letters & (1 << i)) && unhold(holders, letter_key(i), form)) released |= 1 << i;
    chord_ups(holders, held.names, kept);
    for (int i = 0; i < total_directions; ++i) {
        if (wanted_letters & (1 << i)) {
            hold(holders, letter_key(i), form);
            if (trace) std::cout << direction_letters[i];
        }
    }
    // An axis that falls idle gets a tap of its opposite key, which stops
    // games that let a view keep drifting after the key is let go. It comes
    // before the named keys go down, which may hold the key it taps. A key
    // that another hat keeps down was not let go, and gets none.
    for (int k = 0; k < total_directions; k += 2) {
        int pair = (old_letters >> k) & 3;
        if (pair == 0 || ((wanted_letters >> k) & 3) != 0 || ((released >> k) & 3) == 0) continue;
        int tapped = pair == 1 ? k + 1 : k;
        tap(holders, letter_key(tapped), form);
        if (trace) std::cerr << "-" << direction_letters[tapped] << std::endl;
    }
    chord_downs(holders, wanted_names, kept);
    if (trace && !wanted_names.empty()) std::cout << chord_text(wanted_names);
    held.letters = wanted_letters;
    held.names = wanted_names;
    const bool wanted_any = wanted_letters != 0 || !wanted_names.empty();
    if (held_any && !wanted_any && centre_when_empty) centre_tap_of(holders, hat, profile);
    if (trace) {
        if (!wanted_any) std::cout << " None";
        std::cout << std::endl;
    }
}

void update_keys(run_state& run, int i, int new_state, const key_chord& new_names, bool centre_when_empty) {
    hat_hold& hold = run.holds[i];
    move_keys({hold.state, hold.held_names}, run.holders, new_state, new_names, hat_at(*run.applying, i), *run.applying,
              centre_when_empty);
}

void update_state(run_state& run, int new_state) { update_keys(run, 0, new_state, key_chord()); }

void let_go(held_keys held, key_holders& holders, const profile_settings& profile) {
    for (int i = 0; i < total_directions; ++i)
        if (held.letters & (1 << i)) unhold(holders, letter_key(i), letters_form(profile));
    chord_ups(holders, held.names, key_chord());
    held.letters = 0;
    held.names = key_chord();
}

press_keys press_plainly(key_holders& holders, const press_keys& keys, const profile_settings& profile,
                         bool skip_held) {
    const key_form form = letters_form(profile);
    press_keys pressed;
    for (int i = 0; i < total_directions; ++i) {
        if (!(keys.letters & (1 << i)) || (skip_held && holders_of(holders, letter_key(i), form) > 0)) continue;
        hold(holders, letter_key(i), form);
        pressed.letters |= 1 << i;
    }
    key_chord left_out;
    for (int i = 0; i < keys.names.count; ++i)
        if (skip_held && holders_of(holders, keys.names[i], key_form::named) > 0) left_out.add(keys.names[i]);
    chord_downs(holders, keys.names, left_out);
    for (int i = 0; i < keys.names.count; ++i)
        if (!left_out.holds(keys.names.rows[i])) pressed.names.add(keys.names[i]);
    return pressed;
}

void release_plainly(key_holders& holders, press_keys& pressed, const profile_settings& profile) {
    let_go({pressed.letters, pressed.names}, holders, profile);
}
