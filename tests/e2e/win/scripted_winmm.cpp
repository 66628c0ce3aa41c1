// A joystick service that plays a script, for the end-to-end tests: built as
// winmm.dll, it stands beside a copy of hatkeys.exe and replaces the system's
// joystick service (WINEDLLOVERRIDES=winmm=n). The script names the devices
// and the readings of each poll, or readings that change by the clock;
// devices may be unplugged and plugged in again while the program runs. Every
// call is written to a log, and when the script runs out the process ends
// with the script's own exit code, so that every run of the program ends by
// itself and at a known point.
//
// HATKEYS_E2E_JOYSTICK  path of the script (see tests/e2e/README.md)
// HATKEYS_E2E_CALLS     path of the call log, one line a call or event:
//                       "<ms> <function> <arguments> -> <result>", the time on
//                       the system's performance counter, as the key recorder
//                       stamps its events
//
// It exports every winmm function hatkeys imports; one the program does not
// call never shows in the log.
#include <windows.h>
#include <mmsystem.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// Not in MinGW's mmsystem.h.
extern "C" MMRESULT WINAPI joyConfigChanged(DWORD flags);

namespace {

const MMRESULT no_device = JOYERR_PARMS;
const UINT script_error_exit = 102;

struct device {
    MMRESULT result = JOYERR_NOERROR;  // what the capabilities query answers
    UINT caps = 0;
    UINT buttons = 0;
    std::string name;
};

// What the capabilities record of an id says besides the device itself.
struct identity {
    WORD mid = 1;
    WORD pid = 1;
    std::string reg_key;  // szRegKey; empty, so that nothing is looked up in the registry
};

// One poll: the hat query, then the button query. A result other than 0
// means that query fails and leaves its record as it found it.
struct reading {
    MMRESULT hat_result;
    DWORD hat;
    MMRESULT buttons_result;
    DWORD buttons;
};

// One entry of the sequence: a poll uses up one hat query; the others take
// effect as soon as the sequence reaches them, a wait only once its time is up.
struct step {
    enum kind_t { poll, unplug, plug, wait } kind;
    reading r{};
    UINT id = 0;
    device d;
    double ms = 0;
};

// A reading that takes effect `ms` after the first hat query, by the clock.
struct change {
    double ms;
    reading r;
};

struct script {
    bool loaded = false;
    std::string error;
    UINT devices = 0;
    std::map<UINT, device> caps;
    std::map<UINT, identity> ids;
    std::vector<step> steps;
    std::vector<change> changes;
    bool timed_end = false;  // "at MS end CODE"
    double end_ms = 0;
    bool hold = false;       // repeat the last reading instead of ending
    DWORD hold_seconds = 0;  // safety: end anyway this long after the hold began
    UINT exit_code = 100;
};

script plan;
size_t next_step = 0;
bool wait_started = false;
double wait_began = 0;
std::set<UINT> unplugged;
reading current{JOYERR_NOERROR, JOY_POVCENTERED, JOYERR_NOERROR, 0};  // of the pass under way
bool polled = false;    // a hat query has come
double first_poll = 0;  // its time
DWORD hold_began = 0;
bool hold_logged = false;
FILE* log_file = nullptr;
LARGE_INTEGER frequency;
// The clock's changes come from a thread of their own, so the calls and the
// changes share the log and the reading under this lock.
CRITICAL_SECTION lock;

struct lock_setup {
    lock_setup() { InitializeCriticalSection(&lock); }
} lock_ready;  // at load, before any call

struct locked {
    locked() { EnterCriticalSection(&lock); }
    ~locked() { LeaveCriticalSection(&lock); }
};

double now_ms() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void log_line(const char* format, ...) {
    if (!log_file) return;
    std::fprintf(log_file, "%.1f ", now_ms());
    va_list args;
    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fputc('\n', log_file);
    std::fflush(log_file);
}

[[noreturn]] void end_process(const char* why) {
    log_line("%s%u", why, plan.exit_code);
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
    ExitProcess(plan.exit_code);
}

// "123", "0x7B" or "fail:167" (the query fails with that code).
bool parse_value(const char* text, MMRESULT& result, DWORD& value) {
    char* end = nullptr;
    result = JOYERR_NOERROR;
    value = 0;
    if (std::strncmp(text, "fail:", 5) == 0) {
        result = static_cast<MMRESULT>(std::strtoul(text + 5, &end, 0));
        return end != text + 5 && *end == '\0';
    }
    value = static_cast<DWORD>(std::strtoul(text, &end, 0));
    return end != text && *end == '\0';
}

bool parse_reading(const char* hat, const char* buttons, reading& r) {
    return parse_value(hat, r.hat_result, r.hat) && parse_value(buttons, r.buttons_result, r.buttons);
}

// "WCAPS BUTTONS NAME" after an id: the name is the rest of the line.
bool parse_device(const char* rest, device& d) {
    char caps[32] = {0};
    int n1 = 0, n2 = 0;
    if (std::sscanf(rest, "%31s%n", caps, &n1) != 1) return false;
    char* end = nullptr;
    d.caps = static_cast<UINT>(std::strtoul(caps, &end, 0));
    if (end == caps || *end != '\0') return false;
    if (std::sscanf(rest + n1, "%u%n", &d.buttons, &n2) != 1) return false;
    const char* name = rest + n1 + n2;
    if (*name == ' ') ++name;  // one blank separates the name
    d.name = name;
    return true;
}

bool parse_line(char* line, std::string& error) {
    size_t len = std::strlen(line);
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0' || *p == '#') return true;
    char word[32] = {0};
    int used = 0;
    if (std::sscanf(p, "%31s%n", word, &used) != 1) return true;
    char* rest = p + used;
    std::string w = word;
    if (w == "devices") {
        unsigned n;
        if (std::sscanf(rest, "%u", &n) != 1) { error = "devices needs a count"; return false; }
        plan.devices = n;
    } else if (w == "caps") {
        device d;
        UINT id;
        char second[32] = {0};
        int n1 = 0;
        if (std::sscanf(rest, " %u%n", &id, &n1) != 1 || std::sscanf(rest + n1, "%31s", second) != 1) {
            error = "caps needs an id";
            return false;
        }
        if (std::strcmp(second, "fail") == 0) {
            unsigned code;
            if (std::sscanf(rest + n1, " fail %u", &code) != 1) { error = "caps fail needs a code"; return false; }
            d.result = code;
        } else if (!parse_device(rest + n1, d)) {
            error = "caps needs wCaps and a button count";
            return false;
        }
        plan.caps[id] = d;
    } else if (w == "ids") {
        UINT id, mid, pid;
        char key[64] = {0};
        int n = std::sscanf(rest, " %u %x %x %63s", &id, &mid, &pid, key);
        if (n < 3 || mid > 0xffff || pid > 0xffff || std::strlen(key) >= MAXPNAMELEN) {
            error = "ids needs an id, wMid and wPid (4 hex digits each), and at most a szRegKey of 31 characters";
            return false;
        }
        identity& i = plan.ids[id];
        i.mid = static_cast<WORD>(mid);
        i.pid = static_cast<WORD>(pid);
        i.reg_key = key;
    } else if (w == "poll") {
        char hat[32] = {0}, buttons[32] = {0}, times[32] = {0};
        int n = std::sscanf(rest, "%31s %31s %31s", hat, buttons, times);
        step s{};
        s.kind = step::poll;
        if (n < 2 || !parse_reading(hat, buttons, s.r)) {
            error = "poll needs a hat reading and a button word";
            return false;
        }
        unsigned count = 1;
        if (n == 3 && (times[0] != 'x' || std::sscanf(times + 1, "%u", &count) != 1)) {
            error = "poll repeat must be xN";
            return false;
        }
        for (unsigned i = 0; i < count; ++i) plan.steps.push_back(s);
    } else if (w == "unplug") {
        step s{};
        s.kind = step::unplug;
        if (std::sscanf(rest, "%u", &s.id) != 1) { error = "unplug needs an id"; return false; }
        plan.steps.push_back(s);
    } else if (w == "plug") {
        step s{};
        s.kind = step::plug;
        int n1 = 0;
        if (std::sscanf(rest, " %u%n", &s.id, &n1) != 1 || !parse_device(rest + n1, s.d)) {
            error = "plug needs an id, wCaps, a button count and a name";
            return false;
        }
        plan.steps.push_back(s);
    } else if (w == "wait") {
        step s{};
        s.kind = step::wait;
        unsigned ms;
        if (std::sscanf(rest, "%u", &ms) != 1) { error = "wait needs milliseconds"; return false; }
        s.ms = ms;
        plan.steps.push_back(s);
    } else if (w == "at") {
        unsigned ms;
        char hat[32] = {0}, buttons[32] = {0};
        if (std::sscanf(rest, "%u %31s %31s", &ms, hat, buttons) != 3) {
            error = "at needs milliseconds and a reading, or end and a code";
            return false;
        }
        double last = plan.changes.empty() ? -1 : plan.changes.back().ms;
        if (plan.timed_end || ms <= last) { error = "at times must grow, and end comes last"; return false; }
        if (std::strcmp(hat, "end") == 0) {
            char* end = nullptr;
            plan.exit_code = static_cast<UINT>(std::strtoul(buttons, &end, 0));
            if (end == buttons || *end != '\0') { error = "at MS end needs an exit code"; return false; }
            plan.timed_end = true;
            plan.end_ms = ms;
        } else {
            change c{static_cast<double>(ms), {}};
            if (!parse_reading(hat, buttons, c.r)) { error = "at needs a hat reading and a button word"; return false; }
            plan.changes.push_back(c);
        }
    } else if (w == "end") {
        if (std::sscanf(rest, "%u", &plan.exit_code) != 1) { error = "end needs an exit code"; return false; }
        plan.hold = false;
    } else if (w == "hold") {
        unsigned seconds;
        if (std::sscanf(rest, "%u %u", &seconds, &plan.exit_code) != 2) { error = "hold needs seconds and an exit code"; return false; }
        plan.hold = true;
        plan.hold_seconds = seconds;
    } else {
        error = "unknown word " + w;
        return false;
    }
    return true;
}

void load() {
    if (plan.loaded) return;
    plan.loaded = true;
    QueryPerformanceFrequency(&frequency);
    const char* log_path = std::getenv("HATKEYS_E2E_CALLS");
    if (log_path) log_file = std::fopen(log_path, "w");
    const char* path = std::getenv("HATKEYS_E2E_JOYSTICK");
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        plan.error = std::string("cannot open the script ") + (path ? path : "(HATKEYS_E2E_JOYSTICK not set)");
        return;
    }
    char line[512];
    int number = 0;
    while (std::fgets(line, sizeof line, f)) {
        ++number;
        std::string error;
        if (!parse_line(line, error)) {
            plan.error = "script line " + std::to_string(number) + ": " + error;
            break;
        }
    }
    std::fclose(f);
    if (plan.error.empty() && (!plan.changes.empty() || plan.timed_end)) {
        bool polls = false;
        for (const step& s : plan.steps) polls = polls || s.kind == step::poll;
        if (polls) plan.error = "at and poll do not mix";
        else if (!plan.timed_end) plan.error = "readings by the clock need an \"at MS end CODE\"";
        else if (plan.hold) plan.error = "at and hold do not mix";
    }
}

// A bad script ends the run at once, with its reason in the log.
void check_script() {
    load();
    if (plan.error.empty()) return;
    log_line("script error: %s", plan.error.c_str());
    ExitProcess(script_error_exit);
}

// Takes the steps that are due, up to the next poll or a wait still running.
void advance() {
    while (next_step < plan.steps.size()) {
        step& s = plan.steps[next_step];
        if (s.kind == step::poll) return;
        if (s.kind == step::wait) {
            if (!wait_started) {
                wait_started = true;
                wait_began = now_ms();
            }
            if (now_ms() - wait_began < s.ms) return;
            wait_started = false;
        } else if (s.kind == step::unplug) {
            unplugged.insert(s.id);
            log_line("unplug %u", s.id);
        } else {
            plan.caps[s.id] = s.d;
            unplugged.erase(s.id);
            log_line("plug %u 0x%x %u %s", s.id, s.d.caps, s.d.buttons, s.d.name.c_str());
        }
        ++next_step;
    }
}

// Sets the readings of the clock as their times come, and logs each then.
DWORD WINAPI play_changes(void*) {
    for (const change& c : plan.changes) {
        for (;;) {
            double left = first_poll + c.ms - now_ms();
            if (left <= 0) break;
            Sleep(left > 2 ? static_cast<DWORD>(left - 1) : 0);
        }
        locked hold;
        current = c.r;
        log_line("change %s%lu %s%lu", c.r.hat_result ? "fail:" : "",
                 static_cast<unsigned long>(c.r.hat_result ? c.r.hat_result : c.r.hat),
                 c.r.buttons_result ? "fail:" : "",
                 static_cast<unsigned long>(c.r.buttons_result ? c.r.buttons_result : c.r.buttons));
    }
    return 0;
}

void first_hat_query() {
    if (polled) return;
    polled = true;
    first_poll = now_ms();
    if (!plan.changes.empty()) {
        HANDLE thread = CreateThread(nullptr, 0, play_changes, nullptr, 0, nullptr);
        if (!thread) {
            log_line("script error: no thread for the readings by the clock");
            ExitProcess(script_error_exit);
        }
        CloseHandle(thread);
    }
}

// The reading of the hat query under way: the next poll, the clock's, or the
// last one again during a wait or a hold; at the end of the script the
// process ends.
void next_reading() {
    if (plan.timed_end) {
        if (now_ms() - first_poll >= plan.end_ms) end_process("end ");
        return;
    }
    if (next_step < plan.steps.size()) {
        if (plan.steps[next_step].kind == step::poll) current = plan.steps[next_step++].r;
        return;  // else a wait: the reading stays
    }
    if (!plan.hold || plan.steps.empty()) end_process("end ");
    if (!hold_logged) {
        hold_logged = true;
        hold_began = GetTickCount();
        log_line("hold");
    }
    if (GetTickCount() - hold_began > plan.hold_seconds * 1000) end_process("hold timed out, end ");
}

}  // namespace

extern "C" {

UINT WINAPI joyGetNumDevs(void) {
    locked hold;
    check_script();
    advance();
    log_line("joyGetNumDevs -> %u", plan.devices);
    return plan.devices;
}

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT size) {
    locked hold;
    check_script();
    advance();
    MMRESULT result = no_device;
    auto found = plan.caps.find(static_cast<UINT>(id));
    if (unplugged.count(static_cast<UINT>(id))) {
        result = JOYERR_UNPLUGGED;
    } else if (found != plan.caps.end()) {
        const device& d = found->second;
        result = d.result;
        if (result == JOYERR_NOERROR && size >= sizeof(JOYCAPSA)) {
            const identity& i = plan.ids[static_cast<UINT>(id)];
            std::memset(caps, 0, sizeof(JOYCAPSA));
            caps->wMid = i.mid;
            caps->wPid = i.pid;
            // A name of the whole field has no NUL; the bytes after the field
            // are printable, so a reader that runs past it shows them.
            std::memcpy(caps->szPname, d.name.data(), d.name.size() < MAXPNAMELEN ? d.name.size() : MAXPNAMELEN);
            caps->wXmin = 0x3f3f3f3f;
            caps->wXmax = 65535;
            caps->wYmax = 65535;
            caps->wNumButtons = d.buttons;
            caps->wMaxButtons = d.buttons;
            caps->wPeriodMin = 10;
            caps->wPeriodMax = 1000;
            caps->wCaps = d.caps;
            caps->wNumAxes = caps->wMaxAxes = 2;
            std::memcpy(caps->szRegKey, i.reg_key.c_str(), i.reg_key.size() + 1);
        }
    }
    log_line("joyGetDevCapsA id=%u size=%u -> %u", static_cast<unsigned>(id), size, result);
    return result;
}

MMRESULT WINAPI joyGetPosEx(UINT id, LPJOYINFOEX info) {
    locked hold;
    check_script();
    advance();
    first_hat_query();
    DWORD size = info->dwSize, flags = info->dwFlags;
    MMRESULT result = JOYERR_UNPLUGGED;
    // An unplugged device uses up no reading: the script goes on when the
    // program asks a device that is there.
    if (!unplugged.count(id)) {
        next_reading();
        result = current.hat_result;
        if (result == JOYERR_NOERROR) {
            // As the system's service does: only what was asked for is filled.
            if (flags & JOY_RETURNPOV) info->dwPOV = current.hat;
            if (flags & JOY_RETURNBUTTONS) info->dwButtons = current.buttons;
        }
    }
    log_line("joyGetPosEx id=%u size=%lu flags=0x%lx -> %u", id, static_cast<unsigned long>(size),
             static_cast<unsigned long>(flags), result);
    return result;
}

MMRESULT WINAPI joyGetPos(UINT id, LPJOYINFO info) {
    locked hold;
    check_script();
    // Part of the pass of the hat query before it: no step is taken here.
    MMRESULT result = unplugged.count(id) || !polled ? static_cast<MMRESULT>(JOYERR_UNPLUGGED)
                                                     : current.buttons_result;
    if (result == JOYERR_NOERROR) {
        info->wXpos = info->wYpos = 32767;
        info->wZpos = 0;
        info->wButtons = current.buttons;
    }
    log_line("joyGetPos id=%u -> %u", id, result);
    return result;
}

MMRESULT WINAPI joyConfigChanged(DWORD flags) {
    locked hold;
    check_script();
    advance();
    log_line("joyConfigChanged %lu -> 0", static_cast<unsigned long>(flags));
    return JOYERR_NOERROR;
}

// The resolution asked for is only logged: under Wine a Sleep lasts as long
// whatever it is.
MMRESULT WINAPI timeBeginPeriod(UINT period) {
    locked hold;
    check_script();
    advance();
    log_line("timeBeginPeriod %u -> 0", period);
    return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT period) {
    locked hold;
    check_script();
    advance();
    log_line("timeEndPeriod %u -> 0", period);
    return TIMERR_NOERROR;
}

}  // extern "C"
