#include "single_run.h"

#include <iostream>

bool claim_single_run() {
    run_claim claim = claim_session();
    if (claim.taken) return true;
    if (!claim.held) {
        // Not knowing is no reason to keep a player from the game.
        std::cerr << "Cannot tell whether another hatkeys runs (" << claim.problem << "); going on" << std::endl;
        return true;
    }
    std::cerr << "Another hatkeys is running";
    if (claim.holder != 0) std::cerr << " (process " << claim.holder << ")";
    std::cerr << ", and only one may run at a time: " << how_to_stop_hatkeys(claim.holder) << std::endl;
    return false;
}
