// One hatkeys at a time for a profile: two runs of one profile would send
// every key of it twice (a Startup shortcut and the .bat, say). The run
// that sends keys claims each of its profiles for as long as it lives; the
// platform lets go of the claims when the process ends, however it ends, so
// a crashed or killed hatkeys leaves nothing behind. Until one run follows
// several joysticks, a stick and a throttle may each have a hatkeys of its
// own, with profiles of their own.
#pragma once
#include "model.h"
#include <string>

// What the platform found when it claimed one profile for this process.
struct run_claim {
    bool taken = false;         // this process holds the claim now, until it ends
    bool held = false;          // another hatkeys holds it
    unsigned long holder = 0;   // held: that one's process id; 0 when it cannot be read
    std::string problem;        // neither: why it could not be told (one sentence)
};

// The platform's part: takes the claim named `key` (16 hex digits) in the
// user's session, or says who holds it.
run_claim claim_session(const std::string& key);

// The platform's words for how the player stops the hatkeys with process id
// `pid` (0: not known), to end the message of a second start.
std::string how_to_stop_hatkeys(unsigned long pid);

// The claim's key of the profile at `path`: the same for every way of
// naming one file (relative or not, through a folder or alone, and on
// Windows in upper or lower case).
std::string profile_claim_key(const std::string& path);

// Claims every profile of the run: true when it may go on (also when the
// platform cannot tell, after a line saying so); false after the message
// that names the other hatkeys and the profile.
bool claim_single_run(run_state& run);
