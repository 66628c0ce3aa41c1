/*
 * Answers the program's platform calls from one scripted global state and writes down what was
 * asked, so that tests run without a joystick, keyboard or real clock. A test fills the state,
 * runs the program's code, then reads the records back. Time moves only when a sleep or a wait
 * adds to the scripted clock, and key events are stamped with it. Sleeps and waits share one
 * countdown, whose end throws stop_loop out of an otherwise endless loop.
 */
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
// The count rises even with recording off; only the stored entry, which allocates, is left out.
void log_joy_call(const char* function, UINT id, UINT size, DWORD flags) {
    ++state.joy_call_count;
    if (state.record) state.joy_calls.push_back({function, id, size, flags});
}
}  // namespace

}  // namespace standin

using namespace standin;

// The record keeps the key's address, not a copy, so the key must outlive it. `error` is written
// on success too, so only the return value tells whether the event was taken.
bool send_key_event(const key_name& key, bool down, key_form form, DWORD& error) {
    ++state.send_call_count;
    if (state.record) state.sent.push_back({&key, down, form, state.now_ms});
    error = state.last_error;
    return state.send_result != 0;
}

void sleep_ms(DWORD ms) {
    if (state.record) state.sleeps.push_back(ms);
    state.now_ms += ms;
    // The clock has already moved, so the hook sees the time at the end of the sleep.
    if (state.on_sleep) state.on_sleep(ms);
    // With 3 set, the third sleep throws. The countdown then rests at 0, which like a negative
    // value stops nothing more.
    if (state.sleeps_before_stop > 0 && --state.sleeps_before_stop == 0) throw stop_loop();
}

DWORD now_ms() { return state.now_ms; }

std::ostream& standin::operator<<(std::ostream& out, const wait_call& w) {
    out << "{";
    for (std::size_t i = 0; i < w.ids.size(); ++i) out << (i ? " " : "") << w.ids[i];
    return out << "}" << (w.lost_one ? " lost " : " ") << w.max_ms << " ms";
}

wake_cause wait_for_input(const waited_sticks& sticks, DWORD max_ms) {
    if (state.record)
        state.waits.push_back({std::vector<int>(sticks.ids, sticks.ids + sticks.count), sticks.lost_one, max_ms});
    // Runs before the queues are looked at, so the hook can script a report or an early wake for
    // this same wait.
    if (state.on_wait) state.on_wait();
    // The signed difference lets an overdue report count as well. With the clock at 1000000 and
    // max_ms 100, a report at 1000050 ends the wait after 50 ms; one at 999990 gives -10 and ends
    // it at once, without turning the clock back.
    if (!state.reports_at.empty() &&
        static_cast<LONG>(state.reports_at.front() - state.now_ms) <= static_cast<LONG>(max_ms)) {
        DWORD at = state.reports_at.front();
        state.reports_at.pop_front();
        if (static_cast<LONG>(at - state.now_ms) > 0) state.now_ms = at;
        if (state.on_report) state.on_report();
        if (state.sleeps_before_stop > 0 && --state.sleeps_before_stop == 0) throw stop_loop();
        return wake_cause::joystick_input;
    }
    // sleep_ms does the counting towards the stop here, so this path must not count again.
    if (state.early_wakes.empty()) {
        sleep_ms(max_ms);
        return wake_cause::timeout;
    }
    early_wake wake = state.early_wakes.front();
    state.early_wakes.pop_front();
    // Moves the clock directly: an early wake leaves no entry in `sleeps` and does not call
    // on_sleep.
    state.now_ms += wake.after_ms;
    if (state.sleeps_before_stop > 0 && --state.sleeps_before_stop == 0) throw stop_loop();
    return wake.cause;
}

// The fine timer is the platform's timer at its period of 1 ms.
void begin_fine_timer() { state.timer_periods.push_back(1); }

void end_fine_timer() { state.timer_periods.push_back(-1); }

MMRESULT WINAPI joyConfigChanged(DWORD dwFlags) {
    log_joy_call("joyConfigChanged", 0, 0, dwFlags);
    return JOYERR_NOERROR;
}

UINT WINAPI joyGetNumDevs() {
    log_joy_call("joyGetNumDevs", 0, 0, 0);
    return state.num_devs;
}

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, JOYCAPSA* pjc, UINT cbjc) {
    log_joy_call("joyGetDevCapsA", static_cast<UINT>(uJoyID), cbjc, 0);
    if (uJoyID >= state.devices.size()) return JOYERR_PARMS;
    const device& d = state.devices[uJoyID];
    if (d.caps_result != JOYERR_NOERROR) return d.caps_result;
    pjc->wMid = d.mid;
    pjc->wPid = d.pid;
    pjc->wCaps = d.caps;
    pjc->wNumButtons = d.buttons;
    // No NUL is added and bytes past the name stay as the caller gave them, so a shorter name ends
    // properly only in a record zeroed beforehand.
    std::memcpy(pjc->szPname, d.name.data(), std::min<std::size_t>(d.name.size(), sizeof pjc->szPname));
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, JOYINFOEX* pji) {
    log_joy_call("joyGetPosEx", uJoyID, pji->dwSize, pji->dwFlags);
    // The device's own failure comes before the shared result. An id past the list is not refused
    // here: it gets the shared answer, as every working id does.
    if (uJoyID < state.devices.size() && state.devices[uJoyID].read_result != JOYERR_NOERROR)
        return state.devices[uJoyID].read_result;
    if (state.pos_ex_result != JOYERR_NOERROR) return state.pos_ex_result;
    pji->dwPOV = state.pov;
    pji->dwButtons = state.button_word;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPos(UINT uJoyID, JOYINFO* pji) {
    log_joy_call("joyGetPos", uJoyID, sizeof *pji, 0);
    if (uJoyID < state.devices.size() && state.devices[uJoyID].read_result != JOYERR_NOERROR)
        return state.devices[uJoyID].read_result;
    if (state.pos_result != JOYERR_NOERROR) return state.pos_result;
    pji->wButtons = state.button_word;
    return JOYERR_NOERROR;
}

bool call_on_stop(stop_handler handler) {
    state.ctrl_handlers.push_back(handler);
    return true;
}

std::string joystick_other_name(UINT id, const JOYCAPSA&) {
    return id < state.devices.size() ? state.devices[id].other_name : "";
}

std::string joystick_path(UINT id) { return id < state.devices.size() ? state.devices[id].path : ""; }

bool open_keyboard() {
    ++state.keyboard_opens;
    return state.keyboard_result;
}

const char* const readme_place = "README.md";

std::vector<std::string> other_profile_places() { return state.profile_places; }

bool console_of_its_own() { return state.own_console; }

void wait_for_any_key() {
    ++state.key_waits;
    state.console_events.push_back("key wait");
}

console_window_look look_at_console_window() { return state.console_look; }
void restore_console_window() { state.console_events.push_back("restore"); }
void flash_console_window(bool until_seen) {
    state.console_events.push_back(until_seen ? "flash until seen" : "flash once");
}

run_claim claim_session(const std::string& key) {
    ++state.session_claims;
    state.claimed_keys.push_back(key);
    return state.session_claim;
}

std::string how_to_stop_hatkeys(unsigned long pid) { return "stop process " + std::to_string(pid); }

const char* const joystick_help = "  joystick ID|VVVV:PPPP|NAME[#N]\n";
const char* const poll_help = "  poll MS       milliseconds between two readings\n";
const char* const profile_places_help = "(without PROFILE: default.ini, else the other places)\n";

std::string start_focus_watch() {
    ++state.focus_watch_starts;
    return state.focus_watch_reason;
}

// Hands out the state's own record, so a later change to `focus` shows through a reference already
// held.
const focus_info& current_focus() {
    ++state.focus_asks;
    return state.focus;
}

bool focus_check_may_wait() { return state.focus_may_wait; }

void watch_folders(const std::vector<watched_folder>& folders) {
    if (!state.record) return;
    // The entry is added before the loop, so a call with no folders still leaves an empty list.
    state.watched_folders.emplace_back();
    for (const watched_folder& f : folders) state.watched_folders.back().push_back(f.path);
}

void wake_within(DWORD ms) {
    if (state.record) state.wake_withins.push_back(ms);
}

std::string folded_name(std::string name) { return ascii_lowered(std::move(name)); }
