// Finding the joysticks: the event devices that report a hat (ABS_HAT0X
// and ABS_HAT0Y), opened for reading their state, in a stable order.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <linux/input.h>

#include "platform.h"

namespace linux_input {

const std::size_t key_words = KEY_MAX / (8 * sizeof(unsigned long)) + 1;

struct hat_device {
    std::string node;  // /dev/input/eventN
    int fd = -1;       // read-only, for EVIOCGABS and EVIOCGKEY
    std::string name;  // EVIOCGNAME, whole
    WORD vendor = 0, product = 0;
    std::vector<int> buttons;  // button codes in code order
};

// Opens every device with a hat, by-id names first, then by node. A device
// with a hat that may not be opened is skipped; with `tell`, after a
// message that says what to do.
std::vector<hat_device> open_hat_devices(bool tell);

}  // namespace linux_input
