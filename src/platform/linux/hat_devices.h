// Finding the joysticks: the event devices that report a first hat
// (ABS_HAT0X and ABS_HAT0Y), opened for reading their events, in a stable
// order.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <linux/input.h>

#include "event_frames.h"
#include "platform.h"

namespace linux_input {

const std::size_t key_words = KEY_MAX / (8 * sizeof(unsigned long)) + 1;

struct hat_device {
    std::string node;  // /dev/input/eventN
    int fd = -1;       // read-only and non-blocking: its events, EVIOCGABS, EVIOCGKEY
    std::string name;  // EVIOCGNAME, whole
    WORD vendor = 0, product = 0;
    std::vector<int> buttons;  // button codes in code order
    int hats = 0;              // hats 1 to `hats`: ABS_HAT0X/Y and those after them
    event_frames frames;       // its readings, frame by frame
    bool gone = false;         // its node answered ENODEV: unplugged
};

// Opens every joystick device, by-id names first, then by node. A joystick
// that may not be opened is skipped; with `tell`, after a message that says
// what to do. `open_now` holds the devices opened
// before: each that is still there is taken over as it is (its descriptor
// and the frames it holds, so that none of its events is lost), in its
// place in the order; the others are closed.
std::vector<hat_device> open_hat_devices(bool tell, std::vector<hat_device> open_now = {});

// Reads what the device's node holds now, as far as d.frames has room, and
// takes its present state after SYN_DROPPED. Sets d.gone when the device
// is no more (or its node fails otherwise).
void read_events(hat_device& d);

}  // namespace linux_input
