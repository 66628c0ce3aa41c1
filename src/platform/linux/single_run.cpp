// The session's claim on Linux, through a lock file of run_lock.h.
#include "platform/session_claim.h"

#include <cstdlib>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

#include "run_lock.h"

run_claim claim_session(const std::string& key) {
    static std::deque<run_lock> locks;  // each held until the process ends
    locks.emplace_back();
    unsigned long uid = getuid();
    std::string run_user = "/run/user/" + std::to_string(uid);
    struct stat st;
    bool run_user_there = stat(run_user.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
    return locks.back().claim(run_lock_folder(std::getenv("XDG_RUNTIME_DIR"), uid, run_user_there),
                              "hatkeys-" + key + ".lock", uid);
}

std::string how_to_stop_hatkeys(unsigned long pid) {
    std::string kill = pid ? "\"kill " + std::to_string(pid) + "\"" : "\"pkill -x hatkeys\"";
    return "stop it with Ctrl+C where it runs, with " + kill +
           ", or with \"systemctl --user stop hatkeys\" when the user service runs it";
}
