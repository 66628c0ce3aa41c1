// Reads one stick both ways at once, for the Wine-stack cases: the program's
// own reading of its HID reports (the doorbell's wait takes them in) and the
// joystick service's. After each report that moves a hat or a button it
// prints both, once the service shows the same state or 200 ms have passed:
//
//   report H1 H2 H3 H4 buttons LIST service POV buttons LIST after MS at T
//
// hats in hundredths of a degree (65535 centred), LIST the buttons held
// from 1 ("-" for none); MS how long after the report the service showed
// it; and when the report was taken in, in ms on the performance counter
// (under Wine the scripted SDL's clock). The first line is "ready HATS BUTTONS STATE": the hats of the reports,
// the service's button count, and whether the device's state was known
// before any report.
//
//   readings_probe.exe VVVV:PPPP
#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>

#include "hid_names.h"
#include "hid_reports.h"
#include "platform/platform_extras.h"

namespace {

std::string button_list(const hid_report::reading& r) {
    std::string out;
    for (int i = 0; i < hid_report::most_buttons; ++i)
        if (r.buttons[i]) out += (out.empty() ? "" : ",") + std::to_string(i + 1);
    return out.empty() ? "-" : out;
}

double now_ms() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// The service's hat and buttons as a reading (hat 1 and buttons 1 to 32).
bool service_reading(UINT id, hid_report::reading& out) {
    JOYINFOEX info;
    std::memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNPOV | JOY_RETURNPOVCTS | JOY_RETURNBUTTONS;
    if (joyGetPosEx(id, &info) != JOYERR_NOERROR) return false;
    out = hid_report::reading();
    out.hat[0] = info.dwPOV;
    for (int i = 0; i < 32; ++i) out.buttons[i] = (info.dwButtons >> i) & 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned vendor = 0, product = 0;
    if (argc != 2 || std::sscanf(argv[1], "%4x:%4x", &vendor, &product) != 2) {
        std::fprintf(stderr, "usage: readings_probe VVVV:PPPP\n");
        return 2;
    }
    timeBeginPeriod(1);
    UINT id = 0;
    JOYCAPSA caps;
    for (;; ++id) {
        if (id == joyGetNumDevs()) {
            std::fprintf(stderr, "no joystick %04X:%04X\n", vendor, product);
            return 1;
        }
        std::memset(&caps, 0, sizeof caps);
        if (joyGetDevCapsA(id, &caps, sizeof caps) == JOYERR_NOERROR && caps.wMid == vendor && caps.wPid == product)
            break;
    }
    waited_sticks stick;
    stick.count = 1;
    stick.ids[0] = static_cast<int>(id);
    wait_for_input(stick, 0);  // the doorbell, before the first report
    const std::string path = comparable_path(hid_device_path(id, caps.wMid, caps.wPid));
    follow_device(path);
    hid_report::reading report, service;
    const std::bitset<hid_report::most_buttons> first_32(0xffffffffUL);
    followed_state state = device_reading(path, report);
    service_reading(id, service);  // the service opens the device at its first reading
    std::printf("ready %d %u %s\n", device_hats(path), caps.wNumButtons,
                state == followed_state::known ? "known" : state == followed_state::waiting ? "waiting" : "none");
    std::fflush(stdout);
    for (;;) {
        if (wait_for_input(stick, 1000) != wake_cause::joystick_input) continue;
        double at = now_ms();
        if (device_reading(path, report) != followed_state::known) continue;
        bool same = false;
        while (now_ms() - at < 200) {
            same = service_reading(id, service) && service.hat[0] == report.hat[0] &&
                   ((service.buttons ^ report.buttons) & first_32).none();
            if (same) break;
            Sleep(1);
        }
        std::printf("report %u %u %u %u buttons %s service %u buttons %s after %.1f at %.3f\n", report.hat[0],
                    report.hat[1], report.hat[2], report.hat[3], button_list(report).c_str(), service.hat[0],
                    button_list(service).c_str(), now_ms() - at, at);
        std::fflush(stdout);
    }
}
