/*
 * Defines the shared direction and sector tables, whose order must match the mask bits and profile
 * columns, and the run state.
 */
#include "model.h"

const char cdir[7] = "LRUDFB";
const int directions[6] = {VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN};
const char* const suffixes[8][2] = {
    {"a0", "fwd"},         {"a45", "fwd-right"}, {"a90", "right"},
    {"a135", "bck-right"}, {"a180", "bck"},      {"a225", "bck-left"},
    {"a270", "left"},      {"a315", "fwd-left"},
};

const profile_settings no_profile;

run_state run;
