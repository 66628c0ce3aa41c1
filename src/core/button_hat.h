// A hat made of four buttons, as the second and later hats of many
// throttles and grips are: which sector the held buttons point into.
#pragma once
#include <array>
#include <bitset>

#include "platform.h"
#include "platform/stick.h"

// The buttons of a hat of buttons, numbered from 1, in the order forward,
// right, back, left: clockwise, as the sectors go.
const int hat_button_count = 4;
using hat_button_numbers = std::array<int, hat_button_count>;

// The hat reading of the four buttons `numbers` among the held `buttons`:
// one button held is its direction (forward 0, right 9000 ...), two
// neighbours the diagonal between them, and two opposite buttons cancel
// each other (forward, back and right held read right; all four, centred).
// Numbers past the last button read released.
DWORD button_hat_reading(const std::bitset<max_buttons>& buttons, const hat_button_numbers& numbers);
