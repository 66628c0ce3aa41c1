// Puts the settings and mapping tables back to the values they have when
// the program starts, for code that reads many profiles in one process
// (the tests and the fuzzer).
#pragma once
#include "model.h"

inline void reset_profile_settings() {
    for (auto& row : profile)
        for (int& cell : row) cell = 0;
    profile_up = 0;
    use_extended = 1;
    button_no = -1;
    print_log = 0;
    poll_interval = default_poll_interval;
    joystick_choice.clear();
}
