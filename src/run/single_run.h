// One hatkeys at a time for a user's session: one run follows every stick,
// and two runs would send every key twice (a Startup shortcut and the .bat,
// say). The run that sends keys claims the session for as long as it
// lives; the platform lets go of the claim when the process ends, however
// it ends, so a crashed or killed hatkeys leaves nothing behind.
#pragma once
#include <string>

// What the platform found when it claimed the session for this process.
struct run_claim {
    bool taken = false;         // this process holds the claim now, until it ends
    bool held = false;          // another hatkeys holds it
    unsigned long holder = 0;   // held: that one's process id; 0 when it cannot be read
    std::string problem;        // neither: why it could not be told (one sentence)
};

// The platform's part: takes the claim named `key` (letters and digits) in
// the user's session, or says who holds it.
run_claim claim_session(const std::string& key);

// The platform's words for how the player stops the hatkeys with process id
// `pid` (0: not known), to end the message of a second start.
std::string how_to_stop_hatkeys(unsigned long pid);

// Claims the session: true when the run may go on (also when the platform
// cannot tell, after a line saying so); false after the message that names
// the other hatkeys and how to stop it.
bool claim_single_run();
