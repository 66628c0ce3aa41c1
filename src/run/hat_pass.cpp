#include "run/hat_pass.h"

#include <iomanip>
#include <iostream>

#include "core/button_hat.h"
#include "core/model.h"
#include "platform/shown_text.h"
#include "run/joystick.h"
#include "run/press.h"

namespace {

bool went_away(const run_state& run, int k) { return k >= 0 && run.sticks[k].went_away; }

// Whether the hat's keys were chosen from the tables that apply and from
// `reading`, what its stick reads now (and, for an up button of another
// stick, from what that button reads): then the pass has nothing to do for
// it.
bool chosen_from(const run_state& run, const hat_settings& hat, const hat_hold& hold, const stick_reading& reading) {
    // An up button of the hat's own stick is in its reading already.
    return hold.chosen_from == run.tables_made && hold.chosen_at == reading &&
           (!button_on_another_stick(hat) || hold.chosen_button == up_button_of(run, hat));
}

}  // namespace

const stick_reading& reading_of(const run_state& run, const hat_settings& p) { return reading_of_stick(run, p.stick); }

bool up_button_of(const run_state& run, const hat_settings& p) {
    // A hat whose stick is away holds nothing, not even its centred hat's
    // "up" for a button held on another stick.
    if (button_on_another_stick(p) && !stick_answers(run, p.stick)) return false;
    // Numbers past the last button have no bit: they read released. So does
    // every button of a stick that is away, whose reading is at rest.
    int button_no = p.button_no;
    return button_no > 0 && button_no <= max_buttons &&
           reading_of_stick(run, p.button_stick).buttons[static_cast<std::size_t>(button_no - 1)];
}

void hat_reading(const run_state& run, const hat_settings& p, DWORD& hat, bool& up_button) {
    const stick_reading& reading = reading_of(run, p);
    hat = p.hat > 0 ? reading.hat[p.hat - 1] : button_hat_reading(reading.buttons, p.hat_buttons);
    up_button = up_button_of(run, p);
}

void trace_hat(run_state& run, const hat_settings& p, hat_hold& hold, DWORD hat, bool up_button) {
    if (!run.applying->print_log) return;
    if (hat == hold.prev_hat && up_button == hold.prev_but) return;
    // The first hat's lines bare; a section's after its name.
    if (!p.name.empty()) std::cerr << "[" << shown_text(p.name) << "] ";
    if (hat == hat_centred) {
        std::cerr << "Dir  off ";
    } else {
        std::cerr << "Dir " << std::setw(4) << hat / 100 << " ";
    }
    std::cerr << (up_button ? "up" : "  ") << std::endl;
    hold.prev_hat = hat;
    hold.prev_but = up_button;
}

int cell_of_reading(DWORD hat, bool up_button) {
    if (hat <= max_hat_reading) return (up_button ? total_sectors : 0) + static_cast<int>(hat / sector_width);
    return up_button ? up_cell : -1;
}

void move_hat_to_reading(run_state& run, int i, DWORD hat, bool up_button) {
    move_hat(run, i, cell_of_reading(hat, up_button));
}

void move_hats(run_state& run, bool traced) {
    const int hats = hat_count(*run.applying);
    for (int i = 0; i < hats; ++i) {
        const hat_settings& hat = hat_at(*run.applying, i);
        hat_hold& hold = run.holds[i];
        // A stick that stops answering, the hat's or its up button's, ends
        // what the hat's mode words hold or wait for: no toggle stays on, no
        // long press comes, nothing is tapped as the hat reads centred.
        if (went_away(run, hat.stick) || went_away(run, hat.button_stick)) end_presses(run, i, false);
        const stick_reading& reading = reading_of(run, hat);
        if (chosen_from(run, hat, hold, reading)) continue;
        hold.chosen_from = run.tables_made;
        hold.chosen_at = reading;
        DWORD hat_dir = hat_centred;
        bool up_button = false;
        hat_reading(run, hat, hat_dir, up_button);
        hold.chosen_button = up_button;
        if (traced) trace_hat(run, hat, hold, hat_dir, up_button);
        move_hat_to_reading(run, i, hat_dir, up_button);
    }
    for (int k = 0; k < run.followed_count; ++k) run.sticks[k].went_away = false;
}
