// The joystick service over evdev: the event devices that report a hat,
// numbered from 0 in a stable order, and read through their current state
// (EVIOCGABS, EVIOCGKEY), so no event queue is ever read.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "input_tables.h"
#include "platform_extras.h"

using namespace linux_input;

namespace {

const std::size_t key_words = KEY_MAX / (8 * sizeof(unsigned long)) + 1;
const std::size_t abs_words = ABS_MAX / (8 * sizeof(unsigned long)) + 1;

struct joystick {
    std::string node;
    int fd = -1;
    std::string name;  // EVIOCGNAME, whole
    WORD vendor = 0, product = 0;
    std::vector<int> buttons;  // button codes in code order
};

std::vector<joystick> table;
bool table_built = false;
std::set<std::string> refused_nodes;  // told about once each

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
    if (!refused_nodes.insert(c.where.node).second) return;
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
bool open_joystick(const candidate& c, joystick& j) {
    int fd = open(c.where.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a device known to have a hat is worth a word: without sysfs
        // every node is tried, keyboards too.
        if ((errno == EACCES || errno == EPERM) && c.hat == 1) tell_refused(c, errno);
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

void build_table() {
    for (joystick& j : table) close(j.fd);
    table.clear();
    for (const candidate& c : find_candidates()) {
        joystick j;
        if (open_joystick(c, j)) table.push_back(j);
    }
    table_built = true;
}

joystick* joystick_of(UINT_PTR id) {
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
    joystick* j = joystick_of(uJoyID);
    if (!j || !pjc || cbjc < sizeof(JOYCAPSA)) return JOYERR_PARMS;
    input_id id;
    if (ioctl(j->fd, EVIOCGID, &id) < 0) return JOYERR_UNPLUGGED;
    std::memset(pjc, 0, sizeof *pjc);
    pjc->wMid = j->vendor;
    pjc->wPid = j->product;
    std::strncpy(pjc->szPname, j->name.c_str(), MAXPNAMELEN - 1);
    pjc->wNumButtons = static_cast<UINT>(j->buttons.size());
    pjc->wMaxButtons = 32;
    // Only the hat: the capability line shows this number, and no other
    // capability means anything to the program.
    pjc->wCaps = JOYCAPS_HASPOV;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, JOYINFOEX* pji) {
    joystick* j = joystick_of(uJoyID);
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
    joystick* j = joystick_of(uJoyID);
    if (!j || !pji) return JOYERR_PARMS;
    unsigned long keys[key_words] = {};
    if (ioctl(j->fd, EVIOCGKEY(sizeof keys), keys) < 0) return JOYERR_UNPLUGGED;
    pji->wButtons = button_word(j->buttons, keys, key_words);
    return JOYERR_NOERROR;
}

std::string joystick_other_name(UINT id, const JOYCAPSA&) {
    // The record's field holds 31 bytes: a longer name is given in full here.
    joystick* j = joystick_of(id);
    return j && j->name.size() > MAXPNAMELEN - 1 ? j->name : "";
}

std::string joystick_path(UINT id) {
    joystick* j = joystick_of(id);
    return j ? j->node : "";
}

int joystick_at_path(UINT id, const std::string& path) {
    // By the node the path leads to, so that /dev/input/by-id links work.
    joystick* j = joystick_of(id);
    char target[PATH_MAX];
    return j && realpath(path.c_str(), target) && j->node == target;
}
