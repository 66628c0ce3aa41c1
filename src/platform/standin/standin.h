// Controls of the stand-in platform for native tests: a scripted joystick
// service and a recorder of every key event.
#pragma once
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/key_names.h"
#include "platform.h"
#include "platform/platform_extras.h"
#include "run/single_run.h"
#include "platform/stick.h"
#include "platform/stop_handler.h"

namespace standin {

// One joystick id as joyGetDevCapsA answers for it.
struct device {
    MMRESULT caps_result = JOYERR_NOERROR;  // non-zero: the query fails
    UINT caps = 0;                          // wCaps
    UINT buttons = 0;                       // wNumButtons
    std::string name;                       // copied into szPname, at most 32 bytes, no NUL added
    WORD mid = 1;                           // wMid
    WORD pid = 1;                           // wPid
    std::string other_name;                 // joystick_other_name
    std::string path;                       // joystick_path: the path a joystick choice matches
    MMRESULT read_result = JOYERR_NOERROR;  // non-zero: joyGetPosEx and joyGetPos of this id
                                            // fail with it, as for a device the service still
                                            // lists after it went
    // Above 0: the device has reports of its own, as a stick whose HID
    // device Windows found, with this many hats; it is read from `report`
    // (every hat and button) and not through the service, whose pov and
    // button word it ignores. read_result still tells that it went.
    int report_hats = 0;
    stick_reading report;  // its last report, with report_hats above 0
    // Whether its every change ends the wait, as a stick read from its
    // reports does on Windows (stick_rings).
    bool rings = false;
};

// One call into the joystick service.
struct joy_call {
    std::string function;  // "joyGetNumDevs", "joyGetDevCapsA", "joyGetPosEx", "joyGetPos",
                           // "joyConfigChanged"
    UINT id = 0;
    UINT size = 0;   // the record size passed (joyGetDevCapsA) or set in dwSize (joyGetPosEx)
    DWORD flags = 0; // dwFlags of joyGetPosEx
};

// The joystick: joyGetNumDevs answers num_devs; ids beyond `devices` fail
// with JOYERR_PARMS. The polls answer with the fields below; a failing
// query, like the platform's, leaves the record as it was given.
extern UINT num_devs;
extern std::vector<device> devices;
extern DWORD pov;
extern UINT button_word;
extern MMRESULT pos_ex_result;
extern MMRESULT pos_result;
extern std::vector<joy_call> joy_calls;

// The keyboard: every key event asked of it, in the program's words. It
// takes an event while send_result is 1, and refuses it with last_error
// while it is 0.
struct key_sent {
    const key_name* key;
    bool down;
    key_form form;
};
extern std::vector<key_sent> sent;
extern UINT send_result;
extern DWORD last_error;
extern std::vector<DWORD> sleeps;

// The clock: now_ms() answers now_ms, and every sleep_ms moves it on by
// its wait.
extern DWORD now_ms;

// begin_fine_timer and end_fine_timer calls, as +1 and -1 (the fine timer's
// period of 1 ms taken and given back).
extern std::vector<int> timer_periods;

// open_keyboard answers this (1: ready), and counts its calls.
extern int keyboard_result;
extern int keyboard_opens;

// wait_for_input: every call as the ids of its sticks, whether one is lost,
// and its max_ms. A wait ends early, after
// `after_ms` (at most its max_ms) and with `cause`, while early_wakes holds
// one, taken from the front; otherwise it is a sleep_ms of max_ms and ends
// with the timeout. Either way it counts towards sleeps_before_stop.
struct early_wake {
    DWORD after_ms;
    wake_cause cause;
};
extern std::deque<early_wake> early_wakes;
// Called at the start of every wait, when set: what the world does
// between two passes (a player saving a profile).
extern std::function<void()> on_wait;
// Called at every sleep, when set, with its milliseconds: what the world
// does meanwhile (an editor's save under way).
extern std::function<void(DWORD)> on_sleep;
struct wait_call {
    std::vector<int> ids;
    bool lost_one = false;
    DWORD max_ms = 0;
};
inline bool operator==(const wait_call& a, const wait_call& b) {
    return a.ids == b.ids && a.lost_one == b.lost_one && a.max_ms == b.max_ms;
}
// As a failing test shows it: "{1 3} lost 100 ms".
std::ostream& operator<<(std::ostream& out, const wait_call& w);
extern std::vector<wait_call> waits;

// The sticks followed now, in the order stick_open took them; stick_rescan
// empties it.
extern std::vector<int> followed;

// sleep_ms throws stop_loop once it has been called this many times (never
// while negative), so that a test can run the endless polling loop for a
// number of passes.
struct stop_loop {};
extern int sleeps_before_stop;

// The stop handlers given to call_on_stop, in order.
extern std::vector<stop_handler> ctrl_handlers;

// Counts of calls, kept also while `record` is false. With record false the
// stand-in stores nothing, so that a benchmark sees only the program's own
// allocations.
extern bool record;
extern unsigned long joy_call_count;
extern unsigned long send_call_count;

// The everyday start: other_profile_places answers profile_places;
// console_of_its_own answers own_console; wait_for_any_key counts its calls
// in key_waits.
extern std::vector<std::string> profile_places;
extern bool own_console;
extern int key_waits;

// The console window: look_at_console_window answers console_look;
// console_events records, in order, "restore", "flash until seen", "flash
// once" and each wait for a key ("key wait").
extern console_window_look console_look;
extern std::vector<std::string> console_events;

// One hatkeys at a time: claim_session answers session_claim (taken, unless
// a test says otherwise) and counts its calls in session_claims;
// how_to_stop_hatkeys answers "stop process N".
extern run_claim session_claim;
extern int session_claims;
extern std::vector<std::string> claimed_keys;  // the key of each claim, in order

// The keyboard focus: current_focus answers `focus`; start_focus_watch
// counts its calls in focus_watch_starts and answers focus_watch_reason.
// A focus change is scripted as an early wake with focus_changed after
// `focus` was set.
extern focus_info focus;
extern std::string focus_watch_reason;
extern int focus_watch_starts;
// current_focus counts its calls in focus_asks; focus_check_may_wait answers
// focus_may_wait (false: as on Linux, asking is free).
extern int focus_asks;
extern bool focus_may_wait;

// Every folder list that watch_folders was given. A save is scripted as an
// early wake with files_changed after the file was written.
extern std::vector<std::vector<std::string>> watched_folders;

// Every wake_within call, by its ms.
extern std::vector<DWORD> wake_withins;

// Back to a machine with no joystick and a keyboard that takes every event.
void reset();

}  // namespace standin
