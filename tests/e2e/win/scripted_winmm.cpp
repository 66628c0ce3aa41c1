// A joystick service that plays a script, for the end-to-end tests: built as
// winmm.dll, it stands beside a copy of hatkeys.exe and replaces the system's
// joystick service (WINEDLLOVERRIDES=winmm=n). The script names the devices
// and the readings of each poll; every call is written to a log, and when the
// readings run out the process ends with the script's own exit code, so that
// every run of the program ends by itself and at a known point.
//
// HATKEYS_E2E_JOYSTICK  path of the script (see tests/e2e/README.md)
// HATKEYS_E2E_CALLS     path of the call log, one line a call:
//                       "<ms> <function> <arguments> -> <result>", the time on
//                       the system's performance counter, as the key recorder
//                       stamps its events
#include <windows.h>
#include <mmsystem.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const MMRESULT no_device = JOYERR_PARMS;
const UINT script_error_exit = 102;

struct device {
    UINT id;
    MMRESULT result;  // what the capabilities query answers
    UINT caps;
    UINT buttons;
    std::string name;
};

// One poll: the hat query, then the button query. A result other than 0
// means that query fails and leaves its record as it found it.
struct reading {
    MMRESULT hat_result;
    DWORD hat;
    MMRESULT buttons_result;
    DWORD buttons;
};

struct script {
    bool loaded = false;
    std::string error;
    UINT devices = 0;
    std::vector<device> caps;
    std::vector<reading> polls;
    bool hold = false;         // repeat the last reading instead of ending
    DWORD hold_seconds = 0;    // safety: end anyway this long after the hold began
    UINT exit_code = 100;
};

script plan;
size_t next_poll = 0;
const reading* current = nullptr;  // the reading of the pass under way
DWORD hold_began = 0;
bool hold_logged = false;
FILE* log_file = nullptr;
LARGE_INTEGER frequency;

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
        device d{};
        char second[32] = {0};
        int n1 = 0;
        if (std::sscanf(rest, "%u %31s%n", &d.id, second, &n1) != 2) { error = "caps needs an id"; return false; }
        if (std::strcmp(second, "fail") == 0) {
            unsigned code;
            if (std::sscanf(rest + n1, "%u", &code) != 1) { error = "caps fail needs a code"; return false; }
            d.result = code;
        } else {
            int n2 = 0;
            d.caps = static_cast<UINT>(std::strtoul(second, nullptr, 0));
            if (std::sscanf(rest + n1, "%u%n", &d.buttons, &n2) != 1) { error = "caps needs wCaps and a button count"; return false; }
            const char* name = rest + n1 + n2;
            if (*name == ' ') ++name;  // one blank separates the name
            d.name = name;
        }
        plan.caps.push_back(d);
    } else if (w == "poll") {
        char hat[32] = {0}, buttons[32] = {0}, times[32] = {0};
        int n = std::sscanf(rest, "%31s %31s %31s", hat, buttons, times);
        reading r{};
        if (n < 2 || !parse_value(hat, r.hat_result, r.hat) || !parse_value(buttons, r.buttons_result, r.buttons)) {
            error = "poll needs a hat reading and a button word";
            return false;
        }
        unsigned count = 1;
        if (n == 3 && (times[0] != 'x' || std::sscanf(times + 1, "%u", &count) != 1)) {
            error = "poll repeat must be xN";
            return false;
        }
        for (unsigned i = 0; i < count; ++i) plan.polls.push_back(r);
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
}

// A bad script ends the run at once, with its reason in the log.
void check_script() {
    load();
    if (plan.error.empty()) return;
    log_line("script error: %s", plan.error.c_str());
    ExitProcess(script_error_exit);
}

}  // namespace

extern "C" {

UINT WINAPI joyGetNumDevs(void) {
    check_script();
    log_line("joyGetNumDevs -> %u", plan.devices);
    return plan.devices;
}

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT size) {
    check_script();
    MMRESULT result = no_device;
    for (const device& d : plan.caps) {
        if (d.id != id) continue;
        result = d.result;
        if (result != JOYERR_NOERROR || size < sizeof(JOYCAPSA)) break;
        std::memset(caps, 0, sizeof(JOYCAPSA));
        caps->wMid = 1;
        caps->wPid = 1;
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
        break;
    }
    log_line("joyGetDevCapsA id=%u size=%u -> %u", static_cast<unsigned>(id), size, result);
    return result;
}

MMRESULT WINAPI joyGetPosEx(UINT id, LPJOYINFOEX info) {
    check_script();
    if (next_poll < plan.polls.size()) {
        current = &plan.polls[next_poll++];
    } else if (!plan.hold || plan.polls.empty()) {
        log_line("end %u", plan.exit_code);
        if (log_file) std::fclose(log_file);
        ExitProcess(plan.exit_code);
    } else {
        if (!hold_logged) {
            hold_logged = true;
            hold_began = GetTickCount();
            log_line("hold");
        }
        if (GetTickCount() - hold_began > plan.hold_seconds * 1000) {
            log_line("hold timed out, end %u", plan.exit_code);
            if (log_file) std::fclose(log_file);
            ExitProcess(plan.exit_code);
        }
    }
    DWORD size = info->dwSize, flags = info->dwFlags;
    MMRESULT result = current->hat_result;
    if (result == JOYERR_NOERROR) {
        // As the system's service does: only what was asked for is filled.
        if (flags & JOY_RETURNPOV) info->dwPOV = current->hat;
        if (flags & JOY_RETURNBUTTONS) info->dwButtons = current->buttons;
    }
    log_line("joyGetPosEx id=%u size=%lu flags=0x%lx -> %u", id, static_cast<unsigned long>(size),
             static_cast<unsigned long>(flags), result);
    return result;
}

MMRESULT WINAPI joyGetPos(UINT id, LPJOYINFO info) {
    check_script();
    MMRESULT result = current ? current->buttons_result : static_cast<MMRESULT>(JOYERR_UNPLUGGED);
    if (result == JOYERR_NOERROR) {
        info->wXpos = info->wYpos = 32767;
        info->wZpos = 0;
        info->wButtons = current->buttons;
    }
    log_line("joyGetPos id=%u -> %u", id, result);
    return result;
}

}  // extern "C"
