/*
 * Defines the direction and sector tables, finds a profile's hats and cells by number, and
 * switches the tables that the passes use. The tables are indexed alike, so their order must stay
 * in step.
 */
#include "core/model.h"

const char direction_letters[7] = "LRUDFB";
const int direction_keys[6] = {VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN};
const char* const sector_names[8][2] = {
    {"a0", "fwd"},         {"a45", "fwd-right"}, {"a90", "right"},
    {"a135", "bck-right"}, {"a180", "bck"},      {"a225", "bck-left"},
    {"a270", "left"},      {"a315", "fwd-left"},
};

const profile_settings no_profile;

int hat_count(const profile_settings& p) { return (p.first_hat ? 1 : 0) + static_cast<int>(p.sections.size()); }

const hat_settings& hat_at(const profile_settings& p, int i) {
    if (p.first_hat && i == 0) return p;
    // Without a first hat, hat 0 is sections[0]; with one, hat 1 is. `i` must be below hat_count.
    return p.sections[static_cast<std::size_t>(i - (p.first_hat ? 1 : 0))];
}

hat_settings& hat_at(profile_settings& p, int i) {
    return const_cast<hat_settings&>(hat_at(static_cast<const profile_settings&>(p), i));
}

const press_value& press_of(const hat_settings& p, int cell) {
    // Cell 11 is row 1, sector 3; up_cell, 16, would fall outside the array.
    return cell == up_cell ? p.press_up : p.press[cell / 8][cell % 8];
}

press_keys keys_of(const hat_settings& p, int cell) {
    press_keys keys;
    keys.letters = cell == up_cell ? p.profile_up : p.profile[cell / 8][cell % 8];
    keys.names = cell == up_cell ? p.named_up : p.named[cell / 8][cell % 8];
    return keys;
}

std::string hat_label(const hat_settings& hat) { return hat.name.empty() ? "the first hat" : "[" + hat.name + "]"; }

void set_applying(run_state& run, int index) {
    run.applying_index = index;
    // Points into run.profiles, so it must be set again when that vector's elements move.
    run.applying = index < 0 ? &no_profile : &run.profiles[static_cast<std::size_t>(index)].settings;
    ++run.tables_made;
}
