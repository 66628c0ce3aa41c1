#include "run/press.h"

#include <iostream>

#include "platform/clock.h"
#include "profile/profile.h"
#include "run/keyboard.h"

namespace {

// The most presses of one keys queued behind the one under way.
const int max_queued_taps = 8;

bool reached(DWORD now, DWORD at) { return static_cast<LONG>(now - at) >= 0; }

static_assert(max_timed_presses <= 32 && max_profile_hats <= 32, "a bit of an unsigned long for each");
unsigned long bit(int i) { return 1ul << i; }
bool in_use(const run_state& run, int k) { return (run.presses_in_use & bit(k)) != 0; }
bool awaits_long(const run_state& run, int i) { return (run.hats_awaiting_long & bit(i)) != 0; }

const char* mode_word(press_mode mode) { return press_mode_words[static_cast<int>(mode) - 1]; }

// With debug on, one line for a press's keys going down or up: "tap F1
// down", "long toggle KeyC up"; a section's after its name.
void trace_press(const run_state& run, int i, press_mode mode, bool is_long, const press_keys& keys, bool down) {
    if (!run.applying->print_log || keys.empty()) return;
    const hat_settings& hat = hat_at(*run.applying, i);
    if (!hat.name.empty()) std::cout << "[" << hat.name << "] ";
    if (is_long) std::cout << "long ";
    if (!is_long || mode != press_mode::hold) std::cout << mode_word(mode) << " ";
    for (int d = 0; d < total_directions; ++d)
        if (keys.letters & (1 << d)) std::cout << direction_letters[d];
    std::cout << chord_text(keys.names) << (down ? " down" : " up") << std::endl;
}

const profile_settings& profile_of(const run_state& run) { return *run.applying; }

// The press under way of hat `i` with these keys, or a free one for them;
// nullptr when every one is taken.
timed_press* press_for(run_state& run, int i, const press_keys& keys, press_mode mode, bool is_long) {
    int free_one = -1;
    for (int k = 0; k < max_timed_presses; ++k) {
        if (in_use(run, k) && run.presses[k].hat == i && run.presses[k].keys == keys) return &run.presses[k];
        if (!in_use(run, k) && free_one < 0) free_one = k;
    }
    if (free_one < 0) return nullptr;
    timed_press* free = &run.presses[free_one];
    *free = timed_press();
    run.presses_in_use |= bit(free_one);
    free->hat = i;
    free->keys = keys;
    free->mode = mode;
    free->is_long = is_long;
    free->free_at = now_ms();
    return free;
}

// Its key events due by `now`: the key up at the end of its tap_time, then,
// after as long again up, the next press queued or the repeat's next one.
// A press with nothing left to do is free again.
void serve(run_state& run, timed_press& p, DWORD now) {
    const profile_settings& profile = profile_of(run);
    if (p.is_down) {
        if (!reached(now, p.up_at)) return;
        trace_press(run, p.hat, p.mode, p.is_long, p.down, false);
        release_plainly(run.holders, p.down, profile);
        p.is_down = false;
        p.free_at = now + static_cast<DWORD>(profile.tap_time);
    }
    bool queued = p.taps_left > 0;
    bool repeat_due = p.repeating && reached(now, p.next_at);
    if ((queued || repeat_due) && reached(now, p.free_at)) {
        if (queued) {
            --p.taps_left;
        } else {
            // Every interval from the first repeat on, however late each
            // wake-up; one that fell a whole interval behind starts afresh.
            const DWORD interval = static_cast<DWORD>(profile.repeat_interval);
            p.next_at = reached(now, p.next_at + interval) ? now + interval : p.next_at + interval;
        }
        p.down = press_plainly(run.holders, p.keys, profile, true);
        trace_press(run, p.hat, p.mode, p.is_long, p.down, true);
        p.is_down = true;
        p.up_at = now + static_cast<DWORD>(profile.tap_time);
        return;
    }
    if (!queued && !p.repeating) {
        const int k = static_cast<int>(&p - run.presses);
        run.presses_in_use &= ~bit(k);
        hat_hold& hold = run.holds[p.hat];
        if (hold.repeat == k) hold.repeat = -1;
    }
}

// When its next key event falls due.
DWORD due_at(const timed_press& p) {
    if (p.is_down) return p.up_at;
    if (p.taps_left > 0 || !p.repeating) return p.free_at;
    return static_cast<LONG>(p.next_at - p.free_at) > 0 ? p.next_at : p.free_at;
}

void tap_keys(run_state& run, int i, const press_keys& keys, press_mode mode, bool is_long) {
    timed_press* p = press_for(run, i, keys, mode, is_long);
    if (!p) return;
    if (p->taps_left < max_queued_taps) ++p->taps_left;
    serve(run, *p, now_ms());
}

void start_repeat(run_state& run, int i, const press_keys& keys, bool is_long) {
    timed_press* p = press_for(run, i, keys, press_mode::repeat, is_long);
    if (!p) return;
    DWORD now = now_ms();
    p->mode = press_mode::repeat;
    p->repeating = true;
    p->next_at = now + static_cast<DWORD>(profile_of(run).repeat_delay);
    if (p->taps_left < max_queued_taps) ++p->taps_left;
    run.holds[i].repeat = static_cast<int>(p - run.presses);
    serve(run, *p, now);
}

void flip(run_state& run, int i, int slot, const press_keys& keys, bool is_long) {
    hat_hold& hold = run.holds[i];
    if (hold.toggled[slot]) {
        trace_press(run, i, press_mode::toggle, is_long, hold.toggled_keys[slot], false);
        release_plainly(run.holders, hold.toggled_keys[slot], profile_of(run));
        hold.toggled[slot] = false;
        --hold.toggles_on;
    } else {
        hold.toggled_keys[slot] = press_plainly(run.holders, keys, profile_of(run), true);
        trace_press(run, i, press_mode::toggle, is_long, hold.toggled_keys[slot], true);
        hold.toggled[slot] = true;
        ++hold.toggles_on;
    }
}

// The press of one mode as the hat enters its cell, or as its long press
// comes (`is_long`, the slot after the cells').
void press_in_mode(run_state& run, int i, int cell, press_mode mode, const press_keys& keys, bool is_long) {
    hat_hold& hold = run.holds[i];
    switch (mode) {
    case press_mode::hold:
        hold.mode_held = press_plainly(run.holders, keys, profile_of(run), false);
        trace_press(run, i, mode, is_long, hold.mode_held, true);
        break;
    case press_mode::tap: tap_keys(run, i, keys, mode, is_long); break;
    case press_mode::repeat: start_repeat(run, i, keys, is_long); break;
    case press_mode::toggle: flip(run, i, is_long ? total_cells + cell : cell, keys, is_long); break;
    case press_mode::plain: break;
    }
}

void enter(run_state& run, int i, int cell) {
    hat_hold& hold = run.holds[i];
    const hat_settings& hat = hat_at(*run.applying, i);
    const press_value& value = press_of(hat, cell);
    hold.cell = cell;
    if (value.has_long) {
        run.hats_awaiting_long |= bit(i);
        hold.long_came = false;
        hold.long_at = now_ms() + static_cast<DWORD>(profile_of(run).long_time);
        return;
    }
    press_in_mode(run, i, cell, value.mode, keys_of(hat, cell), false);
}

void leave(run_state& run, int i) {
    hat_hold& hold = run.holds[i];
    const hat_settings& hat = hat_at(*run.applying, i);
    const int cell = hold.cell;
    const press_value& value = press_of(hat, cell);
    hold.cell = -1;
    if (value.has_long && awaits_long(run, i)) {
        // Gone before the long press came: the short one, as the hat leaves.
        run.hats_awaiting_long &= ~bit(i);
        press_keys keys = keys_of(hat, cell);
        if (value.mode == press_mode::toggle) {
            flip(run, i, cell, keys, false);
        } else {
            tap_keys(run, i, keys, press_mode::tap, false);
        }
        return;
    }
    if (value.has_long && !hold.long_came) return;
    hold.long_came = false;
    press_mode mode = value.has_long ? value.long_mode : value.mode;
    if (mode == press_mode::hold) {
        trace_press(run, i, mode, value.has_long, hold.mode_held, false);
        release_plainly(run.holders, hold.mode_held, profile_of(run));
    } else if (mode == press_mode::repeat && hold.repeat >= 0) {
        // Stops; a press under way keeps its length.
        run.presses[hold.repeat].repeating = false;
        hold.repeat = -1;
    }
}

}  // namespace

void move_hat(run_state& run, int i, int cell) {
    hat_hold& hold = run.holds[i];
    const hat_settings& hat = hat_at(*run.applying, i);
    const bool worded = cell >= 0 && press_of(hat, cell).mode != press_mode::plain;
    const int worded_cell = worded ? cell : -1;
    if (hold.cell == worded_cell && worded) return;
    const press_keys keys = cell >= 0 ? keys_of(hat, cell) : press_keys();
    if (hold.cell >= 0) {
        leave(run, i);
        // Leaving a mode word's keys for none: the hat's centre, as a plain
        // value's keys let go would.
        if (keys.empty() && hold.state == 0 && hold.held_names.empty())
            centre_tap_of(run.holders, hat, *run.applying);
    }
    if (worded) {
        // A plain value's keys held before go up as move_keys lets them
        // go, without the centre tap: the hat is not centred.
        update_keys(run, i, 0, key_chord(), false);
        enter(run, i, cell);
    } else {
        update_keys(run, i, keys.letters, keys.names);
    }
}

void run_due_presses(run_state& run) {
    if (run.presses_in_use == 0 && run.hats_awaiting_long == 0) return;
    const DWORD now = now_ms();
    for (int k = 0; k < max_timed_presses; ++k)
        if (in_use(run, k)) serve(run, run.presses[k], now);
    for (int i = 0; i < max_profile_hats; ++i) {
        hat_hold& hold = run.holds[i];
        if (!awaits_long(run, i) || !reached(now, hold.long_at)) continue;
        run.hats_awaiting_long &= ~bit(i);
        hold.long_came = true;
        const press_value& value = press_of(hat_at(*run.applying, i), hold.cell);
        press_in_mode(run, i, hold.cell, value.long_mode, value.long_keys, true);
    }
}

bool next_press_due(const run_state& run, DWORD& in_ms) {
    in_ms = 0;
    if (run.presses_in_use == 0 && run.hats_awaiting_long == 0) return false;
    const DWORD now = now_ms();
    bool pending = false;
    LONG soonest = 0;
    auto consider = [&](DWORD at) {
        LONG left = static_cast<LONG>(at - now);
        if (!pending || left < soonest) soonest = left;
        pending = true;
    };
    for (int k = 0; k < max_timed_presses; ++k)
        if (in_use(run, k)) consider(due_at(run.presses[k]));
    for (int i = 0; i < max_profile_hats; ++i)
        if (awaits_long(run, i)) consider(run.holds[i].long_at);
    in_ms = soonest > 0 ? static_cast<DWORD>(soonest) : 0;
    return pending;
}

bool hat_presses_pending(const run_state& run, int i) {
    const hat_hold& hold = run.holds[i];
    if (awaits_long(run, i) || hold.toggles_on > 0 || !hold.mode_held.empty()) return true;
    for (int k = 0; run.presses_in_use != 0 && k < max_timed_presses; ++k)
        if (in_use(run, k) && run.presses[k].hat == i) return true;
    return false;
}

void end_presses(run_state& run, int i, bool out_of_cell) {
    hat_hold& hold = run.holds[i];
    const profile_settings& profile = profile_of(run);
    for (int k = 0; k < max_timed_presses; ++k) {
        timed_press& p = run.presses[k];
        if (!in_use(run, k) || p.hat != i) continue;
        if (p.is_down) release_plainly(run.holders, p.down, profile);
        p = timed_press();
        run.presses_in_use &= ~bit(k);
    }
    release_plainly(run.holders, hold.mode_held, profile);
    for (int slot = 0; slot < total_press_slots; ++slot) {
        if (!hold.toggled[slot]) continue;
        release_plainly(run.holders, hold.toggled_keys[slot], profile);
        hold.toggled[slot] = false;
    }
    hold.toggles_on = 0;
    hold.repeat = -1;
    if (out_of_cell) hold.cell = -1;
    run.hats_awaiting_long &= ~bit(i);
    hold.long_came = false;
}

void release_keys(run_state& run) {
    for (int i = 0; i < max_profile_hats; ++i) {
        hat_hold& hold = run.holds[i];
        let_go({hold.state, hold.held_names}, run.holders, *run.applying);
        // Nothing is held of what it chose: the next pass chooses anew.
        hold.chosen_from = 0;
        end_presses(run, i, true);
    }
}
