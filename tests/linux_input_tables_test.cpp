// The Linux backend's pure translations: hat axes to hundredths, keys to
// key codes, button numbering, the sysfs hat test and the joystick order.
#include "input_tables.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "platform.h"

using namespace linux_input;

namespace {

// Rounds up to whole words: KEY_MAX is 767, so 64-bit words need 767 / 64 + 1 = 12.
const std::size_t key_words = KEY_MAX / (8 * sizeof(unsigned long)) + 1;

// A bitmap in the kernel's layout with the given codes set.
struct key_bitmap {
    // Starts all zero, so codes not listed read as released or absent. Axis codes fit too, being
    // smaller than KEY_MAX.
    unsigned long bits[key_words] = {};
    explicit key_bitmap(const std::vector<int>& codes) {
        const std::size_t per_word = 8 * sizeof(unsigned long);
        // BTN_TRIGGER is 288, which with 64-bit words is word 4, bit 32. The constant must be
        // unsigned long, as a shift that far would overflow an int. The index is not checked, so
        // codes must lie in 0 to KEY_MAX.
        for (int c : codes) bits[c / per_word] |= 1UL << (c % per_word);
    }
};

// Angles run clockwise from up, and negative y is up. A centred hat gives 65535, which cannot be
// mistaken for up, since that is 0.
TEST(linux_hat, axes_give_the_hundredths_of_each_direction) {
    const struct {
        int x, y;
        std::uint32_t pov;
    } directions[] = {
        {0, -1, 0},      {1, -1, 4500},   {1, 0, 9000},   {1, 1, 13500},  {0, 1, 18000},
        {-1, 1, 22500},  {-1, 0, 27000},  {-1, -1, 31500}, {0, 0, 65535},
    };
    // Hats with wider ranges than -1..1: only the side of centre counts.
    const int scales[] = {1, 2, 127, 32767, INT_MAX};
    for (const auto& d : directions) {
        for (int s : scales) {
            EXPECT_EQ(pov_hundredths(d.x * s, d.y * s), d.pov) << d.x * s << "," << d.y * s;
        }
    }
    // INT_MIN has no positive counterpart, so the scales above cannot reach it. It catches code
    // that negates an axis or takes its absolute value.
    EXPECT_EQ(pov_hundredths(INT_MIN, INT_MIN), 31500u);
}

TEST(linux_keys, the_letters_keys_become_navigation_or_keypad_keys) {
    const struct {
        int vk;
        int navigation, keypad;
    } cases[] = {
        {VK_LEFT, KEY_LEFT, KEY_KP4},   {VK_RIGHT, KEY_RIGHT, KEY_KP6},   {VK_UP, KEY_UP, KEY_KP8},
        {VK_DOWN, KEY_DOWN, KEY_KP2},   {VK_PRIOR, KEY_PAGEUP, KEY_KP9},  {VK_NEXT, KEY_PAGEDOWN, KEY_KP3},
        {VK_HOME, KEY_HOME, KEY_KP7},
    };
    for (const auto& c : cases) {
        const key_name& key = *key_of_virtual_key(c.vk);
        EXPECT_EQ(key_code(key, key_form::navigation), c.navigation) << key.name;
        EXPECT_EQ(key_code(key, key_form::keypad), c.keypad) << key.name;
        // By its name the key is the navigation key in either mode.
        EXPECT_EQ(key_code(key, key_form::named), c.navigation) << key.name;
    }
}

TEST(linux_keys, named_keys_are_their_own_codes_in_every_form) {
    // A key without a keypad twin stays itself, also in the keypad form.
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"KeyA", KEY_A}, {"Numpad8", KEY_KP8}, {"End", KEY_END}, {"ControlRight", KEY_RIGHTCTRL}, {"F24", KEY_F24},
    };
    for (const auto& c : cases)
        for (key_form form : {key_form::named, key_form::navigation, key_form::keypad})
            EXPECT_EQ(key_code(*find_key(c.name), form), c.code) << c.name;
}

TEST(linux_buttons, are_the_controller_codes_in_code_order) {
    const struct {
        const char* what;
        std::vector<int> reported;
        std::vector<int> buttons;
    } cases[] = {
        {"a joystick's sixteen", {BTN_TRIGGER, BTN_THUMB, BTN_BASE6, BTN_DEAD}, {BTN_TRIGGER, BTN_THUMB, BTN_BASE6, BTN_DEAD}},
        {"a gamepad's", {BTN_SOUTH, BTN_EAST, BTN_TL, BTN_THUMBR, BTN_MODE}, {BTN_SOUTH, BTN_EAST, BTN_TL, BTN_MODE, BTN_THUMBR}},
        {"past them", {BTN_TRIGGER_HAPPY40, BTN_TRIGGER_HAPPY1}, {BTN_TRIGGER_HAPPY1, BTN_TRIGGER_HAPPY40}},
        {"neither joystick nor gamepad", {BTN_0, BTN_9}, {BTN_0, BTN_9}},
        {"mixed kinds", {BTN_TRIGGER_HAPPY1, BTN_A, BTN_TRIGGER, BTN_1}, {BTN_1, BTN_TRIGGER, BTN_A, BTN_TRIGGER_HAPPY1}},
        {"keys, mouse, tablet", {KEY_A, KEY_ESC, BTN_LEFT, BTN_MIDDLE, BTN_TOOL_PEN, BTN_TOUCH}, {}},
        // After every other button, so that the others keep their numbers.
        {"a d-pad of buttons", {BTN_DPAD_RIGHT, BTN_TRIGGER_HAPPY40, BTN_DPAD_UP, BTN_SOUTH, BTN_DPAD_LEFT, BTN_DPAD_DOWN},
         {BTN_SOUTH, BTN_TRIGGER_HAPPY40, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT}},
        {"the edges of each range",
         {BTN_MISC + 10, BTN_JOYSTICK - 1, BTN_JOYSTICK + 16 - 1, BTN_THUMBR + 1, BTN_TRIGGER_HAPPY1 - 1,
          BTN_TRIGGER_HAPPY40 + 1, KEY_MAX},
         {BTN_JOYSTICK + 15}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        key_bitmap bits(c.reported);
        EXPECT_EQ(button_codes(bits.bits, key_words), c.buttons) << c.what;
    }
}

TEST(linux_buttons, the_nth_button_is_bit_n_minus_1_of_the_buttons_held) {
    std::vector<int> buttons;
    for (int i = 0; i < 16; ++i) buttons.push_back(BTN_JOYSTICK + i);
    // The extra buttons continue after the first 16, so BTN_TRIGGER_HAPPY20 is number 16 + 20 =
    // 36. Numbers 32 and 33 in the cases straddle a 32-bit boundary.
    for (int i = 0; i < 40; ++i) buttons.push_back(BTN_TRIGGER_HAPPY1 + i);  // 56 buttons
    const struct {
        std::vector<int> down;
        std::vector<int> held;  // button numbers, from 1
    } cases[] = {
        {{}, {}},
        {{BTN_TRIGGER}, {1}},
        {{BTN_THUMB, BTN_DEAD}, {2, 16}},
        {{BTN_TRIGGER_HAPPY1}, {17}},
        {{BTN_TRIGGER_HAPPY16, BTN_TRIGGER_HAPPY17}, {32, 33}},
        {{BTN_TRIGGER_HAPPY40}, {56}},
        // a key down that is no button of the stick has no bit
        {{BTN_TRIGGER_HAPPY20, KEY_A, BTN_A}, {36}},
    };
    for (const auto& c : cases) {
        key_bitmap state(c.down);
        std::bitset<max_buttons> want;
        // Buttons count from 1 and bits from 0.
        for (int n : c.held) want.set(static_cast<std::size_t>(n - 1));
        EXPECT_EQ(buttons_held(buttons, state.bits, key_words), want) << c.held.size();
    }
    // A short bitmap reads as released past its end.
    key_bitmap all({BTN_TRIGGER_HAPPY1});
    // The bit is set in the array, but a length of one word covers only the lowest codes, so the
    // lookup must stop at the given length and not read on.
    EXPECT_TRUE(buttons_held(buttons, all.bits, 1).none());
}

// A hat needs both its X and its Y axis, and counting stops at the first incomplete pair, so a
// later complete hat does not count.
TEST(linux_hats, count_from_the_first_to_the_first_missing) {
    const struct {
        std::vector<int> axes;
        int hats;
    } cases[] = {
        {{ABS_X, ABS_Y}, 0},
        {{ABS_HAT0X, ABS_HAT0Y}, 1},
        {{ABS_HAT0X}, 0},  // half a hat is none
        {{ABS_HAT0X, ABS_HAT0Y, ABS_HAT1X, ABS_HAT1Y}, 2},
        {{ABS_HAT0X, ABS_HAT0Y, ABS_HAT1X, ABS_HAT1Y, ABS_HAT2X, ABS_HAT2Y, ABS_HAT3X, ABS_HAT3Y}, 4},
        {{ABS_HAT0X, ABS_HAT0Y, ABS_HAT1Y, ABS_HAT2X, ABS_HAT2Y}, 1},  // hat 3 without hat 2: no hat 3
        {{ABS_HAT1X, ABS_HAT1Y}, 0},
    };
    for (const auto& c : cases) {
        key_bitmap bits(c.axes);
        // The length passed is that of an axis bitmap, one 64-bit word or two 32-bit ones, though
        // the array behind it is longer.
        EXPECT_EQ(hat_count(bits.bits, ABS_MAX / (8 * sizeof(unsigned long)) + 1), c.hats) << c.axes.size();
    }
}

// The text is hex words with the lowest word last. The hat axes are bits 16 and 17, so 30000 has
// both, while 10000 and 20000 have one each. ABS_MISC is bit 40, which in 32-bit words is bit 8 of
// the next word up, hence the 100 in front.
TEST(linux_sysfs, abs_capabilities_tell_a_hat) {
    const struct {
        const char* text;
        bool hat;
    } cases[] = {
        {"30003\n", true},            // x, y and the hat
        {"30000", true},              // the hat alone
        {"10000030003\n", true},      // with ABS_MISC, 64-bit words
        {"100 30003\n", true},        // the same in 32-bit words
        {"3\n", false},               // x and y only
        {"10003\n", false},           // half a hat
        {"20000", false},
        {"30000 0\n", false},         // a hat bit pattern in a higher word
        {"0\n", false},
        {"", false},
        {"\n", false},
        {"zz", false},
    };
    for (const auto& c : cases) EXPECT_EQ(abs_caps_have_hat(c.text), c.hat) << '"' << c.text << '"';
}

TEST(linux_joysticks, the_buttons_that_make_a_joystick) {
    // joydev's rule and the gamepad's: a joystick's, a gamepad's, the
    // trigger-happy and the d-pad's buttons; no mouse, tablet or key.
    const struct {
        int code;
        bool joystick;
    } cases[] = {
        {BTN_TRIGGER, true},         {BTN_DEAD, true},           {BTN_SOUTH, true},
        {BTN_THUMBR, true},          {BTN_TRIGGER_HAPPY1, true}, {BTN_TRIGGER_HAPPY40, true},
        {BTN_DPAD_UP, true},         {BTN_DPAD_RIGHT, true},     {BTN_DPAD_RIGHT + 1, false},
        {BTN_TRIGGER_HAPPY1 - 1, false}, {BTN_TRIGGER_HAPPY40 + 1, false},
        {BTN_JOYSTICK - 1, false},   // BTN_TASK, a mouse's
        {BTN_LEFT, false},           {BTN_0, false},             {BTN_9, false},
        {BTN_DIGI, false},           {BTN_TOUCH, false},         {BTN_STYLUS, false},
        {KEY_A, false},              {KEY_ENTER, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makes_a_joystick(c.code), c.joystick) << c.code;
        key_bitmap bits({c.code});
        EXPECT_EQ(keys_make_a_joystick(bits.bits, key_words), c.joystick) << c.code;
    }
    // A mouse's buttons and a keyboard's keys together are no joystick.
    key_bitmap mouse_and_keys({BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, KEY_A, KEY_LEFTCTRL, BTN_0});
    EXPECT_FALSE(keys_make_a_joystick(mouse_and_keys.bits, key_words));
}

TEST(linux_sysfs, key_capabilities_tell_a_joystick) {
    // 64-bit words, most significant first: BTN_TRIGGER (0x120) is bit 32
    // of the fifth word, BTN_DPAD_UP (0x220) bit 32 of the ninth,
    // BTN_TRIGGER_HAPPY1 (0x2c0) bit 0 of the twelfth.
    auto words_after = [](int n) {
        std::string zeros;
        for (int i = 0; i < n; ++i) zeros += " 0";
        return zeros + "\n";
    };
    const struct {
        std::string text;
        bool joystick;
    } cases[] = {
        {"100000000" + words_after(8), true},         // BTN_DPAD_UP
        {"800000000" + words_after(8), true},         // BTN_DPAD_RIGHT
        {"1000000000" + words_after(8), false},       // the code after it
        {"100000000" + words_after(4), true},         // BTN_TRIGGER: a throttle of buttons
        {"1000000000000" + words_after(4), true},     // BTN_SOUTH: a gamepad
        {"1" + words_after(11), true},                // BTN_TRIGGER_HAPPY1 alone
        {"8000000000" + words_after(11), true},       // BTN_TRIGGER_HAPPY40
        {"1f0000" + words_after(4), false},           // a mouse's BTN_LEFT..BTN_EXTRA
        {"3ff" + words_after(4), false},              // BTN_0..BTN_9, a tablet's pad
        {"1" + words_after(5), false},                // BTN_DIGI
        {"fffffffffffffffe", false},                  // a keyboard's keys
        {"ffff0000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", false},  // past every code
        {"100000000 0 0 0 0 0 0 0\n", false},       // one word short of the d-pad: a key
        {"", false},
        {"zz 0 0 0 0 0 0 0 0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(key_caps_make_a_joystick(c.text), c.joystick) << '"' << c.text << '"';
}

// Entries with a by-id name precede those without, and names compare as text, which puts event12
// ahead of event2 here. Equal names fall back to the node number, compared as a number: as text,
// event10 would come before event9.
TEST(linux_order, by_id_names_first_then_node_numbers) {
    const std::vector<node_entry> sorted = {
        {"/dev/input/event12", "usb-Thrustmaster_T.16000M-event-joystick"},
        // Two sticks of one kind without serial numbers: the node decides.
        {"/dev/input/event2", "usb-Thrustmaster_Throttle_-_HOTAS_Warthog-event-joystick"},
        {"/dev/input/event3", "usb-Thrustmaster_Throttle_-_HOTAS_Warthog-event-joystick"},
        {"/dev/input/event2", ""},
        {"/dev/input/event9", ""},
        {"/dev/input/event10", ""},
        {"/dev/input/event100", ""},
    };
    std::vector<node_entry> shuffled;
    // A fixed permutation of all seven indexes, so a failure repeats the same way.
    for (std::size_t i : {5, 0, 6, 3, 2, 4, 1}) shuffled.push_back(sorted[i]);
    std::sort(shuffled.begin(), shuffled.end(), comes_before);
    ASSERT_EQ(shuffled.size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Both fields are compared because event2 appears twice, once with a name and once
        // without.
        EXPECT_EQ(shuffled[i].node, sorted[i].node) << i;
        EXPECT_EQ(shuffled[i].by_id, sorted[i].by_id) << i;
    }
    // std::sort needs a strict order, in which no entry comes before itself.
    for (const node_entry& e : sorted) EXPECT_FALSE(comes_before(e, e)) << e.node;
}

}  // namespace
