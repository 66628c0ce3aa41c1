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
#include "platform/session_claim.h"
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

// One key event asked of the keyboard, in the program's words.
struct key_sent {
    const key_name* key;
    bool down;
    key_form form;
    DWORD at;  // the clock's now_ms when it was sent
};

// A wait that ends early, after `after_ms` (at most its max_ms) and with
// `cause`.
struct early_wake {
    DWORD after_ms;
    wake_cause cause;
};

// One call of wait_for_input.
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

// What sleep_ms throws once sleeps_before_stop runs out.
struct stop_loop {};

// The whole scripted platform and the record of what was asked of it, as
// one value: a machine with no joystick and a keyboard that takes every
// event, until a test says otherwise.
struct platform_state {
    // Counts of calls, kept also while `record` is false. With record false
    // the stand-in stores nothing, so that a benchmark sees only the
    // program's own allocations.
    bool record = true;
    unsigned long joy_call_count = 0;
    unsigned long send_call_count = 0;

    // The joystick: joyGetNumDevs answers num_devs; ids beyond `devices`
    // fail with JOYERR_PARMS. The polls answer with the fields below; a
    // failing query, like the platform's, leaves the record as it was given.
    UINT num_devs = 0;
    std::vector<device> devices;
    DWORD pov = JOY_POVCENTERED;
    UINT button_word = 0;
    MMRESULT pos_ex_result = JOYERR_NOERROR;
    MMRESULT pos_result = JOYERR_NOERROR;
    std::vector<joy_call> joy_calls;

    // The keyboard: every key event asked of it. It takes an event while
    // send_result is 1, and refuses it with last_error while it is 0.
    std::vector<key_sent> sent;
    UINT send_result = 1;
    DWORD last_error = 0;
    std::vector<DWORD> sleeps;

    // The clock: now_ms() answers now_ms, and every sleep_ms moves it on by
    // its wait.
    DWORD now_ms = 1000000;

    // begin_fine_timer and end_fine_timer calls, as +1 and -1 (the fine
    // timer's period of 1 ms taken and given back).
    std::vector<int> timer_periods;

    // open_keyboard answers this (true: ready), and counts its calls.
    bool keyboard_result = true;
    int keyboard_opens = 0;

    // wait_for_input: every call as the ids of its sticks, whether one is
    // lost, and its max_ms (waits). A wait ends early while early_wakes
    // holds one, taken from the front; otherwise it is a sleep_ms of max_ms
    // and ends with the timeout. Either way it counts towards
    // sleeps_before_stop.
    std::deque<early_wake> early_wakes;
    // Called at the start of every wait, when set: what the world does
    // between two passes (a player saving a profile).
    std::function<void()> on_wait;
    // Called at every sleep, when set, with its milliseconds: what the world
    // does meanwhile (an editor's save under way).
    std::function<void(DWORD)> on_sleep;
    std::vector<wait_call> waits;

    // The sticks followed now, in the order stick_open took them;
    // stick_rescan empties it.
    std::vector<int> followed;

    // sleep_ms throws stop_loop once it has been called this many times
    // (never while negative), so that a test can run the endless polling
    // loop for a number of passes.
    int sleeps_before_stop = -1;

    // The stop handlers given to call_on_stop, in order.
    std::vector<stop_handler> ctrl_handlers;

    // The everyday start: other_profile_places answers profile_places;
    // console_of_its_own answers own_console; wait_for_any_key counts its
    // calls in key_waits.
    std::vector<std::string> profile_places;
    bool own_console = false;
    int key_waits = 0;

    // The console window: look_at_console_window answers console_look;
    // console_events records, in order, "restore", "flash until seen",
    // "flash once" and each wait for a key ("key wait").
    console_window_look console_look;
    std::vector<std::string> console_events;

    // One hatkeys at a time: claim_session answers session_claim (taken,
    // unless a test says otherwise) and counts its calls in session_claims;
    // how_to_stop_hatkeys answers "stop process N".
    run_claim session_claim = {true, false, 0, ""};
    int session_claims = 0;
    std::vector<std::string> claimed_keys;  // the key of each claim, in order

    // The keyboard focus: current_focus answers `focus`; start_focus_watch
    // counts its calls in focus_watch_starts and answers focus_watch_reason.
    // A focus change is scripted as an early wake with focus_changed after
    // `focus` was set.
    focus_info focus;
    std::string focus_watch_reason;
    int focus_watch_starts = 0;
    // current_focus counts its calls in focus_asks; focus_check_may_wait
    // answers focus_may_wait (false: as on Linux, asking is free).
    int focus_asks = 0;
    bool focus_may_wait = false;

    // Every folder list that watch_folders was given. A save is scripted as
    // an early wake with files_changed after the file was written.
    std::vector<std::vector<std::string>> watched_folders;

    // Every wake_within call, by its ms.
    std::vector<DWORD> wake_withins;

    // A stick's reports at times of the clock: a wait that would last past
    // the first of reports_at ends then, with joystick_input, after
    // on_report (when set) has changed what the sticks read. Before
    // early_wakes.
    std::deque<DWORD> reports_at;
    std::function<void()> on_report;
};

// The stand-in's state: every test begins with a fresh one.
extern platform_state state;

// Back to a fresh state (state = {}).
void reset();

}  // namespace standin
