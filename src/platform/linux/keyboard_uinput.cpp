// The keyboard: a uinput device "hatkeys" that types the program's key
// events. Its keys come from the kernel, so X11, Wayland and games under
// Wine or Proton receive them like a real keyboard's.
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "input_tables.h"
#include "core/key_names.h"
#include "platform/platform_extras.h"

using namespace linux_input;

namespace {

int keyboard_fd = -1;

// Desktops (udev, then libinput or the X server) open a new device a moment
// after it appears; a key sent before that would be lost to them.
const long settle_ns = 200L * 1000 * 1000;

void settle() {
    timespec wait = {0, settle_ns};
    while (nanosleep(&wait, &wait) < 0 && errno == EINTR) {
    }
}

// Declares the keys and creates the device on an open /dev/uinput.
bool create_device(int fd) {
    // EV_KEY and EV_SYN only: no EV_REP, so the kernel adds no autorepeat
    // (the X server and Wayland clients repeat held keys themselves, and a
    // game reads them as held), and no joystick codes, so nothing takes the
    // device for a game controller.
    if (ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0 || ioctl(fd, UI_SET_EVBIT, EV_SYN) < 0) return false;
    for (std::size_t i = 0; i < key_count; ++i)
        if (ioctl(fd, UI_SET_KEYBIT, key_table[i].linux_code) < 0) return false;
    uinput_setup setup;
    std::memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.version = 1;
    std::strncpy(setup.name, "hatkeys", UINPUT_MAX_NAME_SIZE - 1);
    return ioctl(fd, UI_DEV_SETUP, &setup) >= 0 && ioctl(fd, UI_DEV_CREATE) >= 0;
}

// Writes one key event and its SYN_REPORT in one go; 0 or an errno.
int write_key(int code, int value) {
    input_event events[2];
    std::memset(events, 0, sizeof events);
    events[0].type = EV_KEY;
    events[0].code = static_cast<__u16>(code);
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    ssize_t written;
    do {
        written = write(keyboard_fd, events, sizeof events);
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(sizeof events)) return 0;
    return written < 0 ? errno : EIO;
}

}  // namespace

bool open_keyboard() {
    if (keyboard_fd >= 0) return true;
    int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        std::cerr << "Cannot open /dev/uinput: " << std::strerror(error) << "\n"
                  << "hatkeys types through /dev/uinput without root: install its udev rule 70-hatkeys.rules, "
                     "run \"sudo modprobe uinput\" and log in again (see \"On Linux\" in the README)."
                  << std::endl;
        return false;
    }
    if (!create_device(fd)) {
        int error = errno;
        close(fd);  // takes with it whatever was set up
        std::cerr << "Cannot create the keyboard \"hatkeys\" on /dev/uinput: " << std::strerror(error) << std::endl;
        return false;
    }
    keyboard_fd = fd;
    settle();
    return true;
}

bool send_key_event(const key_name& key, bool down, key_form form, DWORD& error) {
    int failed = keyboard_fd < 0 ? EBADF : write_key(key_code(key, form), down ? 1 : 0);
    error = static_cast<DWORD>(failed);
    return failed == 0;
}
