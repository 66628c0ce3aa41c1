#include "hat_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "platform/shown_text.h"
#include "input_tables.h"

namespace linux_input {

namespace {

const std::size_t bits_per_word = 8 * sizeof(unsigned long);
const std::size_t abs_words = ABS_MAX / bits_per_word + 1;
const std::size_t ev_words = EV_MAX / bits_per_word + 1;

void set_bit(unsigned long* bits, int n) { bits[n / bits_per_word] |= 1UL << (n % bits_per_word); }

bool set_mask(int fd, unsigned type, const unsigned long* bits, std::size_t words) {
    input_mask mask;
    mask.type = type;
    mask.codes_size = static_cast<__u32>(words * sizeof(unsigned long));
    mask.codes_ptr = reinterpret_cast<std::uintptr_t>(bits);
    return ioctl(fd, EVIOCSMASK, &mask) >= 0;
}

// Asks the kernel to pass on only the hats and the buttons that a reading
// holds: a stick's own axes report hundreds of times a second while it is
// flown, and would wake the program for nothing. A kernel without event
// masks (before 4.4) passes everything on; the frame reader drops it.
void ask_for_hats_and_buttons(int fd, const std::vector<int>& buttons) {
    unsigned long types[ev_words] = {};
    set_bit(types, EV_SYN);
    set_bit(types, EV_KEY);
    set_bit(types, EV_ABS);
    unsigned long axes[abs_words] = {};
    for (int code = ABS_HAT0X; code < ABS_HAT0X + 2 * max_hats; ++code) set_bit(axes, code);
    unsigned long keys[key_words] = {};
    for (std::size_t i = 0; i < buttons.size() && i < max_buttons; ++i) set_bit(keys, buttons[i]);
    // Event type 0 stands for the mask of the types.
    if (!set_mask(fd, 0, types, ev_words)) return;
    set_mask(fd, EV_ABS, axes, abs_words);
    set_mask(fd, EV_KEY, keys, key_words);
}

// The device's present state into its frames: false when it cannot be read.
bool read_state(hat_device& d) {
    hat_axes hats[max_hats];
    for (int i = 0; i < d.hats; ++i) {
        input_absinfo x, y;
        if (ioctl(d.fd, EVIOCGABS(ABS_HAT0X + 2 * i), &x) < 0 || ioctl(d.fd, EVIOCGABS(ABS_HAT0Y + 2 * i), &y) < 0)
            return false;
        hats[i] = {x.value, y.value};
    }
    unsigned long keys[key_words] = {};
    if (ioctl(d.fd, EVIOCGKEY(sizeof keys), keys) < 0) return false;
    d.frames.present_state(hats, buttons_held(d.buttons, keys, key_words));
    return true;
}

// Reads and drops whatever the node holds; sets d.gone when it fails.
void drain(hat_device& d) {
    input_event events[64];
    for (;;) {
        ssize_t n = read(d.fd, events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            d.gone = true;
            return;
        }
    }
}

// An event node found, and what sysfs says of it: 1 a joystick (a hat, or
// the buttons of a joystick, a gamepad or a d-pad), 0 none, -1 not known
// (no sysfs), in which case only opening it tells.
struct candidate {
    node_entry where;
    int joystick = -1;
};

std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool is_event_name(const char* name) {
    if (std::strncmp(name, "event", 5) != 0 || !name[5]) return false;
    for (const char* c = name + 5; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

std::vector<candidate> find_candidates() {
    // sysfs tells which devices are joysticks without opening any:
    // keyboards and mice are never touched.
    std::vector<candidate> found;
    bool sysfs = true;
    DIR* dir = opendir("/sys/class/input");
    if (!dir) {
        sysfs = false;
        dir = opendir("/dev/input");
    }
    if (!dir) return found;
    while (dirent* e = readdir(dir)) {
        if (!is_event_name(e->d_name)) continue;
        candidate c;
        c.where.node = std::string("/dev/input/") + e->d_name;
        if (sysfs) {
            std::ifstream caps(std::string("/sys/class/input/") + e->d_name + "/device/capabilities/abs");
            std::string text;
            if (caps && std::getline(caps, text)) c.joystick = abs_caps_have_hat(text) ? 1 : 0;
            std::ifstream keys(std::string("/sys/class/input/") + e->d_name + "/device/capabilities/key");
            if (c.joystick == 0 && keys && std::getline(keys, text) && key_caps_make_a_joystick(text)) c.joystick = 1;
        }
        if (c.joystick != 0) found.push_back(c);
    }
    closedir(dir);

    if (DIR* by_id = opendir("/dev/input/by-id")) {
        while (dirent* e = readdir(by_id)) {
            if (e->d_name[0] == '.') continue;
            char target[PATH_MAX];
            if (!realpath((std::string("/dev/input/by-id/") + e->d_name).c_str(), target)) continue;
            for (candidate& c : found) {
                // A device may have several links: its smallest name counts.
                if (c.where.node == target && (c.where.by_id.empty() || c.where.by_id > e->d_name))
                    c.where.by_id = e->d_name;
            }
        }
        closedir(by_id);
    }
    std::sort(found.begin(), found.end(),
              [](const candidate& a, const candidate& b) { return comes_before(a.where, b.where); });
    return found;
}

void tell_refused(const candidate& c, int error) {
    std::string sys = "/sys/class/input/" + c.where.node.substr(c.where.node.rfind('/') + 1) + "/device/name";
    std::string name = read_line(sys);
    std::cerr << "Cannot open " << shown_text(c.where.node);
    if (!name.empty()) std::cerr << " (" << shown_text(name) << ")";
    std::cerr << ": " << std::strerror(error) << "\n"
              << "hatkeys reads the joystick's hat there without root: install its udev rule "
                 "70-hatkeys.rules and log in again (see \"On Linux\" in the README)."
              << std::endl;
}

// Opens a candidate and reads what stays the same while it is plugged in.
// `tell` says why a device with a hat cannot be opened.
bool open_device(const candidate& c, hat_device& j, bool tell) {
    int fd = open(c.where.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a device known to be a joystick is worth a word: without
        // sysfs every node is tried, keyboards too.
        if (tell && (errno == EACCES || errno == EPERM) && c.joystick == 1) tell_refused(c, errno);
        return false;
    }
    unsigned long abs_bits[abs_words] = {};
    unsigned long key_bits[key_words] = {};
    char name[256] = {};
    input_id id = {};
    bool ok = ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs_bits), abs_bits) >= 0 &&
              ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0 && ioctl(fd, EVIOCGID, &id) >= 0;
    // A device without keys has no key bitmap to give.
    if (ok && ioctl(fd, EVIOCGBIT(EV_KEY, sizeof key_bits), key_bits) < 0) std::memset(key_bits, 0, sizeof key_bits);
    // A hat, or the buttons of a joystick, of which a profile may make a
    // hat of four ("hat buttons").
    ok = ok && ((bit_set(abs_bits, abs_words, ABS_HAT0X) && bit_set(abs_bits, abs_words, ABS_HAT0Y)) ||
                keys_make_a_joystick(key_bits, key_words));
    if (!ok) {
        close(fd);
        return false;
    }
    j.node = c.where.node;
    j.fd = fd;
    j.name = name;
    j.vendor = id.vendor;
    j.product = id.product;
    j.buttons = button_codes(key_bits, key_words);
    j.hats = hat_count(abs_bits, abs_words);
    j.frames = event_frames(j.buttons);
    ask_for_hats_and_buttons(fd, j.buttons);
    // From the state it is in now: the events that follow change it.
    if (!read_state(j)) {
        close(fd);
        return false;
    }
    j.frames.next();
    return true;
}

}  // namespace

// Whether a device opened before is still the one at its node: its
// descriptor answers only while the device is there.
bool still_there(const hat_device& d) {
    input_id id;
    return !d.gone && ioctl(d.fd, EVIOCGID, &id) >= 0;
}

std::vector<hat_device> open_hat_devices(bool tell, std::vector<hat_device> open_now) {
    std::vector<hat_device> found;
    for (const candidate& c : find_candidates()) {
        auto kept = std::find_if(open_now.begin(), open_now.end(), [&](const hat_device& d) {
            return d.fd >= 0 && d.node == c.where.node && still_there(d);
        });
        if (kept != open_now.end()) {
            found.push_back(std::move(*kept));
            kept->fd = -1;
            continue;
        }
        hat_device d;
        if (open_device(c, d, tell)) found.push_back(std::move(d));
    }
    for (const hat_device& d : open_now)
        if (d.fd >= 0) close(d.fd);
    return found;
}

void read_events(hat_device& d) {
    input_event events[64];
    while (!d.gone && d.frames.room() > 0) {
        std::size_t want = std::min(d.frames.room(), sizeof events / sizeof events[0]);
        ssize_t n = read(d.fd, events, want * sizeof events[0]);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            // ENODEV once the device is unplugged; nothing else is expected
            // of an event node, and no reading follows either way.
            d.gone = true;
            return;
        }
        std::size_t count = static_cast<std::size_t>(n) / sizeof events[0];
        d.frames.take(events, count);
        if (d.frames.resync_needed()) {
            // The kernel dropped events: what it still holds is older than
            // the state read now, and goes unread.
            drain(d);
            if (!d.gone && !read_state(d)) d.gone = true;
            return;
        }
        if (count < want) return;  // all there was
    }
}

}  // namespace linux_input
