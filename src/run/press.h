// The presses of the mode words: a hat's cell held, tapped, repeated or
// toggled, and its long press, on the run's clock. A hat's moves come from
// the pass (move_hat); what falls due later (a tap's key up, a repeat's next
// press, a long press) comes from the wait, which ends for the next of them
// and for nothing else.
#pragma once
#include "core/model.h"
#include "platform.h"

// Hat `i` of the profile that applies stands in `cell` now (row * 8 +
// sector, up_cell, or -1 for a centred hat without the up button): it
// leaves the cell of a mode word it stood in (a hold let go, a repeat
// stopped, a long press's short press sent when it came too soon), moves
// the keys of a plain value (move_keys: counter-taps, modifiers, the
// centre tap), and enters the new cell of a mode word (a hold, a tap, a repeat, a toggle
// flipped, or the wait for its long press). Moving within one cell does
// nothing. Leaving a mode word's cell for a cell without keys taps the
// hat's centre.
void move_hat(run_state& run, int i, int cell);

// The key events that fell due by now: taps' key ups and queued presses,
// repeats' next presses, long presses that came.
void run_due_presses(run_state& run);

// Whether a timed press or a long press is pending; then `in_ms` is the
// time until the next falls due (0: due now).
bool next_press_due(const run_state& run, DWORD& in_ms);

// Whether hat `i` holds or waits for anything of a mode word: a hold, a
// toggle on, a press under way or queued, a long press to come.
bool hat_presses_pending(const run_state& run, int i);

// Hat `i`'s presses end without a key event of their own making: every key
// that they hold goes up (unless another hat holds it), toggles are off, a
// long press to come never comes. With `out_of_cell` the hat stands in no
// cell after, and enters its cell anew when its keys are chosen again (a
// stop, a profile that takes over, a save); without, it stays in its cell
// with nothing pending, and presses again only when it moves (its stick or
// its up button's stick unplugged).
void end_presses(run_state& run, int i, bool out_of_cell);

// let_go for every hat of the run, and the end of their presses of mode
// words (end_presses): no key of the run is down after, and each hat's keys
// are chosen anew at the next pass (hat_hold::chosen_from).
void release_keys(run_state& run);
