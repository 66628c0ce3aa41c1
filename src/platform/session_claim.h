// The platform's part of one hatkeys a session (run/single_run.h): a claim
// that the platform lets go of when the process ends, however it ends, so
// that a crashed or killed hatkeys leaves nothing behind.
#pragma once
#include <string>

// What the platform found when it claimed the session for this process.
struct run_claim {
    bool taken = false;         // this process holds the claim now, until it ends
    bool held = false;          // another hatkeys holds it
    unsigned long holder = 0;   // held: that one's process id; 0 when it cannot be read
    std::string problem;        // neither: why it could not be told (one sentence)
};

// Takes the claim named `key` (letters and digits) in the user's session,
// or says who holds it.
run_claim claim_session(const std::string& key);

// The platform's words for how the player stops the hatkeys with process id
// `pid` (0: not known), to end the message of a second start.
std::string how_to_stop_hatkeys(unsigned long pid);
