// A joystick in the program's own words: what a stick is, what one reading
// of it holds, and the few things the program asks of the sticks. Each
// platform answers them from its own source, chosen by file in CMake: on
// Windows the sticks' own HID reports over the joystick service
// (platform/win/stick_reports.cpp over stick_service.h, which
// stick_winmm.cpp answers), in the tests the stand-in's scripted service
// and devices (platform/standin/stick_standin.cpp, over the same),
// evdev on Linux (platform/linux/joysticks.cpp). A stick is known by its
// id, from 0, among stick_count() ids; the ids stay the same until
// stick_rescan(). One run may follow several sticks at once (a stick, a
// throttle, pedals), each read and waited for on its own.
#pragma once
#include <bitset>
#include <cstring>
#include <string>

#include "platform.h"

const int max_hats = 4;
const int max_buttons = 128;

// A hat reading: hundredths of a degree clockwise from forward, or this
// when the hat is centred.
const DWORD hat_centred = 65535;

struct stick_info {
    std::string name;        // the product name, whole
    std::string other_name;  // what else the system calls it ("" for nothing); only when asked for
    WORD vendor = 0, product = 0;
    std::string path;        // where it is: /dev/input/eventN on Linux, "" where sticks have no path
    int buttons = 0;         // how many buttons it has
    int hats = 0;            // how many hats, 0 to max_hats: hats 1 to `hats` can be read
    // The capability bits the joystick service reports, which start-up
    // shows for every stick it looks at; elsewhere the hat bit (16) alone.
    unsigned service_caps = 0;
    // Read through the joystick service alone, which shows one hat and the
    // first 32 buttons whatever the stick has: `hats` and `buttons` say
    // what the stick reports to it, not that hats past the first or
    // buttons past the 32nd can be read.
    bool service_only = false;
};

struct stick_reading {
    DWORD hat[max_hats] = {hat_centred, hat_centred, hat_centred, hat_centred};
    std::bitset<max_buttons> buttons;  // bit i: button i + 1 held
};

inline bool operator==(const stick_reading& a, const stick_reading& b) {
    return std::memcmp(a.hat, b.hat, sizeof a.hat) == 0 && a.buttons == b.buttons;
}
inline bool operator!=(const stick_reading& a, const stick_reading& b) { return !(a == b); }

// The most sticks one run follows at once.
const int max_sticks = 8;

// What the loop's wait waits for: the followed sticks that are there, by
// id, and whether one is lost (then a joystick device's arrival ends the
// wait too).
struct waited_sticks {
    int count = 0;
    int ids[max_sticks] = {};
    bool lost_one = false;
};

// How many ids there are to try; some may answer nothing.
int stick_count();

// What stick `id` is: false when the id has none. `with_other_name` looks up
// other_name too, which may take the system some time.
bool stick_describe(int id, stick_info& info, bool with_other_name);

// Sticks may have come or gone: the ids are handed out afresh, and no stick
// is followed any more. The caller opens each of its sticks again, found by
// its stick_info (the path where there is one, else vendor, product and
// name); a device that stayed keeps what it had sent (Linux).
void stick_rescan();

// The program follows stick `id` from now on, as well as those it follows
// already, up to max_sticks of them (after it was chosen, and again after it
// was found once more). Opening one already followed changes nothing.
// Windows reads it from the HID device that the last stick_describe of this
// id found.
void stick_open(int id);

// One reading of stick `id`: false when it did not answer (unplugged); its
// hats then read centred and its buttons what could still be read. Costs no
// more than the system's own calls and allocates nothing. Every followed
// stick is read on its own.
bool stick_read(int id, stick_reading& reading);

// true when every change of stick `id`'s reading ends the loop's wait (its
// reports ring the platform's doorbell), so that a pass while it rests reads
// nothing new: then the wait may last longer than the poll interval.
bool stick_rings(int id);

// true when stick `id` answers a reading now; takes nothing from the stick's
// readings. The joystick service keeps a device that is gone among its ids,
// and only a reading tells.
bool stick_answers(int id);

// The path that stick_info::path would hold for a stick at `path` (a link
// followed to its node), or "" when it leads nowhere.
std::string stick_path_of(const std::string& path);

// The wait for the next report of a stick is wait_for_input
// (platform_extras.h): it also ends on what else the loop must see.
