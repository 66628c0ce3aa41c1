/*
 * Holds the table of keys, finds its rows by name, by virtual key or by a shared scan code, and
 * keeps chords as lists of row numbers. The lookups return pointers into key_table itself, and
 * key_chord::add turns such a row back into its number by its place in the table. A key is
 * therefore known by its position, and two chords are compared by number, without looking at
 * names.
 */
#include "core/key_names.h"

#include <cstring>

namespace {

// A row of a key sent with or without the 0xE0 prefix, and a modifier's.
constexpr key_name key(const char* name, WORD scan, int linux_code) {
    return {name, scan, false, linux_code, false, 0};
}
constexpr key_name extended_key(const char* name, WORD scan, int linux_code) {
    return {name, scan, true, linux_code, false, 0};
}
constexpr key_name modifier(const char* name, WORD scan, bool extended, int linux_code) {
    return {name, scan, extended, linux_code, true, 0};
}
// Only these rows have a virtual key other than 0, by which key_of_virtual_key and keypad_twin
// know them. They are all extended, which tells ArrowUp (0x48 with the prefix) from Numpad8 (0x48
// without it).
constexpr key_name key_of_old(const char* name, WORD scan, int linux_code, int virtual_key) {
    return {name, scan, true, linux_code, false, virtual_key};
}

}  // namespace

// The scan codes are those of set 1 as Windows' key messages carry them
// (Num Lock as 0xE045 and Pause as 0x45, the reverse of what the keyboard
// itself sends: Windows' layouts swap them). Keys that no single scan code
// sends (Lang1, Lang2, Fn, Power) are not here.
const key_name key_table[] = {
    // The letters.
    key("KeyA", 0x1E, 30), key("KeyB", 0x30, 48), key("KeyC", 0x2E, 46), key("KeyD", 0x20, 32),
    key("KeyE", 0x12, 18), key("KeyF", 0x21, 33), key("KeyG", 0x22, 34), key("KeyH", 0x23, 35),
    key("KeyI", 0x17, 23), key("KeyJ", 0x24, 36), key("KeyK", 0x25, 37), key("KeyL", 0x26, 38),
    key("KeyM", 0x32, 50), key("KeyN", 0x31, 49), key("KeyO", 0x18, 24), key("KeyP", 0x19, 25),
    key("KeyQ", 0x10, 16), key("KeyR", 0x13, 19), key("KeyS", 0x1F, 31), key("KeyT", 0x14, 20),
    key("KeyU", 0x16, 22), key("KeyV", 0x2F, 47), key("KeyW", 0x11, 17), key("KeyX", 0x2D, 45),
    key("KeyY", 0x15, 21), key("KeyZ", 0x2C, 44),
    // The digits of the main block.
    key("Digit0", 0x0B, 11), key("Digit1", 0x02, 2), key("Digit2", 0x03, 3), key("Digit3", 0x04, 4),
    key("Digit4", 0x05, 5), key("Digit5", 0x06, 6), key("Digit6", 0x07, 7), key("Digit7", 0x08, 8),
    key("Digit8", 0x09, 9), key("Digit9", 0x0A, 10),
    // The other keys of the main block, named after their places on a US
    // keyboard.
    key("Minus", 0x0C, 12), key("Equal", 0x0D, 13), key("BracketLeft", 0x1A, 26),
    key("BracketRight", 0x1B, 27), key("Backslash", 0x2B, 43), key("Semicolon", 0x27, 39),
    key("Quote", 0x28, 40), key("Backquote", 0x29, 41), key("Comma", 0x33, 51), key("Period", 0x34, 52),
    key("Slash", 0x35, 53), key("IntlBackslash", 0x56, 86), key("IntlRo", 0x73, 89),
    key("IntlYen", 0x7D, 124),
    key("Space", 0x39, 57), key("Enter", 0x1C, 28), key("Tab", 0x0F, 15), key("Backspace", 0x0E, 14),
    key("Escape", 0x01, 1), key("CapsLock", 0x3A, 58),
    // The modifiers.
    modifier("ControlLeft", 0x1D, false, 29), modifier("ControlRight", 0x1D, true, 97),
    modifier("ShiftLeft", 0x2A, false, 42), modifier("ShiftRight", 0x36, false, 54),
    modifier("AltLeft", 0x38, false, 56), modifier("AltRight", 0x38, true, 100),
    modifier("MetaLeft", 0x5B, true, 125), modifier("MetaRight", 0x5C, true, 126),
    extended_key("ContextMenu", 0x5D, 127),
    // The Japanese keyboard's keys beside the space bar.
    key("Convert", 0x79, 92), key("NonConvert", 0x7B, 94), key("KanaMode", 0x70, 93),
    // The navigation keys: the arrows, Page Up, Page Down and Home are the
    // keys of the direction letters and of the centre's Home tap.
    key_of_old("ArrowUp", 0x48, 103, VK_UP), key_of_old("ArrowDown", 0x50, 108, VK_DOWN),
    key_of_old("ArrowLeft", 0x4B, 105, VK_LEFT), key_of_old("ArrowRight", 0x4D, 106, VK_RIGHT),
    key_of_old("PageUp", 0x49, 104, VK_PRIOR), key_of_old("PageDown", 0x51, 109, VK_NEXT),
    key_of_old("Home", 0x47, 102, VK_HOME), extended_key("End", 0x4F, 107),
    extended_key("Insert", 0x52, 110), extended_key("Delete", 0x53, 111),
    // The numeric keypad.
    key("Numpad0", 0x52, 82), key("Numpad1", 0x4F, 79), key("Numpad2", 0x50, 80), key("Numpad3", 0x51, 81),
    key("Numpad4", 0x4B, 75), key("Numpad5", 0x4C, 76), key("Numpad6", 0x4D, 77), key("Numpad7", 0x47, 71),
    key("Numpad8", 0x48, 72), key("Numpad9", 0x49, 73), key("NumpadAdd", 0x4E, 78),
    key("NumpadSubtract", 0x4A, 74), key("NumpadMultiply", 0x37, 55), extended_key("NumpadDivide", 0x35, 98),
    key("NumpadDecimal", 0x53, 83), extended_key("NumpadEnter", 0x1C, 96), key("NumpadEqual", 0x59, 117),
    key("NumpadComma", 0x7E, 121), extended_key("NumLock", 0x45, 69),
    // The function row.
    key("F1", 0x3B, 59), key("F2", 0x3C, 60), key("F3", 0x3D, 61), key("F4", 0x3E, 62), key("F5", 0x3F, 63),
    key("F6", 0x40, 64), key("F7", 0x41, 65), key("F8", 0x42, 66), key("F9", 0x43, 67), key("F10", 0x44, 68),
    key("F11", 0x57, 87), key("F12", 0x58, 88), key("F13", 0x64, 183), key("F14", 0x65, 184),
    key("F15", 0x66, 185), key("F16", 0x67, 186), key("F17", 0x68, 187), key("F18", 0x69, 188),
    key("F19", 0x6A, 189), key("F20", 0x6B, 190), key("F21", 0x6C, 191), key("F22", 0x6D, 192),
    key("F23", 0x6E, 193), key("F24", 0x76, 194),
    extended_key("PrintScreen", 0x37, 99), key("ScrollLock", 0x46, 70), key("Pause", 0x45, 119),
    // The media keys.
    extended_key("AudioVolumeMute", 0x20, 113), extended_key("AudioVolumeDown", 0x2E, 114),
    extended_key("AudioVolumeUp", 0x30, 115), extended_key("MediaPlayPause", 0x22, 164),
    extended_key("MediaStop", 0x24, 166), extended_key("MediaTrackNext", 0x19, 163),
    extended_key("MediaTrackPrevious", 0x10, 165),
};
const std::size_t key_count = sizeof key_table / sizeof key_table[0];
static_assert(sizeof key_table / sizeof key_table[0] <= max_keys, "key_holders counts every key");
static_assert(sizeof key_table / sizeof key_table[0] <= 256, "a chord holds its rows as bytes");

// Each `key` must be spelt exactly as in key_table: find_key looks it up there alone, so an alias
// of an alias would give nullptr.
const key_alias key_aliases[] = {
    {"Ctrl", "ControlLeft"},
    {"Shift", "ShiftLeft"},
    {"Alt", "AltLeft"},
};
const std::size_t alias_count = sizeof key_aliases / sizeof key_aliases[0];

namespace {

// Comparing the lengths first keeps memcmp within both names, and keeps a mere beginning from
// matching: "F1" is not taken for "F10".
const key_name* find_in_table(const char* name, std::size_t length) {
    for (const key_name& k : key_table)
        if (std::strlen(k.name) == length && std::memcmp(k.name, name, length) == 0) return &k;
    return nullptr;
}

}  // namespace

// The table is searched before the aliases. "Ctrl" is in no row, so it is found as an alias and
// comes back as the row of ControlLeft; a chord given both names thus holds one key.
const key_name* find_key(const std::string& name) {
    if (const key_name* k = find_in_table(name.data(), name.size())) return k;
    for (const key_alias& a : key_aliases)
        if (name == a.name) return find_in_table(a.key, std::strlen(a.key));
    return nullptr;
}

const key_name* key_of_virtual_key(int virtual_key) {
    // The other rows hold 0 here, so a search for 0 would return the first of them, KeyA.
    if (virtual_key == 0) return nullptr;
    for (const key_name& k : key_table)
        if (k.virtual_key == virtual_key) return &k;
    return nullptr;
}

const key_name* keypad_twin(const key_name& key) {
    // Insert shares scan code 0x52 with Numpad0 but gets no twin, since its row has no virtual
    // key.
    if (!key.virtual_key) return nullptr;
    // For ArrowLeft (0x4B) its own row is skipped because it is extended, and the search ends at
    // Numpad4.
    for (const key_name& k : key_table)
        if (!k.extended && k.scan == key.scan && !k.modifier) return &k;
    return nullptr;
}

bool key_chord::holds(unsigned char row) const {
    for (int i = 0; i < count; ++i)
        if (rows[i] == row) return true;
    return false;
}

bool key_chord::add(const key_name& key) {
    // `key` must be a row of key_table itself, as the lookups return it: the subtraction means
    // nothing for a copy. The number fits a byte because the table is held to 256 rows.
    unsigned char row = static_cast<unsigned char>(&key - key_table);
    // Asked before the chord's size, so that a key already in a full chord still returns true.
    if (holds(row)) return true;
    if (count == max_chord_keys) return false;
    rows[count++] = row;
    return true;
}

// Checks both ways round that each modifier of one chord is in the other. ControlLeft+F1 against
// ControlLeft+ShiftLeft+F1 passes the first round and fails the second, at ShiftLeft. Other keys
// are ignored, and left and right modifiers differ, being separate rows.
bool key_chord::same_modifiers(const key_chord& other) const {
    for (const key_chord* a : {this, &other}) {
        const key_chord& b = a == this ? other : *this;
        for (int i = 0; i < a->count; ++i)
            if ((*a)[i].modifier && !b.holds(a->rows[i])) return false;
    }
    return true;
}

// Order counts here, unlike in same_modifiers: ControlLeft+ShiftLeft is not equal to
// ShiftLeft+ControlLeft. Entries past `count` are not compared.
bool operator==(const key_chord& a, const key_chord& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (a.rows[i] != b.rows[i]) return false;
    return true;
}

std::string chord_text(const key_chord& chord) {
    std::string text;
    for (int i = 0; i < chord.count; ++i) {
        if (i) text += '+';
        text += chord[i].name;
    }
    return text;
}
