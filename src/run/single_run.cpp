#include "run/single_run.h"

#include <iostream>

#include "platform/shown_text.h"

namespace {

// The claim's name: one for the user's session, since one run follows
// every stick.
const char* const session_key = "session";

}  // namespace

bool claim_single_run() {
    run_claim claim = claim_session(session_key);
    if (claim.taken) return true;
    if (!claim.held) {
        // Not knowing is no reason to keep a player from the game.
        std::cerr << "Cannot tell whether another hatkeys runs (" << shown_text(claim.problem) << "); going on"
                  << std::endl;
        return true;
    }
    std::cerr << "Another hatkeys";
    if (claim.holder != 0) std::cerr << " (process " << claim.holder << ")";
    std::cerr << " is running, and two would send every key twice: " << how_to_stop_hatkeys(claim.holder) << std::endl;
    return false;
}
