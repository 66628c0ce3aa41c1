// The Linux backend's translations between what the program's logic speaks
// (hat hundredths, keys, button words) and the kernel's input codes.
// Pure functions, no device touched, so the native unit tests check them.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/key_names.h"
#include "platform/platform_extras.h"
#include "platform/stick.h"

namespace linux_input {

// The hat's two axes as hundredths of a degree clockwise from forward, or
// 65535 when centred. y below 0 is forward, x above 0 is right; only the
// sign counts, so hats with a range wider than -1..1 read the same.
std::uint32_t pov_hundredths(int x, int y);

// The key code of a key event: the key's own, or in the keypad form (`mode
// numpad`) that of the numeric keypad's key of the same scan code. The
// virtual keyboard declares the key codes of every key of the table.
int key_code(const key_name& key, key_form form);

// Key codes that count as joystick buttons (see input_tables.cpp).
bool is_joystick_button(int code);

// A bitmap in the kernel's layout (EVIOCGBIT, EVIOCGKEY): bit n in word
// n / bits-per-long.
bool bit_set(const unsigned long* bits, std::size_t words, int n);

// The joystick buttons set in a key bitmap, in code order, and after them
// the d-pad's buttons (BTN_DPAD_UP, _DOWN, _LEFT, _RIGHT) that it has.
std::vector<int> button_codes(const unsigned long* bits, std::size_t words);

// Key codes that make a device a joystick, hat or no hat, as joydev and
// the kernel's gamepad rules tell one: a joystick's buttons (BTN_JOYSTICK
// up to BTN_DEAD), a gamepad's (BTN_SOUTH up to BTN_THUMBR), those past
// them (BTN_TRIGGER_HAPPY1..40) and a d-pad's (BTN_DPAD_UP.._RIGHT). Never
// a keyboard's, a mouse's (BTN_LEFT..) or a tablet's (BTN_DIGI..), nor
// BTN_0..BTN_9, which tablets' pads report too.
bool makes_a_joystick(int code);

// true when a key bitmap in the kernel's layout has a code that makes a
// joystick.
bool keys_make_a_joystick(const unsigned long* bits, std::size_t words);

// true when the text of sysfs's capabilities/key (hex words, most
// significant first) has a code that makes a joystick.
bool key_caps_make_a_joystick(const std::string& text);

// The buttons held: bit i set when buttons[i] is down in the key-state
// bitmap `state`; buttons past the max_buttons-th have no bit.
std::bitset<max_buttons> buttons_held(const std::vector<int>& buttons, const unsigned long* state,
                                      std::size_t words);

// How many hats a device has, from its EV_ABS bitmap: hat n (from 1) is
// ABS_HAT(n-1)X with ABS_HAT(n-1)Y, and the hats count from the first up to
// the first one missing, at most max_hats.
int hat_count(const unsigned long* abs_bits, std::size_t words);

// 1 when the text of sysfs's capabilities/abs (hex words, most significant
// first) has ABS_HAT0X and ABS_HAT0Y.
bool abs_caps_have_hat(const std::string& text);

// An event node and its /dev/input/by-id name ("" without one).
struct node_entry {
    std::string node;   // /dev/input/eventN
    std::string by_id;
};

// The joystick order: nodes with a by-id name first, by that name, then the
// others by node number (event2 before event10).
bool comes_before(const node_entry& a, const node_entry& b);

}  // namespace linux_input
