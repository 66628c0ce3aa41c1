// The joystick service over evdev: the devices that report a hat, numbered
// from 0, and read through their current state (EVIOCGABS, EVIOCGKEY), so
// no event queue is ever read.
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hat_devices.h"
#include "input_tables.h"
#include "platform_extras.h"

using namespace linux_input;

namespace {

std::vector<hat_device> table;
bool table_built = false;

void build_table() {
    // Only the first look tells of refused devices. A stick plugged in later
    // has its node for a moment before udev grants access to it, and the
    // search for a lost one is quiet anyway: it tries again a second later.
    bool tell = !table_built;
    for (hat_device& d : table) close(d.fd);
    table = open_hat_devices(tell);
    table_built = true;
}

hat_device* joystick_of(UINT_PTR id) {
    if (!table_built) build_table();
    return id < table.size() ? &table[id] : nullptr;
}

}  // namespace

UINT WINAPI joyGetNumDevs() {
    if (!table_built) build_table();
    return static_cast<UINT>(table.size());
}

MMRESULT WINAPI joyConfigChanged(DWORD) {
    // Devices come and go: the ids are handed out afresh only here, so that
    // they stay the same between two calls.
    build_table();
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, JOYCAPSA* pjc, UINT cbjc) {
    hat_device* j = joystick_of(uJoyID);
    if (!j || !pjc || cbjc < sizeof(JOYCAPSA)) return JOYERR_PARMS;
    input_id id;
    if (ioctl(j->fd, EVIOCGID, &id) < 0) return JOYERR_UNPLUGGED;
    std::memset(pjc, 0, sizeof *pjc);
    pjc->wMid = j->vendor;
    pjc->wPid = j->product;
    std::memcpy(pjc->szPname, j->name.data(), name_fit(j->name, MAXPNAMELEN - 1));
    pjc->wNumButtons = static_cast<UINT>(j->buttons.size());
    pjc->wMaxButtons = 32;
    // Only the hat: the capability line shows this number, and no other
    // capability means anything to the program.
    pjc->wCaps = JOYCAPS_HASPOV;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, JOYINFOEX* pji) {
    hat_device* j = joystick_of(uJoyID);
    if (!j || !pji || pji->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    input_absinfo x, y;
    unsigned long keys[key_words] = {};
    // A device that is gone answers ENODEV: the record stays as it was.
    if (ioctl(j->fd, EVIOCGABS(ABS_HAT0X), &x) < 0 || ioctl(j->fd, EVIOCGABS(ABS_HAT0Y), &y) < 0 ||
        ioctl(j->fd, EVIOCGKEY(sizeof keys), keys) < 0)
        return JOYERR_UNPLUGGED;
    pji->dwPOV = pov_hundredths(x.value, y.value);
    pji->dwButtons = button_word(j->buttons, keys, key_words);
    pji->dwButtonNumber = static_cast<DWORD>(__builtin_popcount(pji->dwButtons));
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPos(UINT uJoyID, JOYINFO* pji) {
    hat_device* j = joystick_of(uJoyID);
    if (!j || !pji) return JOYERR_PARMS;
    unsigned long keys[key_words] = {};
    if (ioctl(j->fd, EVIOCGKEY(sizeof keys), keys) < 0) return JOYERR_UNPLUGGED;
    pji->wButtons = button_word(j->buttons, keys, key_words);
    return JOYERR_NOERROR;
}

std::string joystick_other_name(UINT id, const JOYCAPSA&) {
    // The record's field holds 31 bytes: a longer name is given in full here.
    hat_device* j = joystick_of(id);
    return j && j->name.size() > MAXPNAMELEN - 1 ? j->name : "";
}

std::string joystick_path(UINT id) {
    hat_device* j = joystick_of(id);
    return j ? j->node : "";
}

int joystick_at_path(UINT id, const std::string& path) {
    // By the node the path leads to, so that /dev/input/by-id links work.
    hat_device* j = joystick_of(id);
    char target[PATH_MAX];
    return j && realpath(path.c_str(), target) && j->node == target;
}
