#include "input_tables.h"

#include <linux/input.h>

#include <cstdlib>
#include <tuple>

#include "platform.h"

namespace linux_input {

namespace {

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

const int bits_per_long = static_cast<int>(8 * sizeof(unsigned long));

// The number of the node's eventN, or -1 for another name.
long node_number(const std::string& node) {
    std::size_t at = node.rfind("event");
    if (at == std::string::npos || at + 5 >= node.size()) return -1;
    char* end = nullptr;
    long n = std::strtol(node.c_str() + at + 5, &end, 10);
    return *end == '\0' ? n : -1;
}

}  // namespace

std::uint32_t pov_hundredths(int x, int y) {
    // [y + 1][x + 1], y = -1 the row of forward.
    static const std::uint32_t table[3][3] = {
        {31500, 0, 4500},
        {27000, JOY_POVCENTERED, 9000},
        {22500, 18000, 13500},
    };
    return table[sign(y) + 1][sign(x) + 1];
}

int key_code(const key_name& key, key_form form) {
    const key_name* twin = form == key_form::keypad ? keypad_twin(key) : nullptr;
    return twin ? twin->linux_code : key.linux_code;
}

bool is_joystick_button(int code) {
    // The codes the kernel's HID layer gives a controller's buttons: a
    // joystick's first sixteen, a gamepad's, those past them (trigger-happy),
    // and BTN_0..BTN_9 of controllers that are neither. Not the d-pad
    // buttons (the hat's job), mouse, tablet or keyboard codes.
    return (code >= BTN_0 && code <= BTN_9) || (code >= BTN_JOYSTICK && code < BTN_JOYSTICK + 16) ||
           (code >= BTN_GAMEPAD && code <= BTN_THUMBR) ||
           (code >= BTN_TRIGGER_HAPPY1 && code <= BTN_TRIGGER_HAPPY40);
}

bool bit_set(const unsigned long* bits, std::size_t words, int n) {
    std::size_t word = static_cast<std::size_t>(n / bits_per_long);
    return n >= 0 && word < words && ((bits[word] >> (n % bits_per_long)) & 1UL);
}

std::vector<int> button_codes(const unsigned long* bits, std::size_t words) {
    std::vector<int> codes;
    for (int code = 0; code <= KEY_MAX; ++code)
        if (is_joystick_button(code) && bit_set(bits, words, code)) codes.push_back(code);
    // A d-pad reported as buttons is numbered after every other button, so
    // that the others keep the numbers they have on a stick without one;
    // four of them make a hat of buttons.
    for (int code = BTN_DPAD_UP; code <= BTN_DPAD_RIGHT; ++code)
        if (bit_set(bits, words, code)) codes.push_back(code);
    return codes;
}

bool makes_a_joystick(int code) {
    return (code >= BTN_JOYSTICK && code < BTN_DIGI) || (code >= BTN_TRIGGER_HAPPY1 && code <= BTN_TRIGGER_HAPPY40) ||
           (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT);
}

bool keys_make_a_joystick(const unsigned long* bits, std::size_t words) {
    for (int code = BTN_JOYSTICK; code <= BTN_TRIGGER_HAPPY40; ++code)
        if (makes_a_joystick(code) && bit_set(bits, words, code)) return true;
    return false;
}

bool key_caps_make_a_joystick(const std::string& text) {
    // Hex words, most significant first, of the kernel's long: 64 bits on
    // x86-64, the one kernel this program is built for.
    std::vector<unsigned long> words;  // least significant first
    std::size_t pos = 0;
    for (;;) {
        pos = text.find_first_not_of(" \t\n", pos);
        if (pos == std::string::npos) break;
        std::size_t end = text.find_first_of(" \t\n", pos);
        std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        char* stop = nullptr;
        unsigned long long value = std::strtoull(word.c_str(), &stop, 16);
        if (word.size() > 16 || *stop != '\0') return false;
        words.insert(words.begin(), static_cast<unsigned long>(value));
        pos = end;
    }
    static_assert(sizeof(unsigned long) == 8, "sysfs's words are the kernel's longs, 64 bits");
    return !words.empty() && keys_make_a_joystick(words.data(), words.size());
}

std::bitset<max_buttons> buttons_held(const std::vector<int>& buttons, const unsigned long* state,
                                      std::size_t words) {
    std::bitset<max_buttons> held;
    for (std::size_t i = 0; i < buttons.size() && i < max_buttons; ++i)
        if (bit_set(state, words, buttons[i])) held.set(i);
    return held;
}

int hat_count(const unsigned long* abs_bits, std::size_t words) {
    int n = 0;
    while (n < max_hats && bit_set(abs_bits, words, ABS_HAT0X + 2 * n) && bit_set(abs_bits, words, ABS_HAT0Y + 2 * n))
        ++n;
    return n;
}

bool abs_caps_have_hat(const std::string& text) {
    // ABS_HAT0X and ABS_HAT0Y are bits 16 and 17: in the last word, whatever
    // the kernel's word size.
    std::size_t end = text.find_last_not_of(" \t\n");
    if (end == std::string::npos) return false;
    std::size_t begin = text.find_last_of(" \t\n", end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::string last = text.substr(begin, end + 1 - begin);
    if (last.empty() || last.size() > 16) return false;
    char* stop = nullptr;
    unsigned long long word = std::strtoull(last.c_str(), &stop, 16);
    const unsigned long long hat = (1ULL << ABS_HAT0X) | (1ULL << ABS_HAT0Y);
    return *stop == '\0' && (word & hat) == hat;
}

bool comes_before(const node_entry& a, const node_entry& b) {
    return std::make_tuple(a.by_id.empty(), a.by_id, node_number(a.node), a.node) <
           std::make_tuple(b.by_id.empty(), b.by_id, node_number(b.node), b.node);
}

}  // namespace linux_input
