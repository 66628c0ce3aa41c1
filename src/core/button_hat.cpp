#include "core/button_hat.h"

namespace {

bool held(const std::bitset<max_buttons>& buttons, int number) {
    return number > 0 && number <= max_buttons && buttons.test(static_cast<std::size_t>(number - 1));
}

}  // namespace

DWORD button_hat_reading(const std::bitset<max_buttons>& buttons, const hat_button_numbers& numbers) {
    // Each axis on its own, so that opposite buttons cancel: y below 0 is
    // forward, x above 0 right.
    int y = held(buttons, numbers[2]) - held(buttons, numbers[0]);
    int x = held(buttons, numbers[1]) - held(buttons, numbers[3]);
    static const DWORD readings[3][3] = {
        {31500, 0, 4500},
        {27000, hat_centred, 9000},
        {22500, 18000, 13500},
    };
    return readings[y + 1][x + 1];
}
