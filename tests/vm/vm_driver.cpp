// vm_driver: runs one case of the VM tests inside the virtual machine.
//
//   vm_driver CASE_DIR WORK_DIR HATKEYS [RESULTS_TTY]
//
// Plays CASE_DIR/script: creates virtual joysticks through uinput, starts
// HATKEYS in WORK_DIR/cwd with the case's arguments, moves hats and buttons,
// removes and re-creates joysticks, sends signals, and records every event
// of the program's keyboard "hatkeys" with its kernel time stamp. What it
// saw goes into WORK_DIR (stdout, stderr, status, keys, events, nodes,
// driver) and, when RESULTS_TTY is given, out on that serial line in frames
// that the runner on the host takes apart. The script language is told in
// tests/vm/README.md.
#include <linux/input.h>
#include <linux/uinput.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A step that waits for something gives up after this long unless it says otherwise.
const int default_timeout_ms = 10000;

std::string work_dir;
std::ostringstream events;  // the time line: "<microseconds> <what>"
std::ostringstream problems;  // the driver's own complaints; any fails the case

int64_t now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void note(int64_t t, const std::string& what) { events << t << " " << what << "\n"; }

void problem(const std::string& what) {
    problems << what << "\n";
    note(now_us(), "problem " + what);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream s(line);
    std::vector<std::string> out;
    std::string w;
    while (s >> w) out.push_back(w);
    return out;
}

// The rest of LINE after its first N words.
std::string rest_after(const std::string& line, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(i);
}

// TEXT with each \xNN (two hex digits) the byte it names: a name that holds
// control characters, written in a script line.
std::string bytes_of(const std::string& text) {
    std::string out;
    auto hex = [&](size_t i) { return i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\x") == 0 && hex(i + 2) && hex(i + 3)) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The names of the keys a keyboard may send, as the kernel's header spells
// them; other codes show as "key N".
const char* key_name(int code) {
#define K(code) {code, #code}
    static const struct {
        int code;
        const char* name;
    } names[] = {
        K(KEY_LEFT), K(KEY_RIGHT), K(KEY_UP), K(KEY_DOWN), K(KEY_PAGEUP), K(KEY_PAGEDOWN), K(KEY_HOME),
        K(KEY_END), K(KEY_INSERT), K(KEY_DELETE), K(KEY_KP0), K(KEY_KP1), K(KEY_KP2), K(KEY_KP3), K(KEY_KP4),
        K(KEY_KP5), K(KEY_KP6), K(KEY_KP7), K(KEY_KP8), K(KEY_KP9), K(KEY_NUMLOCK), K(KEY_KPPLUS),
        K(KEY_KPMINUS), K(KEY_KPASTERISK), K(KEY_KPSLASH), K(KEY_KPDOT), K(KEY_KPENTER), K(KEY_KPEQUAL),
        K(KEY_KPCOMMA), K(KEY_A), K(KEY_B), K(KEY_C), K(KEY_D), K(KEY_E), K(KEY_F), K(KEY_G), K(KEY_H),
        K(KEY_I), K(KEY_J), K(KEY_K), K(KEY_L), K(KEY_M), K(KEY_N), K(KEY_O), K(KEY_P), K(KEY_Q), K(KEY_R),
        K(KEY_S), K(KEY_T), K(KEY_U), K(KEY_V), K(KEY_W), K(KEY_X), K(KEY_Y), K(KEY_Z), K(KEY_0), K(KEY_1),
        K(KEY_2), K(KEY_3), K(KEY_4), K(KEY_5), K(KEY_6), K(KEY_7), K(KEY_8), K(KEY_9), K(KEY_MINUS),
        K(KEY_EQUAL), K(KEY_LEFTBRACE), K(KEY_RIGHTBRACE), K(KEY_BACKSLASH), K(KEY_SEMICOLON),
        K(KEY_APOSTROPHE), K(KEY_GRAVE), K(KEY_COMMA), K(KEY_DOT), K(KEY_SLASH), K(KEY_102ND), K(KEY_RO),
        K(KEY_YEN), K(KEY_SPACE), K(KEY_ENTER), K(KEY_TAB), K(KEY_BACKSPACE), K(KEY_ESC), K(KEY_CAPSLOCK),
        K(KEY_LEFTCTRL), K(KEY_RIGHTCTRL), K(KEY_LEFTSHIFT), K(KEY_RIGHTSHIFT), K(KEY_LEFTALT),
        K(KEY_RIGHTALT), K(KEY_LEFTMETA), K(KEY_RIGHTMETA), K(KEY_COMPOSE), K(KEY_HENKAN), K(KEY_MUHENKAN),
        K(KEY_KATAKANAHIRAGANA), K(KEY_F1), K(KEY_F2), K(KEY_F3), K(KEY_F4), K(KEY_F5), K(KEY_F6), K(KEY_F7),
        K(KEY_F8), K(KEY_F9), K(KEY_F10), K(KEY_F11), K(KEY_F12), K(KEY_F13), K(KEY_F14), K(KEY_F15),
        K(KEY_F16), K(KEY_F17), K(KEY_F18), K(KEY_F19), K(KEY_F20), K(KEY_F21), K(KEY_F22), K(KEY_F23),
        K(KEY_F24), K(KEY_SYSRQ), K(KEY_SCROLLLOCK), K(KEY_PAUSE), K(KEY_MUTE), K(KEY_VOLUMEDOWN),
        K(KEY_VOLUMEUP), K(KEY_PLAYPAUSE), K(KEY_STOPCD), K(KEY_NEXTSONG), K(KEY_PREVIOUSSONG),
    };
#undef K
    for (const auto& n : names)
        if (n.code == code) return n.name;
    return nullptr;
}

// ---------------------------------------------------------------- joysticks

struct joystick {
    std::string id;       // the script's name for it
    std::string name;     // EVIOCGNAME
    uint16_t vendor = 0, product = 0;
    int hats = 1;         // hats 1 to `hats`: ABS_HAT0X/Y, ABS_HAT1X/Y, ...
    std::vector<int> buttons;  // key codes, in the order of the script's masks and button numbers
    int fd = -1;
    std::string node;     // /dev/input/eventN while it exists
    int hat_x = 0, hat_y = 0;
    unsigned mask = 0;    // buttons 1 to 32
    int other_x[3] = {}, other_y[3] = {};  // hats 2 to 4
    std::vector<bool> held;  // every button, by number from 1 (index 0)
};

std::map<std::string, joystick> joysticks;
std::map<std::string, std::string> last_nodes;  // id -> its node when last created

bool ioctl_ok(int fd, unsigned long request, long arg, const std::string& what) {
    if (ioctl(fd, request, arg) == 0) return true;
    problem(what + ": " + std::strerror(errno));
    return false;
}

// The evdev node of a uinput device, from its sysfs folder.
std::string node_of(int fd) {
    char sysname[64] = {0};
    if (ioctl(fd, UI_GET_SYSNAME(sizeof sysname), sysname) < 0) return "";
    std::string dir = std::string("/sys/devices/virtual/input/") + sysname;
    DIR* d = opendir(dir.c_str());
    if (!d) return "";
    std::string node;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, "event", 5) == 0) node = std::string("/dev/input/") + e->d_name;
    }
    closedir(d);
    return node;
}

bool create_joystick(joystick& j) {
    j.fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (j.fd < 0) {
        problem("open /dev/uinput: " + std::string(std::strerror(errno)));
        return false;
    }
    bool ok = ioctl_ok(j.fd, UI_SET_EVBIT, EV_SYN, "UI_SET_EVBIT EV_SYN");
    if (!j.buttons.empty()) {
        ok = ok && ioctl_ok(j.fd, UI_SET_EVBIT, EV_KEY, "UI_SET_EVBIT EV_KEY");
        for (int code : j.buttons) ok = ok && ioctl_ok(j.fd, UI_SET_KEYBIT, code, "UI_SET_KEYBIT");
    }
    // A stick's own axes, so that it looks like one; and the hat.
    ok = ok && ioctl_ok(j.fd, UI_SET_EVBIT, EV_ABS, "UI_SET_EVBIT EV_ABS");
    std::vector<int> axes = {ABS_X, ABS_Y};
    for (int h = 0; h < j.hats; ++h) {
        axes.push_back(ABS_HAT0X + 2 * h);
        axes.push_back(ABS_HAT0Y + 2 * h);
    }
    for (int axis : axes) {
        ok = ok && ioctl_ok(j.fd, UI_SET_ABSBIT, axis, "UI_SET_ABSBIT");
        uinput_abs_setup abs;
        std::memset(&abs, 0, sizeof abs);
        abs.code = static_cast<uint16_t>(axis);
        bool hat_axis = axis >= ABS_HAT0X && axis <= ABS_HAT3Y;
        abs.absinfo.minimum = hat_axis ? -1 : -32768;
        abs.absinfo.maximum = hat_axis ? 1 : 32767;
        ok = ok && ioctl_ok(j.fd, UI_ABS_SETUP, reinterpret_cast<long>(&abs), "UI_ABS_SETUP");
    }
    uinput_setup setup;
    std::memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_USB;
    setup.id.vendor = j.vendor;
    setup.id.product = j.product;
    setup.id.version = 1;
    std::snprintf(setup.name, sizeof setup.name, "%s", j.name.c_str());
    ok = ok && ioctl_ok(j.fd, UI_DEV_SETUP, reinterpret_cast<long>(&setup), "UI_DEV_SETUP");
    ok = ok && ioctl_ok(j.fd, UI_DEV_CREATE, 0, "UI_DEV_CREATE");
    if (!ok) {
        close(j.fd);
        j.fd = -1;
        return false;
    }
    j.node = node_of(j.fd);
    last_nodes[j.id] = j.node;
    j.hat_x = j.hat_y = 0;
    j.mask = 0;
    for (int h = 0; h < 3; ++h) j.other_x[h] = j.other_y[h] = 0;
    j.held.assign(j.buttons.size(), false);
    note(now_us(), "create " + j.id + " " + j.node);
    return true;
}

void destroy_joystick(joystick& j) {
    if (j.fd < 0) return;
    ioctl(j.fd, UI_DEV_DESTROY);
    close(j.fd);
    j.fd = -1;
    j.node.clear();
}

// One report: the events and their SYN_REPORT, in one write, so that the
// whole report reaches the kernel at once; returns the time just before.
int64_t send_report(joystick& j, std::vector<input_event> evs) {
    input_event syn;
    std::memset(&syn, 0, sizeof syn);
    syn.type = EV_SYN;
    syn.code = SYN_REPORT;
    evs.push_back(syn);
    int64_t t = now_us();
    ssize_t size = static_cast<ssize_t>(evs.size() * sizeof(input_event));
    if (j.fd < 0 || write(j.fd, evs.data(), static_cast<size_t>(size)) != size) {
        problem("could not set joystick " + j.id);
    }
    return t;
}

input_event event(int type, int code, int value) {
    input_event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = static_cast<uint16_t>(type);
    ev.code = static_cast<uint16_t>(code);
    ev.value = value;
    return ev;
}

// Moves the first hat and sets buttons 1 to 32 in one report; returns the
// time just before the report went to the kernel.
int64_t set_joystick(joystick& j, int x, int y, unsigned mask) {
    std::vector<input_event> evs;
    if (j.hats && x != j.hat_x) evs.push_back(event(EV_ABS, ABS_HAT0X, x));
    if (j.hats && y != j.hat_y) evs.push_back(event(EV_ABS, ABS_HAT0Y, y));
    for (size_t i = 0; i < j.buttons.size() && i < 32; ++i) {
        unsigned bit = 1u << i;
        if ((mask & bit) != (j.mask & bit)) evs.push_back(event(EV_KEY, j.buttons[i], (mask & bit) ? 1 : 0));
        j.held[i] = (mask & bit) != 0;
    }
    int64_t t = send_report(j, evs);
    j.hat_x = x;
    j.hat_y = y;
    j.mask = mask;
    return t;
}

// Moves hat n (2 to 4) alone.
int64_t set_other_hat(joystick& j, int n, int x, int y) {
    std::vector<input_event> evs;
    int& old_x = j.other_x[n - 2];
    int& old_y = j.other_y[n - 2];
    if (x != old_x) evs.push_back(event(EV_ABS, ABS_HAT0X + 2 * (n - 1), x));
    if (y != old_y) evs.push_back(event(EV_ABS, ABS_HAT0Y + 2 * (n - 1), y));
    old_x = x;
    old_y = y;
    return send_report(j, evs);
}

// Presses or releases button n (from 1) alone.
int64_t set_button(joystick& j, int n, bool down) {
    std::vector<input_event> evs;
    if (j.held[n - 1] != down) evs.push_back(event(EV_KEY, j.buttons[n - 1], down ? 1 : 0));
    j.held[n - 1] = down;
    if (n <= 32) j.mask = down ? j.mask | (1u << (n - 1)) : j.mask & ~(1u << (n - 1));
    return send_report(j, evs);
}

// ---------------------------------------------------------------- the program

pid_t child = -1;
int child_pidfd = -1;
bool child_ended = false;
std::string status_text;  // "N" or "signal NAME"
int keyboard_fd = -1;
bool keyboard_gone = false;

struct key_event {
    int64_t t;
    std::string text;
};
std::vector<key_event> keys;
bool syn_pending = false;  // a key event not yet followed by SYN_REPORT
std::string pending_text;

const char* signal_name(int sig) {
    switch (sig) {
        case SIGINT: return "INT";
        case SIGTERM: return "TERM";
        case SIGHUP: return "HUP";
        case SIGKILL: return "KILL";
        case SIGSEGV: return "SEGV";
        case SIGABRT: return "ABRT";
        case SIGPIPE: return "PIPE";
        default: return nullptr;
    }
}

int signal_by_name(const std::string& name) {
    if (name == "INT") return SIGINT;
    if (name == "TERM") return SIGTERM;
    if (name == "HUP") return SIGHUP;
    if (name == "KILL") return SIGKILL;
    if (name == "STOP") return SIGSTOP;
    if (name == "CONT") return SIGCONT;
    return 0;
}

long ended_peak_kb = -1;  // the peak of resident memory of the program that ended (kB)

void reap() {
    if (child < 0 || child_ended) return;
    int st = 0;
    struct rusage used = {};
    pid_t r = wait4(child, &st, WNOHANG, &used);
    if (r != child) return;
    child_ended = true;
    ended_peak_kb = used.ru_maxrss;
    if (WIFEXITED(st)) {
        status_text = std::to_string(WEXITSTATUS(st));
    } else if (WIFSIGNALED(st)) {
        const char* n = signal_name(WTERMSIG(st));
        status_text = std::string("signal ") + (n ? n : std::to_string(WTERMSIG(st)));
    } else {
        status_text = "unknown";
    }
    note(now_us(), "exit " + status_text);
}

std::string device_name(int fd) {
    char name[256] = {0};
    if (ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return "";
    return name;
}

bool has_bit(const std::vector<unsigned long>& bits, int n) {
    const int per = 8 * sizeof(unsigned long);
    return (bits[static_cast<size_t>(n / per)] >> (n % per)) & 1;
}

// The program's keyboard must be a keyboard and nothing else: a device with
// buttons or axes is taken for a game controller by some programs.
void check_keyboard(int fd) {
    std::vector<unsigned long> ev(EV_CNT / (8 * sizeof(unsigned long)) + 1);
    std::vector<unsigned long> key(KEY_CNT / (8 * sizeof(unsigned long)) + 1);
    if (ioctl(fd, EVIOCGBIT(0, ev.size() * sizeof(unsigned long)), ev.data()) < 0 ||
        ioctl(fd, EVIOCGBIT(EV_KEY, key.size() * sizeof(unsigned long)), key.data()) < 0) {
        problem("EVIOCGBIT on the keyboard: " + std::string(std::strerror(errno)));
        return;
    }
    for (int type : {EV_REL, EV_ABS, EV_SW, EV_FF}) {
        if (has_bit(ev, type)) problem("the keyboard \"hatkeys\" declares event type " + std::to_string(type));
    }
    // BTN_MISC to BTN_GEAR_UP (mouse, joystick, gamepad, digitizer, wheel)
    // and the BTN_TRIGGER_HAPPY codes.
    for (int code = 0; code < KEY_CNT; ++code) {
        bool button = (code >= BTN_MISC && code <= BTN_GEAR_UP) || (code >= BTN_TRIGGER_HAPPY && code < 0x300);
        if (button && has_bit(key, code))
            problem("the keyboard \"hatkeys\" declares the button code " + std::to_string(code));
    }
}

// Looks for the program's keyboard among the event nodes; opens it when found.
bool find_keyboard() {
    DIR* d = opendir("/dev/input");
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        std::string path = std::string("/dev/input/") + e->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (device_name(fd) == "hatkeys") {
            check_keyboard(fd);
            int clock = CLOCK_MONOTONIC;
            if (ioctl(fd, EVIOCSCLOCKID, &clock) < 0) problem("EVIOCSCLOCKID: " + std::string(std::strerror(errno)));
            keyboard_fd = fd;
            note(now_us(), "keyboard " + path);
            closedir(d);
            return true;
        }
        close(fd);
    }
    closedir(d);
    return false;
}

// The ping-pong: the hat goes to the other position as soon as the program
// has answered the last move, which it has when the key that the new
// position holds goes down. (Telling the answer by its time alone is not
// enough: under emulation a pass can pause for milliseconds between its key
// events.)
struct pingpong_state {
    bool active = false;
    joystick* j = nullptr;
    int pos[2][2] = {{0, 0}, {0, 0}};
    std::string answer[2];  // "down KEY_..." for each position
    int at = 0;             // index of the position the hat is in
    int left = 0;           // moves still to make
} pp;

void flip() {
    pp.at ^= 1;
    int64_t t = set_joystick(*pp.j, pp.pos[pp.at][0], pp.pos[pp.at][1], pp.j->mask);
    note(t, "flip " + pp.j->id + " " + std::to_string(pp.pos[pp.at][0]) + " " + std::to_string(pp.pos[pp.at][1]));
    --pp.left;
}

void on_key_event(int64_t t, const std::string& text) {
    if (!pp.active || text != pp.answer[pp.at]) return;
    note(t, "answer");
    if (pp.left > 0) flip();
    else pp.active = false;
}

void read_keyboard() {
    if (keyboard_fd < 0) return;
    input_event buf[64];
    for (;;) {
        ssize_t n = read(keyboard_fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            // ENODEV: the program's keyboard is gone (it ended). The kernel
            // drops what was not read before, so it is read without delay
            // all along.
            close(keyboard_fd);
            keyboard_fd = -1;
            keyboard_gone = true;
            note(now_us(), "keyboard gone");
            if (syn_pending) keys.push_back({0, "no SYN_REPORT after " + pending_text});
            syn_pending = false;
            return;
        }
        for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(input_event); ++i) {
            const input_event& ev = buf[i];
            int64_t t = static_cast<int64_t>(ev.input_event_sec) * 1000000 + ev.input_event_usec;
            if (ev.type == EV_SYN && ev.code == SYN_REPORT) {
                syn_pending = false;
                continue;
            }
            std::string text;
            if (ev.type == EV_KEY) {
                const char* n = key_name(ev.code);
                std::string name = n ? n : "key " + std::to_string(ev.code);
                text = std::string(ev.value == 0 ? "up " : ev.value == 1 ? "down " : "repeat ") + name;
            } else if (ev.type == EV_SYN && ev.code == SYN_DROPPED) {
                text = "SYN_DROPPED";
            } else {
                text = "event " + std::to_string(ev.type) + " " + std::to_string(ev.code) + " " +
                       std::to_string(ev.value);
            }
            if (syn_pending) keys.push_back({t, "no SYN_REPORT after " + pending_text});
            keys.push_back({t, text});
            note(t, "key " + text);
            if (ev.type == EV_KEY) {
                syn_pending = true;
                pending_text = text;
            }
            on_key_event(t, text);
        }
    }
}

// Reads the keyboard and watches the program until DEADLINE (microseconds)
// or until DONE says so; the keyboard is looked for while it is not there.
template <class Done>
bool pump_until(int64_t deadline, Done done) {
    for (;;) {
        reap();
        if (keyboard_fd < 0 && !keyboard_gone && child >= 0 && !child_ended) find_keyboard();
        read_keyboard();
        if (done()) return true;
        int64_t left = deadline - now_us();
        if (left <= 0) return false;
        pollfd fds[2];
        int nfds = 0;
        if (keyboard_fd >= 0) fds[nfds++] = {keyboard_fd, POLLIN, 0};
        if (child_pidfd >= 0 && !child_ended) fds[nfds++] = {child_pidfd, POLLIN, 0};
        // Short naps while the keyboard is still to be found or a file is
        // watched; to the microsecond, for short waits between two moves.
        int64_t nap = std::min<int64_t>(left, keyboard_fd < 0 ? 1000 : 5000);
        timespec ts = {static_cast<time_t>(nap / 1000000), static_cast<long>(nap % 1000000) * 1000};
        ppoll(fds, static_cast<nfds_t>(nfds), &ts, nullptr);
    }
}

void pump_for_us(int64_t us) {
    pump_until(now_us() + us, [] { return false; });
}

void pump_for(int ms) { pump_for_us(static_cast<int64_t>(ms) * 1000); }

// ---------------------------------------------------------------- the program's cost

// The context switches of every thread of the program so far, voluntary and
// not, from /proc; -1 when they cannot be read.
long context_switches() {
    std::string dir = "/proc/" + std::to_string(child) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    long total = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::istringstream status(read_file(dir + "/" + e->d_name + "/status"));
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        }
    }
    closedir(d);
    return total;
}

long switches_at_begin = -1;
int64_t switches_since = 0;

// The value of the line `field` of a /proc file of the program, in kB; -1
// when there is none.
long proc_kb(const char* file, const std::string& field) {
    std::istringstream status(read_file("/proc/" + std::to_string(child) + "/" + file));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.substr(field.size()).c_str());
    return -1;
}

// The running program's peak of resident memory so far (kB): VmHWM, or
// its resident memory now (smaps_rollup counts the pages themselves) where
// that is more, since this kernel brings a thread's counts of pages into
// VmHWM only every 64 faults; -1 when neither can be read. After its end,
// the kernel's own peak of it (ru_maxrss).
long peak_memory_kb() {
    if (child < 0) return -1;
    if (child_ended) return ended_peak_kb;
    return std::max(proc_kb("status", "VmHWM:"), proc_kb("smaps_rollup", "Rss:"));
}

long memory_at_begin = -1;

// Puts a named pipe, a sparse file of `bytes` or a symbolic link to
// `target` at `path`, as a tool saves a file: made beside it, then renamed
// over it.
bool replace_with(const std::string& path, const std::string& kind, long bytes, const std::string& target,
                  std::string& why) {
    std::string made = path + ".new";
    bool ok = false;
    if (kind == "fifo") {
        ok = mkfifo(made.c_str(), 0644) == 0;
    } else if (kind == "sparse") {
        int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ok = fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0;
        if (fd >= 0) close(fd);
    } else if (kind == "link") {
        ok = symlink(target.c_str(), made.c_str()) == 0;
    }
    ok = ok && rename(made.c_str(), path.c_str()) == 0;
    if (!ok) why = std::strerror(errno);
    return ok;
}

// Moves the stick's X axis every PERIOD ms for MS, as a stick does while it
// is flown; the hat and the buttons stay as they are.
void fly(joystick& j, int period_ms, int ms) {
    int64_t end = now_us() + static_cast<int64_t>(ms) * 1000;
    int moves = 0;
    for (int64_t next = now_us(); next < end; next += period_ms * 1000LL) {
        pump_until(next, [] { return false; });
        input_event evs[2];
        std::memset(evs, 0, sizeof evs);
        evs[0].type = EV_ABS;
        evs[0].code = ABS_X;
        evs[0].value = (moves % 64) * 1000 - 32000;
        evs[1].type = EV_SYN;
        evs[1].code = SYN_REPORT;
        if (j.fd < 0 || write(j.fd, evs, sizeof evs) != static_cast<ssize_t>(sizeof evs))
            problem("could not move the X axis of joystick " + j.id);
        ++moves;
    }
    pump_until(end, [] { return false; });
    note(now_us(), "flew " + j.id + " " + std::to_string(moves) + " moves");
}

// Another program's file beside the profiles, written all the time: a
// child process opens FILE, writes a line and closes it every PERIOD_US
// microseconds for MS, while the script goes on. Nothing in it is a profile.
pid_t scribbler = -1;
std::string scribbled_path;

void scribble(const std::string& path, int period_us, int ms) {
    scribbled_path = path;
    scribbler = fork();
    if (scribbler != 0) return;
    int64_t end = now_us() + static_cast<int64_t>(ms) * 1000;
    long writes = 0;
    for (int64_t next = now_us(); next < end; next += period_us) {
        char line[32];
        int n = std::snprintf(line, sizeof line, "line %ld\n", writes++);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write(fd, line, static_cast<size_t>(n)) != n) _exit(2);
            close(fd);
        }
        int64_t left = next + period_us - now_us();
        if (left > 0) {
            timespec t = {static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
            nanosleep(&t, nullptr);
        }
    }
    _exit(0);
}

// Waits for the scribbler to end; the writes it made.
long scribbled() {
    if (scribbler <= 0) return 0;
    waitpid(scribbler, nullptr, 0);
    scribbler = -1;
    std::string last = read_file(scribbled_path);
    return last.size() > 5 ? std::atol(last.c_str() + 5) + 1 : 0;
}

std::vector<std::string> read_args(const std::string& case_dir) {
    std::vector<std::string> args;
    std::string path = case_dir + "/args";
    if (access(path.c_str(), F_OK) != 0) return args;
    std::string text = read_file(path);
    // One argument a line; an empty line is an empty argument.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// With two CPUs, the driver keeps the first and the program gets the
// second, as a stick's interrupt and the program it wakes do not wait for
// each other on a real machine; the times measured are then the program's
// and the kernel's, not the driver's own work after each move.
void on_cpu(int cpu) {
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The process id of each start of the program, in order ({pid:N} in the
// expected files, from 1).
std::vector<pid_t> started_pids;

// Starts the program in the case's folder, its output after what the files
// hold (emptied at the first start); -1 when it cannot.
pid_t spawn_program(const std::string& exe, const std::vector<std::string>& args, int uid) {
    std::string cwd = work_dir + "/cwd";
    std::string out = work_dir + "/stdout", err = work_dir + "/stderr";
    int fresh = started_pids.empty() ? O_TRUNC : 0;
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | fresh | O_CLOEXEC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND | fresh | O_CLOEXEC, 0644);
    int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out_fd < 0 || err_fd < 0 || in_fd < 0) {
        problem("cannot open the output files");
        return -1;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (chdir(cwd.c_str()) != 0) _exit(120);
        if (uid >= 0) {
            if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                setuid(static_cast<uid_t>(uid)) != 0)
                _exit(121);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        on_cpu(1);
        execv(exe.c_str(), argv.data());
        _exit(122);
    }
    close(out_fd);
    close(err_fd);
    close(in_fd);
    if (pid < 0) {
        problem("fork failed");
        return -1;
    }
    started_pids.push_back(pid);
    return pid;
}

bool start_program(const std::string& exe, const std::vector<std::string>& args, int uid, bool wait_keyboard) {
    // Again after the program ended: once its keyboard has gone, the next
    // one is the new program's.
    if (child >= 0) {
        if (!pump_until(now_us() + default_timeout_ms * 1000LL, [] { return keyboard_fd < 0; }))
            problem("start: the keyboard of the program that ended is still there");
        if (child_pidfd >= 0) close(child_pidfd);
        child_pidfd = -1;
        child_ended = false;
        keyboard_gone = false;
        status_text.clear();
    }
    note(now_us(), "start");
    child = spawn_program(exe, args, uid);
    if (child < 0) return false;
    child_pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (!wait_keyboard) return true;
    // Until the keyboard is there or the program has ended: keys sent before
    // the keyboard is open would be lost.
    if (!pump_until(now_us() + default_timeout_ms * 1000LL, [] { return keyboard_fd >= 0 || child_ended; }))
        problem("start: neither a keyboard \"hatkeys\" nor the end of the program");
    return true;
}

int count_of(const std::string& haystack, const std::string& needle) {
    if (needle.empty()) return 0;
    int n = 0;
    for (size_t i = haystack.find(needle); i != std::string::npos; i = haystack.find(needle, i + needle.size())) ++n;
    return n;
}

// Replaces {node:ID} with the joystick's event node.
std::string fill_nodes(std::string text) {
    for (const auto& kv : last_nodes) {
        std::string mark = "{node:" + kv.first + "}";
        for (size_t i = text.find(mark); i != std::string::npos; i = text.find(mark, i + kv.second.size()))
            text.replace(i, mark.size(), kv.second);
    }
    return text;
}

bool parse_int(const std::string& s, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 0);
    return !s.empty() && *end == '\0' && errno == 0;
}

joystick* find_joystick(const std::string& id, int line_no) {
    auto it = joysticks.find(id);
    if (it == joysticks.end()) {
        problem("script line " + std::to_string(line_no) + ": no joystick " + id);
        return nullptr;
    }
    return &it->second;
}

// ---------------------------------------------------------------- the X server and its windows

// A helper process the driver talks to by lines: Xvfb, the window manager's
// part of x_window, and a window of x_window for each test program.
struct helper {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output (Xvfb: the display number)
    std::string buffer;
};

pid_t xvfb_pid = -1;
int xvfb_display_fd = -1;
helper wm;
std::map<std::string, helper> windows;
std::map<std::string, std::string> window_ids;  // "ID" and "ID.inner" -> the X window, in decimal

// Starts PATH with ARGV (argv[0] as given), its output on a pipe and, when
// `with_input`, its input on another; the rest of its output goes to LOG.
bool spawn(helper& h, const std::string& path, const std::vector<std::string>& argv, bool with_input,
           const std::string& log) {
    int out[2], in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || (with_input && pipe2(in, O_CLOEXEC) != 0)) return false;
    int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    h.pid = fork();
    if (h.pid == 0) {
        if (with_input) dup2(in[0], 0);
        dup2(out[1], 1);
        if (log_fd >= 0) dup2(log_fd, 2);
        execv(path.c_str(), args.data());
        _exit(122);
    }
    close(out[1]);
    if (with_input) close(in[0]);
    if (log_fd >= 0) close(log_fd);
    h.out = out[0];
    h.in = in[1];
    return h.pid > 0;
}

// The next line of a helper's output, or false after MS without one.
bool helper_line(helper& h, std::string& line, int ms = default_timeout_ms) {
    int64_t deadline = now_us() + ms * 1000LL;
    for (;;) {
        size_t end = h.buffer.find('\n');
        if (end != std::string::npos) {
            line = h.buffer.substr(0, end);
            h.buffer.erase(0, end + 1);
            return true;
        }
        int64_t left = deadline - now_us();
        if (left <= 0) return false;
        pollfd p = {h.out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
        char chunk[256];
        ssize_t n = read(h.out, chunk, sizeof chunk);
        if (n <= 0) return false;
        h.buffer.append(chunk, static_cast<size_t>(n));
    }
}

void end_helper(helper& h, int sig) {
    if (h.pid <= 0) return;
    if (h.in >= 0) close(h.in);
    if (sig) kill(h.pid, sig);
    waitpid(h.pid, nullptr, 0);
    if (h.out >= 0) close(h.out);
    h = helper();
}

// A cookie file as Xvfb's -auth and the clients' XAUTHORITY take it: one
// MIT-MAGIC-COOKIE-1 for any display (family FamilyWild, no address, no
// number), its bytes from the kernel.
bool write_cookie(const std::string& path) {
    auto counted = [](const std::string& s) {
        return std::string{static_cast<char>(s.size() >> 8), static_cast<char>(s.size() & 0xff)} + s;
    };
    std::string secret(16, '\0');
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || read(fd, &secret[0], secret.size()) != static_cast<ssize_t>(secret.size())) return false;
    close(fd);
    write_file(path, std::string("\xff\xff", 2) + counted("") + counted("") + counted("MIT-MAGIC-COOKIE-1") +
                         counted(secret));
    return true;
}

// xserver: Xvfb on :0, with a cookie that only XAUTHORITY gives; DISPLAY and
// XAUTHORITY are then the program's (until an env step says otherwise).
bool start_x_server() {
    std::string auth = work_dir + "/xauthority";
    if (!write_cookie(auth)) return false;
    helper x;
    // -displayfd: the number comes once the server takes clients.
    if (!spawn(x, "/usr/bin/Xvfb",
               {"Xvfb", ":0", "-nolisten", "tcp", "-auth", auth, "-fp", "built-ins", "-extension", "GLX", "-noreset",
                "-displayfd", "1"},
               false, work_dir + "/xvfb.log"))
        return false;
    std::string number;
    xvfb_pid = x.pid;
    xvfb_display_fd = x.out;  // kept open while it runs: it writes its line end apart
    if (!helper_line(x, number)) {
        problem("Xvfb did not start: " + read_file(work_dir + "/xvfb.log"));
        return false;
    }
    note(now_us(), "xserver :" + number);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XAUTHORITY", auth.c_str(), 1);
    return true;
}

void stop_x() {
    for (auto& kv : windows) end_helper(kv.second, 0);
    end_helper(wm, 0);
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        close(xvfb_display_fd);
        xvfb_pid = -1;
    }
}

// Sends the window manager's part a command; true once it has done it, with
// the time just before it sent the change to the server.
bool wm_command(const std::string& command, int64_t& t) {
    if (wm.pid <= 0) {
        problem("no wm step before " + command);
        return false;
    }
    std::string line = command + "\n", answer;
    if (write(wm.in, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || !helper_line(wm, answer) ||
        answer.rfind("ok ", 0) != 0) {
        problem("the window manager's part did not do " + command + ": " + answer);
        return false;
    }
    t = std::atoll(answer.c_str() + 3);
    return true;
}

// "ID" or "ID.inner" of a window step, none, pointerroot, or 0 for None.
bool window_arg(const std::string& arg, std::string& out) {
    if (arg == "none" || arg == "pointerroot" || arg == "0") {
        out = arg;
        return true;
    }
    auto it = window_ids.find(arg);
    if (it == window_ids.end()) {
        problem("no window " + arg);
        return false;
    }
    out = it->second;
    return true;
}

// What the script's sysctl steps changed, with the values from before.
std::map<std::string, std::string> sysctls_to_restore;

// Plays the script; returns false when a line could not be understood.
bool play(const std::string& case_dir, const std::string& exe) {
    std::istringstream script(read_file(case_dir + "/script"));
    std::string line;
    int line_no = 0;
    while (std::getline(script, line)) {
        ++line_no;
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& op = w[0];
        auto bad = [&](const std::string& why) {
            problem("script line " + std::to_string(line_no) + " (" + line + "): " + why);
            return false;
        };
        long a = 0, b = 0, c = 0;
        if (op == "device" && w.size() >= 5) {
            // device ID VVVV:PPPP BUTTONS hat|nohat|hatsN NAME...
            joystick j;
            j.id = w[1];
            unsigned v = 0, p = 0;
            if (std::sscanf(w[2].c_str(), "%4x:%4x", &v, &p) != 2) return bad("vendor:product");
            j.vendor = static_cast<uint16_t>(v);
            j.product = static_cast<uint16_t>(p);
            if (w[3].find(',') != std::string::npos || w[3].rfind("0x", 0) == 0) {
                std::istringstream codes(w[3]);
                std::string code;
                while (std::getline(codes, code, ',')) {
                    if (!parse_int(code, a)) return bad("button code " + code);
                    j.buttons.push_back(static_cast<int>(a));
                }
            } else {
                // A joystick's sixteen, then the codes the kernel gives the
                // buttons past them.
                if (!parse_int(w[3], a) || a < 0 || a > 56) return bad("button count");
                for (int i = 0; i < a; ++i) j.buttons.push_back(i < 16 ? BTN_JOYSTICK + i : BTN_TRIGGER_HAPPY1 + i - 16);
            }
            if (w[4] == "hat" || w[4] == "nohat") {
                j.hats = w[4] == "hat" ? 1 : 0;
            } else if (w[4].rfind("hats", 0) != 0 || !parse_int(w[4].substr(4), a) || a < 1 || a > 4) {
                return bad("hat, nohat or hats1 to hats4");
            } else {
                j.hats = static_cast<int>(a);
            }
            j.name = bytes_of(rest_after(line, 5));
            joysticks[j.id] = j;
            if (!create_joystick(joysticks[j.id])) return false;
        } else if (op == "create" && w.size() == 2) {
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (j->fd >= 0) return bad("it is there already");
            if (!create_joystick(*j)) return false;
        } else if (op == "remove" && w.size() == 2) {
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            destroy_joystick(*j);
            note(now_us(), "remove " + w[1]);
        } else if (op == "link" && w.size() == 3) {
            // link ID PATH: a symbolic link to the joystick's node
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            unlink(w[2].c_str());
            if (symlink(j->node.c_str(), w[2].c_str()) != 0) return bad(std::strerror(errno));
        } else if (op == "chmod" && w.size() == 3) {
            // chmod ID|PATH MODE
            std::string path = w[1];
            if (path[0] != '/') {
                joystick* j = find_joystick(w[1], line_no);
                if (!j) return false;
                path = j->node;
            }
            if (!parse_int("0" + w[2], a)) return bad("mode");
            if (chmod(path.c_str(), static_cast<mode_t>(a)) != 0) return bad(std::strerror(errno));
        } else if (op == "folder" && w.size() == 4) {
            // folder PATH UID MODE: a folder made (with its parents) for
            // user UID, with MODE (octal), as another user may make one
            if (!parse_int(w[2], a) || !parse_int("0" + w[3], b)) return bad("uid and mode");
            for (size_t slash = w[1].find('/', 1);; slash = w[1].find('/', slash + 1)) {
                mkdir(w[1].substr(0, slash).c_str(), 0755);
                if (slash == std::string::npos) break;
            }
            if (chown(w[1].c_str(), static_cast<uid_t>(a), static_cast<gid_t>(a)) != 0 ||
                chmod(w[1].c_str(), static_cast<mode_t>(b)) != 0)
                return bad(std::strerror(errno));
        } else if (op == "fill" && w.size() == 2) {
            std::string path = work_dir + "/cwd/" + w[1];
            write_file(path, fill_nodes(read_file(path)));
        } else if (op == "env" && (w.size() == 2 || w.size() == 3)) {
            // env NAME [VALUE]: the program's environment; unset without a
            // value, "" for an empty one
            if (w.size() == 2) {
                unsetenv(w[1].c_str());
            } else {
                setenv(w[1].c_str(), w[2] == "\"\"" ? "" : w[2].c_str(), 1);
            }
        } else if (op == "start") {
            // start [uid N] [nokeyboard]
            long uid = -1;
            bool wait_keyboard = true;
            if (w.size() > 1 && w.back() == "nokeyboard") {
                wait_keyboard = false;
                w.pop_back();
            }
            if (w.size() == 3 && w[1] == "uid") {
                if (!parse_int(w[2], uid)) return bad("uid");
            } else if (w.size() != 1) {
                return bad("start [uid N] [nokeyboard]");
            }
            reap();
            if (child >= 0 && !child_ended) return bad("started while the program runs");
            if (!start_program(exe, read_args(case_dir), static_cast<int>(uid), wait_keyboard)) return false;
        } else if (op == "again" && (w.size() == 2 || (w.size() == 4 && w[2] == "uid"))) {
            // again STATUS [uid N]: another start of the program beside the
            // running one (as user N), to its end, which must come with
            // STATUS; its output follows the program's in the files
            if (!parse_int(w[1], a)) return bad("exit status");
            long uid = -1;
            if (w.size() == 4 && !parse_int(w[3], uid)) return bad("uid");
            note(now_us(), "again");
            pid_t second = spawn_program(exe, read_args(case_dir), static_cast<int>(uid));
            if (second < 0) return false;
            int st = 0;
            int64_t deadline = now_us() + default_timeout_ms * 1000LL;
            bool ended = pump_until(deadline, [&] { return waitpid(second, &st, WNOHANG) == second; });
            if (!ended) {
                kill(second, SIGKILL);
                waitpid(second, &st, 0);
                problem("again: the second start still ran after " + std::to_string(default_timeout_ms) + " ms");
            } else if (!WIFEXITED(st) || WEXITSTATUS(st) != a) {
                problem("again: the second start ended with " +
                        (WIFEXITED(st) ? "status " + std::to_string(WEXITSTATUS(st)) : std::string("a signal")) +
                        ", expected status " + w[1]);
            }
            note(now_us(), "again ended");
        } else if (op == "set" && (w.size() == 4 || w.size() == 5)) {
            // set ID X Y [MASK]
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (!parse_int(w[2], a) || !parse_int(w[3], b) || a < -1 || a > 1 || b < -1 || b > 1)
                return bad("hat x and y: -1, 0 or 1");
            c = j->mask;
            if (w.size() == 5 && !parse_int(w[4], c)) return bad("button mask");
            int64_t t = set_joystick(*j, static_cast<int>(a), static_cast<int>(b), static_cast<unsigned>(c));
            note(t, "set " + w[1] + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        } else if (op == "hat" && w.size() == 5) {
            // hat ID N X Y: hat N (2 to 4) alone
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (!parse_int(w[2], c) || c < 2 || c > j->hats) return bad("a hat of the device past the first");
            if (!parse_int(w[3], a) || !parse_int(w[4], b) || a < -1 || a > 1 || b < -1 || b > 1)
                return bad("hat x and y: -1, 0 or 1");
            int64_t t = set_other_hat(*j, static_cast<int>(c), static_cast<int>(a), static_cast<int>(b));
            note(t, "hat " + w[1] + " " + w[2] + " " + w[3] + " " + w[4]);
        } else if (op == "button" && w.size() == 4) {
            // button ID N 1|0: button N pressed or released alone
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (!parse_int(w[2], c) || c < 1 || c > static_cast<long>(j->buttons.size()))
                return bad("a button of the device");
            if (w[3] != "1" && w[3] != "0") return bad("1 or 0");
            int64_t t = set_button(*j, static_cast<int>(c), w[3] == "1");
            note(t, "button " + w[1] + " " + w[2] + " " + w[3]);
        } else if (op == "wait" && w.size() == 2) {
            // wait MS, with a fraction for short waits between two moves
            char* end = nullptr;
            double wait_ms = std::strtod(w[1].c_str(), &end);
            if (*end != '\0' || wait_ms < 0) return bad("milliseconds");
            pump_for_us(static_cast<int64_t>(wait_ms * 1000));
        } else if (op == "switches" && w.size() == 2) {
            // switches begin | switches MAX: the program's context switches
            // since the begin, at most MAX
            reap();
            long now = child >= 0 && !child_ended ? context_switches() : -1;
            if (now < 0) {
                problem("script line " + std::to_string(line_no) + ": no context switches of the program to read");
            } else if (w[1] == "begin") {
                switches_at_begin = now;
                switches_since = now_us();
                note(switches_since, "switches begin " + std::to_string(now));
            } else {
                if (!parse_int(w[1], a)) return bad("switches begin|MAX");
                if (switches_at_begin < 0) return bad("no switches begin before");
                long made = now - switches_at_begin;
                int64_t t = now_us();
                note(t, "switches " + std::to_string(made) + " in " + std::to_string((t - switches_since) / 1000) +
                            " ms");
                if (made > a)
                    problem("script line " + std::to_string(line_no) + ": the program made " + std::to_string(made) +
                            " context switches, more than " + w[1]);
                switches_at_begin = -1;
            }
        } else if (op == "burst" && w.size() == 3) {
            // burst ID N: N taps forward and back, one report each, at once
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (!parse_int(w[2], a) || a < 1) return bad("count");
            for (long i = 0; i < 2 * a; ++i) set_joystick(*j, 0, i % 2 ? 0 : -1, j->mask);
            note(now_us(), "burst " + w[1] + " " + w[2]);
        } else if (op == "fly" && w.size() == 4) {
            // fly ID PERIOD MS
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (!parse_int(w[2], a) || !parse_int(w[3], b) || a < 1) return bad("period and milliseconds");
            fly(*j, static_cast<int>(a), static_cast<int>(b));
        } else if (op == "await" && w.size() >= 3) {
            // await keys N [MS] | await stdout|stderr N TEXT...
            if (!parse_int(w[2], a)) return bad("count");
            size_t want = static_cast<size_t>(a);
            int64_t deadline = now_us() + default_timeout_ms * 1000LL;
            bool ok;
            if (w[1] == "keys") {
                if (w.size() == 4 && parse_int(w[3], b)) deadline = now_us() + b * 1000;
                ok = pump_until(deadline, [&] { return keys.size() >= want; });
            } else if (w[1] == "stdout" || w[1] == "stderr") {
                std::string path = work_dir + "/" + w[1];
                std::string text = rest_after(line, 3);
                ok = pump_until(deadline, [&] { return count_of(read_file(path), text) >= static_cast<int>(want); });
            } else {
                return bad("await keys|stdout|stderr");
            }
            if (!ok) problem("script line " + std::to_string(line_no) + " (" + line + "): timed out");
        } else if (op == "quiet" && w.size() == 3 && (w[1] == "stdout" || w[1] == "stderr")) {
            // quiet stdout|stderr MS: nothing is written there for MS
            if (!parse_int(w[2], a)) return bad("milliseconds");
            std::string path = work_dir + "/" + w[1];
            size_t before = read_file(path).size();
            pump_for(static_cast<int>(a));
            std::string now = read_file(path);
            if (now.size() != before)
                problem("script line " + std::to_string(line_no) + " (" + line + "): the program wrote " +
                        now.substr(before));
        } else if (op == "pingpong" && w.size() == 9) {
            // pingpong ID X1 Y1 KEY1 X2 Y2 KEY2 N: N moves between the two
            // positions, each made when the last one's KEY went down
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            long v[5];
            const int at[5] = {2, 3, 5, 6, 8};
            for (int i = 0; i < 5; ++i)
                if (!parse_int(w[at[i]], v[i])) return bad("numbers");
            pp = pingpong_state();
            pp.active = true;
            pp.j = j;
            pp.pos[0][0] = static_cast<int>(v[0]);
            pp.pos[0][1] = static_cast<int>(v[1]);
            pp.pos[1][0] = static_cast<int>(v[2]);
            pp.pos[1][1] = static_cast<int>(v[3]);
            pp.answer[0] = "down " + w[4];
            pp.answer[1] = "down " + w[7];
            pp.left = static_cast<int>(v[4]);
            pp.at = 1;
            flip();
            if (!pump_until(now_us() + default_timeout_ms * 1000LL, [] { return !pp.active; }))
                problem("script line " + std::to_string(line_no) + ": ping-pong timed out");
            pp.active = false;
        } else if (op == "probe" && w.size() == 4) {
            // probe ID N PERIOD: N moves, forward and back to centre in turn;
            // after each move's first key event a wait of one PERIOD and a
            // part of another that differs from move to move, so that the
            // moves fall at every point of the program's pass
            joystick* j = find_joystick(w[1], line_no);
            if (!j) return false;
            if (!parse_int(w[2], a) || !parse_int(w[3], b) || b < 1) return bad("numbers");
            for (long i = 0; i < a; ++i) {
                int y = i % 2 == 0 ? -1 : 0;
                size_t before = keys.size();
                int64_t t = set_joystick(*j, 0, y, j->mask);
                note(t, "set " + w[1] + " 0 " + std::to_string(y) + " " + std::to_string(j->mask));
                if (!pump_until(now_us() + default_timeout_ms * 1000LL, [&] { return keys.size() > before; })) {
                    problem("script line " + std::to_string(line_no) + ": move " + std::to_string(i) +
                            " got no key event");
                    break;
                }
                pump_for(static_cast<int>(b + (i * 37) % b));
            }
        } else if (op == "xserver" && w.size() == 1) {
            if (xvfb_pid > 0) return bad("started already");
            if (!start_x_server()) return false;
        } else if (op == "wm" && (w.size() == 1 || (w.size() == 2 && w[1] == "none"))) {
            // wm [none]: the window manager's part; none: without the
            // root's _NET_ACTIVE_WINDOW
            std::vector<std::string> argv = {"x_window", "wm"};
            if (w.size() == 2) argv.push_back("none");
            std::string ready;
            if (!spawn(wm, "/bin/x_window", argv, true, work_dir + "/x.log") || !helper_line(wm, ready) ||
                ready != "ready")
                return bad("the window manager's part did not start: " + read_file(work_dir + "/x.log"));
        } else if (op == "window" && w.size() >= 6) {
            // window ID FILE ARGV0 INSTANCE CLASS [ARGUMENT...]: a program
            // FILE (a copy of x_window by that name), started as ARGV0 ("-":
            // its path), the arguments in its command line
            if (windows.count(w[1])) return bad("there is a window " + w[1] + " already");
            std::string dir = work_dir + "/programs", path = dir + "/" + bytes_of(w[2]);
            mkdir(dir.c_str(), 0755);
            if (access(path.c_str(), X_OK) != 0) {
                write_file(path, read_file("/bin/x_window"));
                chmod(path.c_str(), 0755);
            }
            helper& h = windows[w[1]];
            std::string ids;
            std::vector<std::string> argv = {w[3] == "-" ? path : bytes_of(w[3]), "window", bytes_of(w[4]),
                                             bytes_of(w[5])};
            argv.insert(argv.end(), w.begin() + 6, w.end());
            if (!spawn(h, path, argv, true, work_dir + "/x.log") ||
                !helper_line(h, ids))
                return bad("no window: " + read_file(work_dir + "/x.log"));
            std::istringstream both(ids);
            both >> window_ids[w[1]] >> window_ids[w[1] + ".inner"] >> window_ids[w[1] + ".frame"];
            note(now_us(), "window " + w[1] + " " + ids);
        } else if ((op == "activate" || op == "focus" || op == "property") && w.size() == 2) {
            // activate WINDOW: as a window manager gives a window the focus
            // (the input focus, then _NET_ACTIVE_WINDOW); focus: the input
            // focus alone; property: _NET_ACTIVE_WINDOW alone
            std::string target;
            int64_t t = 0;
            if (!window_arg(w[1], target)) return false;
            if (!wm_command((op == "activate" ? "active " : op + " ") + target, t)) return false;
            note(t, op + " " + w[1]);
        } else if (op == "unmanage" && w.size() == 1) {
            // the window manager leaves: no _NET_ACTIVE_WINDOW any more
            int64_t t = 0;
            if (!wm_command("unset", t)) return false;
            note(t, "unmanage");
        } else if (op == "close" && w.size() == 2) {
            // close ID: the program of window ID ends
            auto it = windows.find(w[1]);
            if (it == windows.end()) return bad("no window " + w[1]);
            end_helper(it->second, 0);
            windows.erase(it);
            note(now_us(), "close " + w[1]);
        } else if (op == "save" && w.size() >= 3 && (w[1] == "inplace" || w[1] == "rename" || w[1] == "backup")) {
            // save inplace|rename|backup FILE TEXT: as editors save, TEXT's
            // \n a line end: in place (truncated, then written); a new file
            // renamed over the old one; the old one renamed to FILE~ first
            // and a new one written (vim's way)
            std::string path = work_dir + "/cwd/" + w[2], text = rest_after(line, 3);
            for (size_t i = text.find("\\n"); i != std::string::npos; i = text.find("\\n", i + 1))
                text.replace(i, 2, "\n");
            int64_t t = now_us();
            if (w[1] == "inplace") {
                write_file(path, text);
            } else if (w[1] == "rename") {
                write_file(path + ".new", text);
                if (rename((path + ".new").c_str(), path.c_str()) != 0) return bad(std::strerror(errno));
            } else {
                if (rename(path.c_str(), (path + "~").c_str()) != 0) return bad(std::strerror(errno));
                write_file(path, text);
            }
            note(t, "save " + w[1] + " " + w[2]);
        } else if (op == "replace" && w.size() >= 3) {
            // replace FILE fifo|sparse BYTES|link TARGET: FILE (in the
            // program's folder) becomes a named pipe, a sparse file, a
            // link, by a rename over it
            long bytes = 0;
            std::string target = w.size() == 4 ? w[3] : "", why;
            if ((w[2] == "sparse" && (w.size() != 4 || !parse_int(w[3], bytes))) ||
                (w[2] == "link" && w.size() != 4) || (w[2] == "fifo" && w.size() != 3))
                return bad("replace FILE fifo|sparse BYTES|link TARGET");
            int64_t t = now_us();
            if (!replace_with(work_dir + "/cwd/" + w[1], w[2], bytes, target, why)) return bad(why);
            note(t, "replace " + w[1] + " " + w[2]);
        } else if (op == "memory" && w.size() == 2) {
            // memory begin | memory MAX_KB: the program's peak of resident
            // memory grew by at most MAX_KB since the begin
            reap();
            long now = peak_memory_kb();
            if (now < 0) {
                problem("script line " + std::to_string(line_no) + ": no peak memory of the program to read");
            } else if (w[1] == "begin") {
                memory_at_begin = now;
                note(now_us(), "memory begin: peak " + std::to_string(now) + " kB");
            } else {
                if (!parse_int(w[1], a)) return bad("memory begin|MAX_KB");
                if (memory_at_begin < 0) return bad("no memory begin before");
                long grown = now - memory_at_begin;
                note(now_us(), "memory: peak " + std::to_string(now) + " kB, " + std::to_string(grown) +
                                   " kB more than at the begin");
                if (grown > a)
                    problem("script line " + std::to_string(line_no) + ": the program's peak memory grew by " +
                            std::to_string(grown) + " kB, more than " + w[1]);
                memory_at_begin = -1;
            }
        } else if (op == "peak" && w.size() == 2) {
            // peak MAX_KB: the program's peak of resident memory, while it
            // runs or after its end, at most MAX_KB
            if (!parse_int(w[1], a)) return bad("peak MAX_KB");
            reap();
            long peak = peak_memory_kb();
            note(now_us(), "peak memory " + std::to_string(peak) + " kB");
            if (peak < 0 || peak > a)
                problem("script line " + std::to_string(line_no) + ": the program's peak memory was " +
                        std::to_string(peak) + " kB, more than " + w[1]);
        } else if (op == "scribble" && w.size() == 4) {
            // scribble FILE PERIOD_US MS: another file of the program's
            // folder written every PERIOD_US for MS, beside the script
            if (!parse_int(w[2], a) || !parse_int(w[3], b) || a < 1) return bad("period and milliseconds");
            scribble(work_dir + "/cwd/" + w[1], static_cast<int>(a), static_cast<int>(b));
            note(now_us(), "scribble " + w[1]);
        } else if (op == "scribbled" && w.size() == 1) {
            // scribbled: waits for the scribbler to end, and notes its writes
            long writes = scribbled();
            note(now_us(), "scribbled " + std::to_string(writes) + " writes");
        } else if (op == "delete" && w.size() == 2) {
            // delete FILE: a file of the program's folder goes
            if (unlink((work_dir + "/cwd/" + w[1]).c_str()) != 0) return bad(std::strerror(errno));
            note(now_us(), "delete " + w[1]);
        } else if (op == "mkdir" && w.size() == 2) {
            // mkdir DIR: a folder made in the program's folder
            if (mkdir((work_dir + "/cwd/" + w[1]).c_str(), 0755) != 0) return bad(std::strerror(errno));
            note(now_us(), "mkdir " + w[1]);
        } else if (op == "rmtree" && w.size() == 2) {
            // rmtree DIR: a folder of the program's folder deleted, with all
            // it holds
            std::error_code error;
            if (std::filesystem::remove_all(work_dir + "/cwd/" + w[1], error) == 0 || error)
                return bad(error ? error.message() : "not there");
            note(now_us(), "rmtree " + w[1]);
        } else if (op == "move" && w.size() == 3) {
            // move FROM TO: a file or folder of the program's folder renamed
            if (rename((work_dir + "/cwd/" + w[1]).c_str(), (work_dir + "/cwd/" + w[2]).c_str()) != 0)
                return bad(std::strerror(errno));
            note(now_us(), "move " + w[1] + " " + w[2]);
        } else if (op == "symlink" && w.size() == 3) {
            // symlink TARGET NAME: a symbolic link NAME to TARGET in the
            // program's folder
            if (symlink(w[1].c_str(), (work_dir + "/cwd/" + w[2]).c_str()) != 0) return bad(std::strerror(errno));
            note(now_us(), "symlink " + w[1] + " " + w[2]);
        } else if (op == "flood" && w.size() == 3) {
            // flood DIR N: N empty files made in DIR at once, flood-1.txt on
            if (!parse_int(w[2], a) || a < 1) return bad("count");
            int64_t t = now_us();
            for (long i = 1; i <= a; ++i)
                write_file(work_dir + "/cwd/" + w[1] + "/flood-" + std::to_string(i) + ".txt", "");
            note(t, "flood " + w[1] + " " + w[2]);
        } else if (op == "sysctl" && w.size() == 3) {
            // sysctl NAME VALUE: /proc/sys/NAME, until the case ends
            std::string path = "/proc/sys/" + w[1];
            std::string was = read_file(path);
            if (was.empty()) return bad("no " + path);
            if (!sysctls_to_restore.count(path)) sysctls_to_restore[path] = was;
            write_file(path, w[2] + "\n");
            note(now_us(), "sysctl " + w[1] + " " + w[2]);
        } else if (op == "signal" && w.size() == 2) {
            int sig = signal_by_name(w[1]);
            if (!sig) return bad("signal INT|TERM|HUP|KILL|STOP|CONT");
            reap();
            if (child < 0 || child_ended) {
                problem("script line " + std::to_string(line_no) + ": the program is not running");
            } else {
                note(now_us(), "signal " + w[1]);
                kill(child, sig);
            }
        } else if (op == "end" && w.size() <= 2) {
            long ms = default_timeout_ms;
            if (w.size() == 2 && !parse_int(w[1], ms)) return bad("milliseconds");
            if (child < 0) return bad("not started");
            if (!pump_until(now_us() + ms * 1000, [] { return child_ended; }))
                problem("end: the program still runs after " + std::to_string(ms) + " ms");
        } else {
            return bad("unknown step");
        }
    }
    return true;
}

// ---------------------------------------------------------------- results

void base64_lines(std::string& out, const std::string& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string line;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(data[i]) << 16;
        if (i + 1 < data.size()) n |= static_cast<uint8_t>(data[i + 1]) << 8;
        if (i + 2 < data.size()) n |= static_cast<uint8_t>(data[i + 2]);
        line += table[(n >> 18) & 63];
        line += table[(n >> 12) & 63];
        line += i + 1 < data.size() ? table[(n >> 6) & 63] : '=';
        line += i + 2 < data.size() ? table[n & 63] : '=';
        if (line.size() >= 76) {
            out += line + "\n";
            line.clear();
        }
    }
    if (!line.empty()) out += line + "\n";
}

void send_results(const std::string& tty, const std::string& name) {
    int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) {
        std::perror(tty.c_str());
        return;
    }
    termios t;
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);  // no CR added before LF
        tcsetattr(fd, TCSANOW, &t);
    }
    std::string out = "@@vm case " + name + "\n";
    for (const char* file :
         {"stdout", "stderr", "status", "keys", "events", "nodes", "pids", "driver", "xvfb.log", "x.log"}) {
        std::string data = read_file(work_dir + "/" + file);
        out += "@@file " + std::string(file) + " " + std::to_string(data.size()) + "\n";
        base64_lines(out, data);
    }
    out += "@@end " + name + "\n";
    for (size_t done = 0; done < out.size();) {
        ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    tcdrain(fd);
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: vm_driver CASE_DIR WORK_DIR HATKEYS [RESULTS_TTY]\n");
        return 2;
    }
    std::string case_dir = argv[1];
    work_dir = argv[2];
    std::string exe = argv[3];
    std::string name = case_dir.substr(case_dir.find_last_of('/') + 1);
    signal(SIGPIPE, SIG_IGN);
    on_cpu(0);

    play(case_dir, exe);
    // Whatever the script said: the program does not outlive its case.
    if (child >= 0 && !child_ended) {
        problem("the program was still running at the end of the script; killed");
        kill(child, SIGKILL);
        pump_until(now_us() + 5000000, [] { return child_ended; });
    }
    // Its keyboard goes when it ends; read what is left.
    if (keyboard_fd >= 0) pump_until(now_us() + 2000000, [] { return keyboard_fd < 0; });
    if (keyboard_fd >= 0) problem("the keyboard \"hatkeys\" is still there after the program ended");
    for (auto& kv : joysticks) destroy_joystick(kv.second);
    stop_x();
    for (const auto& kv : sysctls_to_restore) write_file(kv.first, kv.second);

    std::string key_text;
    for (const key_event& k : keys) key_text += k.text + "\n";
    std::string node_text;
    for (const auto& kv : last_nodes) node_text += kv.first + " " + kv.second + "\n";
    write_file(work_dir + "/keys", key_text);
    write_file(work_dir + "/nodes", node_text);
    std::string pid_text;
    for (size_t i = 0; i < started_pids.size(); ++i) pid_text += std::to_string(i + 1) + " " + std::to_string(started_pids[i]) + "\n";
    write_file(work_dir + "/pids", pid_text);
    write_file(work_dir + "/status", status_text.empty() ? "" : status_text + "\n");
    write_file(work_dir + "/events", events.str());
    write_file(work_dir + "/driver", problems.str());
    if (argc == 5) send_results(argv[4], name);
    return 0;
}
