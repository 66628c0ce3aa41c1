#include "standin.h"

#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/platform_extras.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace standin {

platform_state state;

void reset() { state = {}; }

namespace {
void log_joy_call(const char* function, UINT id, UINT size, DWORD flags) {
    ++joy_call_count;
    if (record) joy_calls.push_back({function, id, size, flags});
}
}  // namespace

}  // namespace standin

using namespace standin;

bool send_key_event(const key_name& key, bool down, key_form form, DWORD& error) {
    ++send_call_count;
    if (record) sent.push_back({&key, down, form, standin::now_ms});
    error = last_error;
    return send_result != 0;
}

void sleep_ms(DWORD ms) {
    if (record) sleeps.push_back(ms);
    standin::now_ms += ms;
    if (on_sleep) on_sleep(ms);
    if (sleeps_before_stop > 0 && --sleeps_before_stop == 0) throw stop_loop();
}

DWORD now_ms() { return standin::now_ms; }

std::ostream& standin::operator<<(std::ostream& out, const wait_call& w) {
    out << "{";
    for (std::size_t i = 0; i < w.ids.size(); ++i) out << (i ? " " : "") << w.ids[i];
    return out << "}" << (w.lost_one ? " lost " : " ") << w.max_ms << " ms";
}

wake_cause wait_for_input(const waited_sticks& sticks, DWORD max_ms) {
    if (record) waits.push_back({std::vector<int>(sticks.ids, sticks.ids + sticks.count), sticks.lost_one, max_ms});
    if (on_wait) on_wait();
    if (!reports_at.empty() && static_cast<LONG>(reports_at.front() - standin::now_ms) <= static_cast<LONG>(max_ms)) {
        DWORD at = reports_at.front();
        reports_at.pop_front();
        if (static_cast<LONG>(at - standin::now_ms) > 0) standin::now_ms = at;
        if (on_report) on_report();
        if (sleeps_before_stop > 0 && --sleeps_before_stop == 0) throw stop_loop();
        return wake_cause::joystick_input;
    }
    if (early_wakes.empty()) {
        sleep_ms(max_ms);
        return wake_cause::timeout;
    }
    early_wake wake = early_wakes.front();
    early_wakes.pop_front();
    standin::now_ms += wake.after_ms;
    if (sleeps_before_stop > 0 && --sleeps_before_stop == 0) throw stop_loop();
    return wake.cause;
}

// The fine timer is the platform's timer at its period of 1 ms.
void begin_fine_timer() { timer_periods.push_back(1); }

void end_fine_timer() { timer_periods.push_back(-1); }

MMRESULT WINAPI joyConfigChanged(DWORD dwFlags) {
    log_joy_call("joyConfigChanged", 0, 0, dwFlags);
    return JOYERR_NOERROR;
}

UINT WINAPI joyGetNumDevs() {
    log_joy_call("joyGetNumDevs", 0, 0, 0);
    return num_devs;
}

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, JOYCAPSA* pjc, UINT cbjc) {
    log_joy_call("joyGetDevCapsA", static_cast<UINT>(uJoyID), cbjc, 0);
    if (uJoyID >= devices.size()) return JOYERR_PARMS;
    const device& d = devices[uJoyID];
    if (d.caps_result != JOYERR_NOERROR) return d.caps_result;
    pjc->wMid = d.mid;
    pjc->wPid = d.pid;
    pjc->wCaps = d.caps;
    pjc->wNumButtons = d.buttons;
    std::memcpy(pjc->szPname, d.name.data(), std::min<std::size_t>(d.name.size(), sizeof pjc->szPname));
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, JOYINFOEX* pji) {
    log_joy_call("joyGetPosEx", uJoyID, pji->dwSize, pji->dwFlags);
    if (uJoyID < devices.size() && devices[uJoyID].read_result != JOYERR_NOERROR)
        return devices[uJoyID].read_result;
    if (pos_ex_result != JOYERR_NOERROR) return pos_ex_result;
    pji->dwPOV = pov;
    pji->dwButtons = button_word;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPos(UINT uJoyID, JOYINFO* pji) {
    log_joy_call("joyGetPos", uJoyID, sizeof *pji, 0);
    if (uJoyID < devices.size() && devices[uJoyID].read_result != JOYERR_NOERROR)
        return devices[uJoyID].read_result;
    if (pos_result != JOYERR_NOERROR) return pos_result;
    pji->wButtons = button_word;
    return JOYERR_NOERROR;
}

bool call_on_stop(stop_handler handler) {
    ctrl_handlers.push_back(handler);
    return true;
}

std::string joystick_other_name(UINT id, const JOYCAPSA&) {
    return id < devices.size() ? devices[id].other_name : "";
}

std::string joystick_path(UINT id) { return id < devices.size() ? devices[id].path : ""; }

bool open_keyboard() {
    ++keyboard_opens;
    return keyboard_result;
}

const char* const readme_place = "README.md";

std::vector<std::string> other_profile_places() { return profile_places; }

bool console_of_its_own() { return own_console; }

void wait_for_any_key() {
    ++key_waits;
    console_events.push_back("key wait");
}

console_window_look look_at_console_window() { return console_look; }
void restore_console_window() { console_events.push_back("restore"); }
void flash_console_window(bool until_seen) { console_events.push_back(until_seen ? "flash until seen" : "flash once"); }

run_claim claim_session(const std::string& key) {
    ++session_claims;
    claimed_keys.push_back(key);
    return session_claim;
}

std::string how_to_stop_hatkeys(unsigned long pid) { return "stop process " + std::to_string(pid); }

const char* const joystick_help = "  joystick ID|VVVV:PPPP|NAME[#N]\n";
const char* const poll_help = "  poll MS       milliseconds between two readings\n";
const char* const profile_places_help = "(without PROFILE: default.ini, else the other places)\n";

std::string start_focus_watch() {
    ++focus_watch_starts;
    return focus_watch_reason;
}

const focus_info& current_focus() {
    ++focus_asks;
    return focus;
}

bool focus_check_may_wait() { return focus_may_wait; }

void watch_folders(const std::vector<watched_folder>& folders) {
    if (!record) return;
    watched_folders.emplace_back();
    for (const watched_folder& f : folders) watched_folders.back().push_back(f.path);
}

void wake_within(DWORD ms) {
    if (record) wake_withins.push_back(ms);
}

std::string folded_name(std::string name) { return ascii_lowered(std::move(name)); }
