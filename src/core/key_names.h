// The keys of the keyboard: one table, by the names that the W3C UI Events
// KeyboardEvent.code values give the keys' places on the keyboard ("KeyA",
// "Numpad8", "ControlLeft"), with what each platform sends for them. The
// profile reader looks names up in it, the keyboard sends its rows, and
// docs/profile.md lists it.
#pragma once
#include <cstddef>
#include <string>

#include "platform.h"

struct key_name {
    const char* name;  // "KeyA", "ArrowUp"
    WORD scan;         // Windows' set-1 scan code, without its 0xE0 prefix
    bool extended;     // sent with the 0xE0 prefix: KEYEVENTF_EXTENDEDKEY
    int linux_code;    // the kernel's KEY_* code
    bool modifier;     // Control, Shift, Alt, Meta: first down and last up in a chord
    int virtual_key;   // the keys of the direction letters and of the centre
                       // (the arrows, Page Up, Page Down, Home): the virtual
                       // key that Windows maps to their scan code; else 0
};

// Every key, in the order docs/profile.md lists them.
extern const key_name key_table[];
extern const std::size_t key_count;

// Names that stand for a key of the table: "Ctrl", "Shift" and "Alt" for
// the left ones.
struct key_alias {
    const char* name;
    const char* key;  // a name of the table
};
extern const key_alias key_aliases[];
extern const std::size_t alias_count;

// The row of a name of the table or of an alias (case matters, as
// everywhere in a profile); nullptr for no key.
const key_name* find_key(const std::string& name);

// The row of one of the keys of the direction letters and of the centre, by
// its virtual key; nullptr for another.
const key_name* key_of_virtual_key(int virtual_key);

// The numeric keypad's key that shares the scan code of a navigation key
// (Numpad8 for ArrowUp, Numpad7 for Home): what `mode numpad` sends;
// nullptr for a key without one.
const key_name* keypad_twin(const key_name& key);

// For each key of the table, by its row, how many of the run's hats hold it
// down now.
const std::size_t max_keys = 160;
struct key_holders {
    unsigned char count[max_keys] = {};
};

// Keys held together: one or more rows of the table, in the order the
// profile names them, each once. A value of fixed size, so that comparing
// and copying one allocates nothing.
const int max_chord_keys = 8;
struct key_chord {
    unsigned char count = 0;
    unsigned char rows[max_chord_keys] = {};  // indices into key_table

    bool empty() const { return count == 0; }
    const key_name& operator[](int i) const { return key_table[rows[i]]; }
    bool holds(unsigned char row) const;
    // Adds the row unless it is there; false when the chord is full.
    bool add(const key_name& key);
    // The modifiers held, as a set: two chords with the same modifiers
    // compare equal here whatever their order.
    bool same_modifiers(const key_chord& other) const;
};
bool operator==(const key_chord& a, const key_chord& b);
inline bool operator!=(const key_chord& a, const key_chord& b) { return !(a == b); }

// "ControlLeft+F1": the chord's names joined by "+", for the trace.
std::string chord_text(const key_chord& chord);
