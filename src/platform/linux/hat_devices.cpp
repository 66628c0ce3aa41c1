#include "hat_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "input_tables.h"

namespace linux_input {

namespace {

const std::size_t abs_words = ABS_MAX / (8 * sizeof(unsigned long)) + 1;

// An event node found, and what sysfs says of it: 1 a hat, 0 none, -1 not
// known (no sysfs), in which case only opening it tells.
struct candidate {
    node_entry where;
    int hat = -1;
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
    // sysfs tells which devices have a hat without opening any: keyboards
    // and mice are never touched.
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
            if (caps && std::getline(caps, text)) c.hat = abs_caps_have_hat(text) ? 1 : 0;
        }
        if (c.hat != 0) found.push_back(c);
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
    std::cerr << "Cannot open " << c.where.node;
    if (!name.empty()) std::cerr << " (" << name << ")";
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
        // Only a device known to have a hat is worth a word: without sysfs
        // every node is tried, keyboards too.
        if (tell && (errno == EACCES || errno == EPERM) && c.hat == 1) tell_refused(c, errno);
        return false;
    }
    unsigned long abs_bits[abs_words] = {};
    unsigned long key_bits[key_words] = {};
    char name[256] = {};
    input_id id = {};
    bool ok = ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs_bits), abs_bits) >= 0 &&
              bit_set(abs_bits, abs_words, ABS_HAT0X) && bit_set(abs_bits, abs_words, ABS_HAT0Y) &&
              ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0 && ioctl(fd, EVIOCGID, &id) >= 0;
    // A device without keys has no key bitmap to give.
    if (ok && ioctl(fd, EVIOCGBIT(EV_KEY, sizeof key_bits), key_bits) < 0) std::memset(key_bits, 0, sizeof key_bits);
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
    return true;
}

}  // namespace

std::vector<hat_device> open_hat_devices(bool tell) {
    std::vector<hat_device> found;
    for (const candidate& c : find_candidates()) {
        hat_device d;
        if (open_device(c, d, tell)) found.push_back(d);
    }
    return found;
}

}  // namespace linux_input
