#include "keyboard.h"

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
        for (int i = 0; i < total_directions; ++i) of_direction[i] = &key_of(directions[i]);
    }
};
const letters_keys& letter_rows() {
    static const letters_keys rows;
    return rows;
}

key_form letters_form(const profile_settings& profile) {
    return profile.use_extended ? key_form::navigation : key_form::keypad;
}

void letter_event(const profile_settings& profile, bool down, int direction) {
    key_event(*letter_rows().of_direction[direction], down, letters_form(profile));
}

// Key downs of the chord's keys that `kept` does not hold, modifiers first;
// key ups in the reverse order, modifiers last.
void chord_downs(const key_chord& chord, const key_chord& kept) {
    for (bool modifiers : {true, false})
        for (int i = 0; i < chord.count; ++i)
            if (chord[i].modifier == modifiers && !kept.holds(chord.rows[i]))
                key_event(chord[i], true, key_form::named);
}
void chord_ups(const key_chord& chord, const key_chord& kept) {
    for (bool modifiers : {false, true})
        for (int i = chord.count - 1; i >= 0; --i)
            if (chord[i].modifier == modifiers && !kept.holds(chord.rows[i]))
                key_event(chord[i], false, key_form::named);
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

void centre_tap_of(const profile_settings& profile) {
    switch (profile.centre) {
    case centre_tap::home:
        key_event(*letter_rows().home, true, letters_form(profile));
        key_event(*letter_rows().home, false, letters_form(profile));
        break;
    case centre_tap::keys:
        chord_downs(profile.centre_keys, key_chord());
        chord_ups(profile.centre_keys, key_chord());
        break;
    case centre_tap::none: break;
    }
}

}  // namespace

void key_event(const key_name& key, bool down, key_form form) {
    DWORD code = 0;
    if (!send_key_event(key, down, form, code)) {
        std::printf("Error = %d %x\n", static_cast<int>(code), static_cast<unsigned>(code));
        // Into a pipe or a file (a service's log) the runtime would keep the
        // line back until its buffer is full.
        std::fflush(stdout);
    }
}

void send_key(bool down, int key) { key_event(key_of(key), down, letters_form(*run.applying)); }

void press(int key) { send_key(true, key); }

void unpress(int key) { send_key(false, key); }

void move_keys(held_keys held, int wanted_letters, const key_chord& wanted_names, const profile_settings& profile) {
    if (wanted_letters == held.letters && wanted_names == held.names) return;
    const bool trace = profile.print_log != 0;
    const int old_letters = held.letters;
    const key_chord kept = kept_keys(held.names, wanted_names);
    const bool held_any = old_letters != 0 || !held.names.empty();
    for (int i = 0; i < total_directions; ++i)
        if (old_letters & (1 << i)) letter_event(profile, false, i);
    chord_ups(held.names, kept);
    for (int i = 0; i < total_directions; ++i) {
        if (wanted_letters & (1 << i)) {
            letter_event(profile, true, i);
            if (trace) std::cout << cdir[i];
        }
    }
    // An axis that falls idle gets a tap of its opposite key, which stops
    // games that let a view keep drifting after the key is let go. It comes
    // before the named keys go down, which may hold the key it taps.
    for (int k = 0; k < total_directions; k += 2) {
        int pair = (old_letters >> k) & 3;
        if (pair == 0 || ((wanted_letters >> k) & 3) != 0) continue;
        int tap = pair == 1 ? k + 1 : k;
        letter_event(profile, true, tap);
        letter_event(profile, false, tap);
        if (trace) std::cerr << "-" << cdir[tap] << std::endl;
    }
    chord_downs(wanted_names, kept);
    if (trace && !wanted_names.empty()) std::cout << chord_text(wanted_names);
    held.letters = wanted_letters;
    held.names = wanted_names;
    const bool wanted_any = wanted_letters != 0 || !wanted_names.empty();
    if (held_any && !wanted_any) centre_tap_of(profile);
    if (trace) {
        if (!wanted_any) std::cout << " None";
        std::cout << std::endl;
    }
}

void update_keys(int new_state, const key_chord& new_names) {
    move_keys({run.state, run.held_names}, new_state, new_names, *run.applying);
}

void update_state(int new_state) { update_keys(new_state, key_chord()); }

void let_go(held_keys held, const profile_settings& profile) {
    for (int i = 0; i < total_directions; ++i)
        if (held.letters & (1 << i)) letter_event(profile, false, i);
    chord_ups(held.names, key_chord());
    held.letters = 0;
    held.names = key_chord();
}

void release_keys() { let_go({run.state, run.held_names}, *run.applying); }
