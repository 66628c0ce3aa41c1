#include "joystick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#include "choice.h"
#include "model.h"
#include "platform_extras.h"

static_assert(sizeof(JOYCAPSA) == 404, "JOYCAPSA has the platform's layout");
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX has the platform's layout");
static_assert(sizeof(JOYINFO) == 16, "JOYINFO has the platform's layout");

DWORD prev_hat = 65535;
int prev_but = 0;
int joystick_lost = 0;
int joystick_failing = 0;
DWORD failing_since = 0;
DWORD last_search = 0;
bool wait_at_start = false;
DWORD last_arrival = 0;
bool arrival_seen = false;
DWORD last_hat = JOY_POVCENTERED;
UINT last_buttons = 0;
bool reading_changed = false;
bool woken_by_input = false;
int rechecks_left = 0;
bool recheck_timer_held = false;

MMRESULT query_hat(int id, DWORD& pov) {
    // Ask for the hat in hundredths of a degree: without JOY_RETURNPOV the
    // platform may leave dwPOV at 0, which reads as forward, and
    // JOY_RETURNPOV alone gives only the four main directions.
    JOYINFOEX joyinfo;
    std::memset(&joyinfo, 0, sizeof joyinfo);
    joyinfo.dwSize = sizeof joyinfo;
    joyinfo.dwFlags = JOY_RETURNPOV | JOY_RETURNPOVCTS;
    MMRESULT result = joyGetPosEx(static_cast<UINT>(id), &joyinfo);
    pov = joyinfo.dwPOV;
    return result;
}

namespace {

std::string joy_name;  // of the chosen joystick, for the messages

// The highest up button of the run's profiles: a stick with fewer buttons
// cannot serve them all.
int highest_up_button() {
    int highest = run.applying->button_no;
    for (const loaded_profile& p : run.profiles) highest = std::max(highest, p.settings.button_no);
    return highest;
}

// The capabilities of id into jp, zero-filled first; false when the id does
// not answer.
bool query_caps(int id, JOYCAPSA& jp) {
    std::memset(&jp, 0, sizeof jp);
    return joyGetDevCapsA(static_cast<UINT_PTR>(id), &jp, sizeof jp) == JOYERR_NOERROR;
}

// The joystick the profile's rule names: its id, or -1. `loud` prints the
// capability line of every device looked at, as start-up does.
int find_joystick(bool loud, JOYCAPSA& jp) {
    joystick_choice_rule rule;
    parse_joystick_choice(run.joystick_choice, rule);  // the profile reader accepted it
    int jnum = static_cast<int>(joyGetNumDevs());
    int matches = 0;
    for (int i = 0; i < jnum; ++i) {
        if (!query_caps(i, jp)) continue;
        if (loud) std::cerr << static_cast<unsigned>(jp.wCaps) << " " << JOYCAPS_HASPOV << std::endl;
        if ((jp.wCaps & JOYCAPS_HASPOV) && choice_matches(rule, static_cast<UINT>(i), jp) &&
            ++matches == rule.nth)
            return i;
    }
    return -1;
}

// 1 when id answers a reading. The joystick service keeps the capabilities
// of a device that is no longer plugged in: only a reading shows that it
// is there.
bool answers_reading(int id) {
    DWORD pov;
    return query_hat(id, pov) == JOYERR_NOERROR;
}

// The joystick the rule names, quietly, among the devices that answer a
// reading: its id, or -1. A device the rule would take but that lacks the up
// button is not taken, and neither is any after it. A search that takes
// nothing asks every id: Wine's joystick service reads its list of devices
// again only when asked for an id that has none.
int search_joystick(JOYCAPSA& jp) {
    joystick_choice_rule rule;
    parse_joystick_choice(run.joystick_choice, rule);
    int jnum = static_cast<int>(joyGetNumDevs());
    int matches = 0;
    bool turned_down = false;
    for (int i = 0; i < jnum; ++i) {
        if (!query_caps(i, jp) || turned_down) continue;
        if (!(jp.wCaps & JOYCAPS_HASPOV) || !choice_matches(rule, static_cast<UINT>(i), jp)) continue;
        // The buttons first: a device that cannot be taken is not read.
        if (matches + 1 == rule.nth && static_cast<int>(jp.wNumButtons) < highest_up_button()) {
            turned_down = true;
            continue;
        }
        if (answers_reading(i) && ++matches == rule.nth) return i;
    }
    return -1;
}

void take_joystick(int id, const JOYCAPSA& jp) {
    run.joyid = id;
    joy_name = product_name(jp);
    std::cout << "Found joystick " << id << " " << joy_name << " with " << static_cast<int>(jp.wNumButtons)
              << " buttons and POV" << std::endl;
}

// Once a second while the joystick is lost: looks through the joysticks
// again, quietly. 1 when it is back and run.joyid names it.
int search_again() {
    DWORD now = GetTickCount();
    // Soon after a device arrived, more often: the service may show it only
    // some time later (Wine's reads its list at most every 2 s).
    bool arrived_lately = arrival_seen && now - last_arrival < search_soon_for_ms;
    if (now - last_search < (arrived_lately ? search_soon_every_ms : search_every_ms)) return 0;
    last_search = now;
    // The joystick service reads its list of devices only at start, unless
    // told that the configuration changed: without this a stick plugged
    // back in is never seen.
    joyConfigChanged(0);
    JOYCAPSA jp;
    int id = search_joystick(jp);
    if (id < 0) return 0;
    take_joystick(id, jp);
    joystick_lost = 0;
    joystick_failing = 0;
    return 1;
}

// --wait with no joystick yet: the state of a lost one, looked for by the
// same rule from now on.
int wait_for_first_joystick() {
    if (run.joystick_choice.empty()) {
        std::cerr << "No joystick with POV yet: waiting for one" << std::endl;
    } else {
        std::cerr << "No joystick " << run.joystick_choice << " with POV yet: waiting for it" << std::endl;
    }
    joystick_lost = 1;
    joystick_failing = 0;
    last_search = GetTickCount();
    return 1;
}

// Counts a failed hat query; a second of them loses the joystick.
void hat_query_failed() {
    DWORD now = GetTickCount();
    if (!joystick_failing) {
        joystick_failing = 1;
        failing_since = now;
        return;
    }
    if (now - failing_since < lost_after_ms) return;
    joystick_lost = 1;
    last_search = now;
    std::cerr << "Lost joystick " << run.joyid << " " << joy_name << ", looking for it again" << std::endl;
}

void query(DWORD& hat, int& but, UINT& buttons) {
    DWORD pov;
    MMRESULT pos_ex = query_hat(run.joyid, pov);
    JOYINFO j2;
    std::memset(&j2, 0, sizeof j2);
    MMRESULT pos = joyGetPos(static_cast<UINT>(run.joyid), &j2);

    // A failed query is no reading: an unplugged stick reads as centred with
    // the button released, never as a hat pushed forward.
    hat = pos_ex == JOYERR_NOERROR ? pov : JOY_POVCENTERED;
    if (pos_ex == JOYERR_NOERROR) {
        joystick_failing = 0;
    } else {
        hat_query_failed();
    }
    buttons = pos == JOYERR_NOERROR ? j2.wButtons : 0;
    if (run.applying->button_no > 0 && pos == JOYERR_NOERROR) {
        // Button numbers past 32 have no bit in the word: they read released.
        but = run.applying->button_no <= 32 && ((j2.wButtons >> (run.applying->button_no - 1)) & 1) ? 1 : 0;
    }
}

}  // namespace

int prepare_joystick() {
    run.joyid = -1;
    JOYCAPSA jp;
    int id = find_joystick(true, jp);
    if (id < 0) {
        if (wait_at_start) return wait_for_first_joystick();
        if (run.joystick_choice.empty()) {
            std::cerr << "Can't find joysticks with POV!\n" << std::endl;
        } else {
            std::cerr << "Can't find joystick " << run.joystick_choice << " with POV!" << std::endl;
        }
        return 0;
    }
    take_joystick(id, jp);
    int buttons = static_cast<int>(jp.wNumButtons);
    if (run.profiles.size() <= 1) {
        if (buttons >= run.applying->button_no) return 1;
        // No line end: the message has never had one.
        std::cerr << "Invalud number of up button " << run.applying->button_no;
        return 0;
    }
    for (const loaded_profile& p : run.profiles) {
        if (buttons >= p.settings.button_no) continue;
        std::cerr << p.path << ": Invalud number of up button " << p.settings.button_no << std::endl;
        return 0;
    }
    return 1;
}

void getstatus(DWORD& hat, int& but) {
    hat = JOY_POVCENTERED;
    but = 0;
    UINT buttons = 0;
    if (!joystick_lost || search_again()) query(hat, but, buttons);
    reading_changed = hat != last_hat || buttons != last_buttons;
    last_hat = hat;
    last_buttons = buttons;
    if (!run.applying->print_log) return;
    if (hat == prev_hat && but == prev_but) return;
    if (hat == JOY_POVCENTERED) {
        std::cerr << "Dir  off ";
    } else {
        std::cerr << "Dir " << std::setw(4) << hat / 100 << " ";
    }
    std::cerr << (but ? "up" : "  ") << std::endl;
    prev_hat = hat;
    prev_but = but;
}

void wait_for_joystick() {
    // The joystick service may take in a report some milliseconds after the
    // platform told us of it: until the reading shows a change, read again
    // every recheck_after_ms, a few times.
    if (reading_changed || joystick_lost) {
        rechecks_left = 0;
    } else if (woken_by_input) {
        rechecks_left = recheck_tries;
    }
    DWORD max_ms = static_cast<DWORD>(run.poll_interval);
    bool short_wait = rechecks_left > 0 && recheck_after_ms < max_ms;
    if (short_wait) {
        --rechecks_left;
        max_ms = recheck_after_ms;
    }
    // Windows' default timer makes a short wait last about 15.6 ms: the
    // short waits hold a fine timer while they last. Below the default
    // interval the loop holds one for the whole run already.
    if (run.poll_interval >= default_poll_interval && short_wait != recheck_timer_held) {
        if (short_wait) {
            timeBeginPeriod(1);
        } else {
            timeEndPeriod(1);
        }
        recheck_timer_held = short_wait;
    }
    wake_cause cause = wait_for_input(joystick_lost ? -1 : run.joyid, max_ms);
    woken_by_input = cause == wake_cause::joystick_input;
    if (cause == wake_cause::devices_changed && joystick_lost) {
        last_arrival = GetTickCount();
        arrival_seen = true;
        last_search = last_arrival - search_every_ms;
    }
}

int list_joysticks() {
    int jnum = static_cast<int>(joyGetNumDevs());
    int listed = 0;
    for (int i = 0; i < jnum; ++i) {
        JOYCAPSA jp;
        if (!query_caps(i, jp)) continue;
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X", static_cast<unsigned>(jp.wMid), static_cast<unsigned>(jp.wPid));
        std::string name = product_name(jp);
        std::string other = joystick_other_name(static_cast<UINT>(i), jp);
        std::string path = joystick_path(static_cast<UINT>(i));
        std::cout << i << " " << ids << " " << jp.wNumButtons << " buttons "
                  << (jp.wCaps & JOYCAPS_HASPOV ? "POV" : "no POV") << " " << name;
        if (!other.empty() && other != name) std::cout << " (" << other << ")";
        if (!path.empty()) std::cout << " at " << path;
        std::cout << std::endl;
        ++listed;
    }
    if (!listed) std::cerr << "No joysticks found" << std::endl;
    return 0;
}

int joystick_by_rule(JOYCAPSA& jp) { return find_joystick(false, jp); }
