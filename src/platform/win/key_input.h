// The record of one key event as SendInput takes it: a pure function, so
// that the native unit tests check it against the platform's layout.
#pragma once
// By the include path, not beside this file: the native tests build it
// against their own declarations of the records.
#include <platform.h>

// A keyboard record that names the key by its scan code alone (no virtual
// key), with the extended flag for a key of the 0xE0 prefix and the key-up
// flag for a key up; `extra` is what GetMessageExtraInfo gave.
INPUT key_input(WORD scan, bool extended, bool down, ULONG_PTR extra);
