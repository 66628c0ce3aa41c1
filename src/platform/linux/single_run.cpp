// The session's claim on Linux, through a lock file of run_lock.h.
#include "platform/session_claim.h"

#include <cstdlib>
#include <deque>
#include <unistd.h>

#include "run_lock.h"

run_claim claim_session(const std::string& key) {
    static std::deque<run_lock> locks;  // each held until the process ends
    lock_environment env;
    env.runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    env.state_home = std::getenv("XDG_STATE_HOME");
    env.home = std::getenv("HOME");
    env.uid = getuid();
    locks.emplace_back();
    return claim_lock(locks.back(), env, "hatkeys-" + key + ".lock");
}

std::string how_to_stop_hatkeys(unsigned long pid) {
    std::string kill = pid ? "\"kill " + std::to_string(pid) + "\"" : "\"pkill -x hatkeys\"";
    return "stop it with Ctrl+C where it runs, with " + kill +
           ", or with \"systemctl --user stop hatkeys\" when the user service runs it";
}
