/*
 * Keeps two runs from sending the same profile's keys by claiming each profile under a key hashed
 * from its path. Profiles are claimed in order, and the first one held elsewhere ends the walk;
 * claims taken before it stay with this process.
 */
#include "single_run.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "model.h"
#include "platform_extras.h"

std::string profile_claim_key(const std::string& path) {
    std::error_code no_throw;
    std::filesystem::path whole = std::filesystem::absolute(path, no_throw);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(whole, no_throw);
    // The error code tells of the last call only. When that fails its path is empty, and without
    // falling back to the absolute one unrelated profiles would share a key.
    std::string name = folded_name((no_throw ? whole : canonical).lexically_normal().generic_string());
    // FNV-1a, 64 bits: a short name the platform takes for an object or a
    // file, whatever the path holds.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : name) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits of the
        // hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // Sixteen digits, padded with zeros, and the closing null.
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

bool claim_single_run(run_state& run) {
    bool told = false;
    for (const loaded_profile& p : run.profiles) {
        run_claim claim = claim_session(profile_claim_key(p.path));
        if (claim.taken) continue;
        if (!claim.held) {
            // Not knowing is no reason to keep a player from the game.
            if (!told)
                std::cerr << "Cannot tell whether another hatkeys runs (" << claim.problem << "); going on"
                          << std::endl;
            told = true;
            continue;
        }
        std::cerr << "Another hatkeys";
        if (claim.holder != 0) std::cerr << " (process " << claim.holder << ")";
        std::cerr << " is running the profile " << p.path << ", and two would send its keys twice: "
                  << how_to_stop_hatkeys(claim.holder) << std::endl;
        return false;
    }
    return true;
}
