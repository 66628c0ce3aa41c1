/*
 * Fills one keyboard record from its arguments alone and sends nothing.
 */
#include "key_input.h"

#include <cstring>

// The union's largest member, MOUSEINPUT, decides: 8 + 32 bytes, or 4 + 24.
static_assert(sizeof(INPUT) == (sizeof(void*) == 8 ? 40 : 28), "INPUT has the platform's layout");

INPUT key_input(WORD scan, bool extended, bool down, ULONG_PTR extra) {
    INPUT input;
    // A time left at 0 has the system stamp the event.
    std::memset(&input, 0, sizeof input);
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scan;
    input.ki.dwFlags = KEYEVENTF_SCANCODE;
    if (extended) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    if (!down) input.ki.dwFlags |= KEYEVENTF_KEYUP;
    input.ki.dwExtraInfo = extra;
    return input;
}
