// One hat's change, from its stick's last reading (joystick.h's read_sticks)
// to its keys: the hat's reading and its up button, the trace line, the cell
// of its tables that the pair chooses, and the hat's move into that cell
// (press.h's move_hat, which moves a plain value's keys through
// keyboard.h); and the pass of every hat of the profile that applies.
#pragma once
#include "core/model.h"
#include "platform.h"

// The last reading of the stick that hat `p` reads; for a hat whose
// joystick the run does not follow, a reading at rest.
const stick_reading& reading_of(const run_state& run, const hat_settings& p);

// Whether hat `p`'s up button is held in the last reading of the stick it
// is on (hat_settings::button_stick).
bool up_button_of(const run_state& run, const hat_settings& p);

// Hat `p`'s reading and up button in the last reading of its stick: the
// hat reading is 65535 when centred or when the query failed.
void hat_reading(const run_state& run, const hat_settings& p, DWORD& hat, bool& up_button);

// With debug on, a trace line of hat `p` when the pair differs from its
// last line's, which `hold` keeps: "Dir   90 up"; a section's after its
// name, "[Castle] ".
void trace_hat(run_state& run, const hat_settings& p, hat_hold& hold, DWORD hat, bool up_button);

// The cell of a hat's tables that a pair of its readings chooses: row * 8 +
// sector, row 1 while the up button is held; up_cell for a centred hat with
// the up button held, -1 for one without.
int cell_of_reading(DWORD hat, bool up_button);

// Moves hat `i` of the profile that applies to the cell that one pair of
// its readings chooses (move_hat): its keys, or the presses of its mode
// word.
void move_hat_to_reading(run_state& run, int i, DWORD hat, bool up_button);

// Every hat of the profile that applies, from its stick's last reading,
// with its trace line when `traced`. A hat whose stick reads what it read,
// and whose up button (which may be another stick's) is as it was, when
// the hat's keys were chosen by the same tables is left as it is.
void move_hats(run_state& run, bool traced);
