// The one table of keys: every row against the kernel's own header for its
// Linux code and against the set-1 scan codes (in Microsoft's notation,
// 0xE0 in the high byte for an extended key) for its Windows code; and the
// names as the profile reader needs them.
#include "core/key_names.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <utility>

#include "platform.h"

namespace {

// The expected values are written out apart from key_table so that the two can disagree. Rows are
// looked up by name, so their order is free.
const struct expected_key {
    const char* name;
    unsigned windows;  // 0xE01D: 0x1D with the 0xE0 prefix
    int linux_code;
} expected_keys[] = {
    {"KeyA", 0x1E, KEY_A}, {"KeyB", 0x30, KEY_B}, {"KeyC", 0x2E, KEY_C}, {"KeyD", 0x20, KEY_D},
    {"KeyE", 0x12, KEY_E}, {"KeyF", 0x21, KEY_F}, {"KeyG", 0x22, KEY_G}, {"KeyH", 0x23, KEY_H},
    {"KeyI", 0x17, KEY_I}, {"KeyJ", 0x24, KEY_J}, {"KeyK", 0x25, KEY_K}, {"KeyL", 0x26, KEY_L},
    {"KeyM", 0x32, KEY_M}, {"KeyN", 0x31, KEY_N}, {"KeyO", 0x18, KEY_O}, {"KeyP", 0x19, KEY_P},
    {"KeyQ", 0x10, KEY_Q}, {"KeyR", 0x13, KEY_R}, {"KeyS", 0x1F, KEY_S}, {"KeyT", 0x14, KEY_T},
    {"KeyU", 0x16, KEY_U}, {"KeyV", 0x2F, KEY_V}, {"KeyW", 0x11, KEY_W}, {"KeyX", 0x2D, KEY_X},
    {"KeyY", 0x15, KEY_Y}, {"KeyZ", 0x2C, KEY_Z},
    {"Digit0", 0x0B, KEY_0}, {"Digit1", 0x02, KEY_1}, {"Digit2", 0x03, KEY_2}, {"Digit3", 0x04, KEY_3},
    {"Digit4", 0x05, KEY_4}, {"Digit5", 0x06, KEY_5}, {"Digit6", 0x07, KEY_6}, {"Digit7", 0x08, KEY_7},
    {"Digit8", 0x09, KEY_8}, {"Digit9", 0x0A, KEY_9},
    {"Minus", 0x0C, KEY_MINUS}, {"Equal", 0x0D, KEY_EQUAL}, {"BracketLeft", 0x1A, KEY_LEFTBRACE},
    {"BracketRight", 0x1B, KEY_RIGHTBRACE}, {"Backslash", 0x2B, KEY_BACKSLASH},
    {"Semicolon", 0x27, KEY_SEMICOLON}, {"Quote", 0x28, KEY_APOSTROPHE}, {"Backquote", 0x29, KEY_GRAVE},
    {"Comma", 0x33, KEY_COMMA}, {"Period", 0x34, KEY_DOT}, {"Slash", 0x35, KEY_SLASH},
    {"IntlBackslash", 0x56, KEY_102ND}, {"IntlRo", 0x73, KEY_RO}, {"IntlYen", 0x7D, KEY_YEN},
    {"Space", 0x39, KEY_SPACE}, {"Enter", 0x1C, KEY_ENTER}, {"Tab", 0x0F, KEY_TAB},
    {"Backspace", 0x0E, KEY_BACKSPACE}, {"Escape", 0x01, KEY_ESC}, {"CapsLock", 0x3A, KEY_CAPSLOCK},
    {"ControlLeft", 0x1D, KEY_LEFTCTRL}, {"ControlRight", 0xE01D, KEY_RIGHTCTRL},
    {"ShiftLeft", 0x2A, KEY_LEFTSHIFT}, {"ShiftRight", 0x36, KEY_RIGHTSHIFT}, {"AltLeft", 0x38, KEY_LEFTALT},
    {"AltRight", 0xE038, KEY_RIGHTALT}, {"MetaLeft", 0xE05B, KEY_LEFTMETA}, {"MetaRight", 0xE05C, KEY_RIGHTMETA},
    {"ContextMenu", 0xE05D, KEY_COMPOSE},
    {"Convert", 0x79, KEY_HENKAN}, {"NonConvert", 0x7B, KEY_MUHENKAN}, {"KanaMode", 0x70, KEY_KATAKANAHIRAGANA},
    {"ArrowUp", 0xE048, KEY_UP}, {"ArrowDown", 0xE050, KEY_DOWN}, {"ArrowLeft", 0xE04B, KEY_LEFT},
    {"ArrowRight", 0xE04D, KEY_RIGHT}, {"PageUp", 0xE049, KEY_PAGEUP}, {"PageDown", 0xE051, KEY_PAGEDOWN},
    {"Home", 0xE047, KEY_HOME}, {"End", 0xE04F, KEY_END}, {"Insert", 0xE052, KEY_INSERT},
    {"Delete", 0xE053, KEY_DELETE},
    {"Numpad0", 0x52, KEY_KP0}, {"Numpad1", 0x4F, KEY_KP1}, {"Numpad2", 0x50, KEY_KP2},
    {"Numpad3", 0x51, KEY_KP3}, {"Numpad4", 0x4B, KEY_KP4}, {"Numpad5", 0x4C, KEY_KP5},
    {"Numpad6", 0x4D, KEY_KP6}, {"Numpad7", 0x47, KEY_KP7}, {"Numpad8", 0x48, KEY_KP8},
    {"Numpad9", 0x49, KEY_KP9}, {"NumpadAdd", 0x4E, KEY_KPPLUS}, {"NumpadSubtract", 0x4A, KEY_KPMINUS},
    {"NumpadMultiply", 0x37, KEY_KPASTERISK}, {"NumpadDivide", 0xE035, KEY_KPSLASH},
    {"NumpadDecimal", 0x53, KEY_KPDOT}, {"NumpadEnter", 0xE01C, KEY_KPENTER}, {"NumpadEqual", 0x59, KEY_KPEQUAL},
    {"NumpadComma", 0x7E, KEY_KPCOMMA}, {"NumLock", 0xE045, KEY_NUMLOCK},
    {"F1", 0x3B, KEY_F1}, {"F2", 0x3C, KEY_F2}, {"F3", 0x3D, KEY_F3}, {"F4", 0x3E, KEY_F4},
    {"F5", 0x3F, KEY_F5}, {"F6", 0x40, KEY_F6}, {"F7", 0x41, KEY_F7}, {"F8", 0x42, KEY_F8},
    {"F9", 0x43, KEY_F9}, {"F10", 0x44, KEY_F10}, {"F11", 0x57, KEY_F11}, {"F12", 0x58, KEY_F12},
    {"F13", 0x64, KEY_F13}, {"F14", 0x65, KEY_F14}, {"F15", 0x66, KEY_F15}, {"F16", 0x67, KEY_F16},
    {"F17", 0x68, KEY_F17}, {"F18", 0x69, KEY_F18}, {"F19", 0x6A, KEY_F19}, {"F20", 0x6B, KEY_F20},
    {"F21", 0x6C, KEY_F21}, {"F22", 0x6D, KEY_F22}, {"F23", 0x6E, KEY_F23}, {"F24", 0x76, KEY_F24},
    {"PrintScreen", 0xE037, KEY_SYSRQ}, {"ScrollLock", 0x46, KEY_SCROLLLOCK}, {"Pause", 0x45, KEY_PAUSE},
    {"AudioVolumeMute", 0xE020, KEY_MUTE}, {"AudioVolumeDown", 0xE02E, KEY_VOLUMEDOWN},
    {"AudioVolumeUp", 0xE030, KEY_VOLUMEUP}, {"MediaPlayPause", 0xE022, KEY_PLAYPAUSE},
    {"MediaStop", 0xE024, KEY_STOPCD}, {"MediaTrackNext", 0xE019, KEY_NEXTSONG},
    {"MediaTrackPrevious", 0xE010, KEY_PREVIOUSSONG},
};

// Equal sizes and a hit for every table name tie the two lists together, so a key added to
// key_table needs a row in expected_keys too. A name written twice there takes one place in the
// map and makes it smaller than the list.
TEST(key_names, every_key_has_its_scan_code_extended_flag_and_linux_code) {
    std::map<std::string, const expected_key*> expected;
    for (const expected_key& e : expected_keys) expected[e.name] = &e;
    ASSERT_EQ(key_count, expected.size());
    for (std::size_t i = 0; i < key_count; ++i) {
        const key_name& k = key_table[i];
        auto it = expected.find(k.name);
        ASSERT_NE(it, expected.end()) << k.name;
        // ControlRight is 0xE01D: the mask leaves 0x1D and the shift leaves 0xE0, so extended must
        // be true. KeyA is 0x1E: the shift leaves 0, so it must be false.
        EXPECT_EQ(k.scan, it->second->windows & 0xFF) << k.name;
        EXPECT_EQ(k.extended, (it->second->windows >> 8) == 0xE0) << k.name;
        EXPECT_EQ(k.linux_code, it->second->linux_code) << k.name;
    }
}

// Two columns against each other: the kernel numbers the keys of an AT
// keyboard's first 88 scan codes by their set-1 codes. Pause is not one of
// them: its 0x45 is Windows' own (the keyboard sends E1 1D 45; Num Lock's
// 0x45 comes as 0xE045).
TEST(key_names, the_linux_codes_of_the_first_scan_codes_are_those_scan_codes) {
    int checked = 0;
    for (std::size_t i = 0; i < key_count; ++i) {
        const key_name& k = key_table[i];
        // An extended key may repeat a scan code, and its Linux code does not follow it:
        // ControlRight is 0x1D again, but KEY_RIGHTCTRL is 97. The limit 0x58 is 88, the scan code
        // of F12.
        if (k.extended || k.scan > 0x58 || std::string(k.name) == "Pause") continue;
        EXPECT_EQ(k.linux_code, k.scan) << k.name;
        ++checked;
    }
    // Keeps the test from passing with too little compared. The rows of expected_keys leave 85
    // keys after the filter: 0x01 to 0x53 without 0x45, which is 82, and 0x56 to 0x58.
    EXPECT_GT(checked, 80);
}

// A scan code alone may repeat, as 0x1D does for ControlLeft and ControlRight, so the set holds it
// together with the extended flag. No alias may equal a key's name, or one word would have two
// candidates.
TEST(key_names, each_key_is_one_place_and_one_code) {
    std::set<std::string> names;
    std::set<std::pair<WORD, bool>> scans;
    std::set<int> codes;
    for (std::size_t i = 0; i < key_count; ++i) {
        const key_name& k = key_table[i];
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        EXPECT_TRUE(scans.insert({k.scan, k.extended}).second) << k.name;
        EXPECT_TRUE(codes.insert(k.linux_code).second) << k.name;
        // Compares addresses, not contents: find_key must give the row of key_table itself, since
        // keys are also compared by pointer.
        EXPECT_EQ(find_key(k.name), &k) << k.name;
    }
    for (std::size_t i = 0; i < alias_count; ++i) EXPECT_FALSE(names.count(key_aliases[i].name)) << key_aliases[i].name;
}

// The profile reader takes a value for key names when it begins with a
// capital and a small letter or a digit: every name must, and none may be
// made of direction letters alone.
TEST(key_names, every_name_reads_as_a_name_in_a_profile) {
    // Only the first two characters decide: KeyA and F1 pass, while LF fails because its second
    // character is a capital. That is how this one check also keeps out runs of direction letters.
    auto reads_as_name = [](const std::string& n) {
        return n.size() >= 2 && n[0] >= 'A' && n[0] <= 'Z' &&
               ((n[1] >= 'a' && n[1] <= 'z') || (n[1] >= '0' && n[1] <= '9'));
    };
    for (std::size_t i = 0; i < key_count; ++i) EXPECT_TRUE(reads_as_name(key_table[i].name)) << key_table[i].name;
    for (std::size_t i = 0; i < alias_count; ++i) EXPECT_TRUE(reads_as_name(key_aliases[i].name)) << key_aliases[i].name;
}

// The lookup takes the whole word with its case: the space in "KeyA " is not trimmed and the
// beginning "Key" is no match. An alias gives the row of the full key, so Ctrl comes back with the
// name ControlLeft.
TEST(key_names, names_and_aliases_are_found_exactly) {
    const struct {
        const char* name;
        const char* key;  // nullptr: no key
    } cases[] = {
        {"KeyA", "KeyA"}, {"Ctrl", "ControlLeft"}, {"Shift", "ShiftLeft"}, {"Alt", "AltLeft"},
        {"F24", "F24"},   {"F25", nullptr},         {"keya", nullptr},     {"KEYA", nullptr},
        {"ctrl", nullptr}, {"Key", nullptr},        {"", nullptr},         {"KeyA ", nullptr},
        {"Meta", nullptr}, {"Numpad88", nullptr},   {"Numpad8", "Numpad8"},
    };
    for (const auto& c : cases) {
        const key_name* k = find_key(c.name);
        if (!c.key) {
            EXPECT_EQ(k, nullptr) << c.name;
        } else {
            ASSERT_NE(k, nullptr) << c.name;
            EXPECT_STREQ(k->name, c.key);
        }
    }
    // The modifier flag settles order: a chord's modifiers are pressed before its other keys and
    // released after them. Neither CapsLock nor ContextMenu may carry it.
    EXPECT_TRUE(find_key("ControlRight")->modifier);
    EXPECT_TRUE(find_key("MetaLeft")->modifier);
    EXPECT_FALSE(find_key("CapsLock")->modifier);
    EXPECT_FALSE(find_key("ContextMenu")->modifier);
}

// The keys of the direction letters and the Home tap are rows of the same
// table: the navigation keys, with the keypad's key of the same scan code
// for numpad mode.
TEST(key_names, the_letters_keys_are_the_navigation_keys_with_their_keypad_twins) {
    const struct {
        int vk;
        const char* key;
        const char* keypad;
    } cases[] = {
        {VK_LEFT, "ArrowLeft", "Numpad4"}, {VK_RIGHT, "ArrowRight", "Numpad6"}, {VK_UP, "ArrowUp", "Numpad8"},
        {VK_DOWN, "ArrowDown", "Numpad2"}, {VK_PRIOR, "PageUp", "Numpad9"},     {VK_NEXT, "PageDown", "Numpad3"},
        {VK_HOME, "Home", "Numpad7"},
    };
    // Counts the rows with a virtual key. Seven means that the keys in cases are the only ones and
    // that the field is 0 in the others.
    int with_virtual_key = 0;
    for (std::size_t i = 0; i < key_count; ++i) with_virtual_key += key_table[i].virtual_key != 0;
    EXPECT_EQ(with_virtual_key, 7);
    for (const auto& c : cases) {
        const key_name* k = key_of_virtual_key(c.vk);
        ASSERT_NE(k, nullptr) << c.key;
        EXPECT_STREQ(k->name, c.key);
        EXPECT_TRUE(k->extended) << c.key;
        // ArrowLeft is 0xE04B and Numpad4 is 0x4B: the twin has the same scan code without the
        // extended flag.
        ASSERT_NE(keypad_twin(*k), nullptr) << c.key;
        EXPECT_STREQ(keypad_twin(*k)->name, c.keypad);
    }
    // Rows without a virtual key hold 0, so asking for 0 must not return the first of them. 0x41
    // is the virtual key of A, which the row of KeyA does not hold.
    EXPECT_EQ(key_of_virtual_key(0), nullptr);
    EXPECT_EQ(key_of_virtual_key(0x41), nullptr);
    // End shares 0x4F with Numpad1 and still has no twin, as it is not among the keys of the
    // letters or the Home tap.
    EXPECT_EQ(keypad_twin(*find_key("End")), nullptr);
}

// The VM case that presses every key of the table on a real kernel names
// each of them in its profile.
TEST(key_names, the_vm_case_of_every_key_presses_each_of_them) {
    std::ifstream file(HATKEYS_SOURCE_DIR "/tests/vm/cases/keys-every-name/files/default.ini");
    ASSERT_TRUE(file.is_open());
    std::stringstream text;
    text << file.rdbuf();
    std::set<std::string> named;
    std::string line;
    while (std::getline(text, line)) {
        // The value starts after the first space and is split at each plus sign, so "x
        // ControlLeft+F1" adds ControlLeft and F1. Nothing is trimmed: a further space or a
        // carriage return would stay in the name, and the key would count as missing.
        std::size_t value = line.find(' ');
        if (line.empty() || line[0] == '#' || value == std::string::npos) continue;
        std::stringstream chord(line.substr(value + 1));
        for (std::string name; std::getline(chord, name, '+');) named.insert(name);
    }
    // Checks one way only: a new key in the table fails here until the profile names it, while
    // other words in the profile do no harm.
    for (std::size_t i = 0; i < key_count; ++i) EXPECT_TRUE(named.count(key_table[i].name)) << key_table[i].name;
}

// Shift is an alias of ShiftLeft, so the third add finds its key held, returns true and leaves the
// chord as it was. Two keys and six more make eight, which is max_chord_keys, so KeyH is refused.
// The last add succeeds even in a full chord, because a held key needs no room.
TEST(key_chord, holds_each_key_once_in_the_order_given_up_to_its_size) {
    key_chord chord;
    EXPECT_TRUE(chord.add(*find_key("ShiftLeft")));
    EXPECT_TRUE(chord.add(*find_key("KeyA")));
    EXPECT_TRUE(chord.add(*find_key("Shift")));
    EXPECT_EQ(chord_text(chord), "ShiftLeft+KeyA");
    for (const char* name : {"KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG"}) EXPECT_TRUE(chord.add(*find_key(name)));
    EXPECT_EQ(chord.count, max_chord_keys);
    EXPECT_FALSE(chord.add(*find_key("KeyH")));
    EXPECT_TRUE(chord.add(*find_key("KeyA"))) << "already held";
}

// same_modifiers ignores the order and the ordinary keys, but left and right keys are different
// modifiers. Equality is stricter: the same keys in another order make a different chord.
TEST(key_chord, compares_its_modifiers_as_a_set) {
    auto chord = [](std::initializer_list<const char*> names) {
        key_chord c;
        for (const char* n : names) c.add(*find_key(n));
        return c;
    };
    EXPECT_TRUE(chord({"ShiftLeft", "KeyA"}).same_modifiers(chord({"KeyB", "ShiftLeft"})));
    EXPECT_TRUE(chord({"AltLeft", "ShiftLeft"}).same_modifiers(chord({"ShiftLeft", "AltLeft", "KeyB"})));
    EXPECT_TRUE(chord({"KeyA"}).same_modifiers(chord({})));
    EXPECT_FALSE(chord({"ShiftLeft", "KeyA"}).same_modifiers(chord({"KeyA"})));
    EXPECT_FALSE(chord({"KeyA"}).same_modifiers(chord({"ShiftLeft", "KeyA"})));
    EXPECT_FALSE(chord({"ShiftLeft"}).same_modifiers(chord({"ShiftRight"})));
    EXPECT_TRUE(chord({"KeyA", "KeyB"}) != chord({"KeyB", "KeyA"}));
    EXPECT_TRUE(chord({"KeyA", "KeyB"}) == chord({"KeyA", "KeyB"}));
}

}  // namespace
