// The keyboard on Windows: every key event is one SendInput call of its
// own, so that other input can fall between the events of one change as
// between a player's own keystrokes.
#include "key_input.h"
#include "core/key_names.h"
#include "platform/platform_extras.h"

bool send_key_event(const key_name& key, bool down, key_form form, DWORD& error) {
    // The keys of the letters and of the Home tap go by the scan code that
    // the keyboard layout gives their virtual key; a named key by the scan
    // code of its place.
    WORD scan = form == key_form::named
                    ? key.scan
                    : static_cast<WORD>(MapVirtualKeyA(static_cast<UINT>(key.virtual_key), MAPVK_VK_TO_VSC));
    bool extended = form == key_form::named ? key.extended : form == key_form::navigation;
    INPUT input = key_input(scan, extended, down, static_cast<ULONG_PTR>(GetMessageExtraInfo()));
    if (SendInput(1, &input, sizeof input) != 0) return true;
    error = GetLastError();
    return false;
}
