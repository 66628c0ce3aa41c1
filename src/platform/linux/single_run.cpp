// The session's claim on Linux, through the lock file of run_lock.h.
#include "single_run.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "run_lock.h"

run_claim claim_session() {
    static run_lock lock;  // held until the process ends
    unsigned long uid = getuid();
    std::string run_user = "/run/user/" + std::to_string(uid);
    struct stat st;
    bool run_user_there = stat(run_user.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
    return lock.claim(run_lock_folder(std::getenv("XDG_RUNTIME_DIR"), uid, run_user_there), uid);
}

std::string how_to_stop_hatkeys(unsigned long pid) {
    std::string kill = pid ? "\"kill " + std::to_string(pid) + "\"" : "\"pkill -x hatkeys\"";
    return "stop it with Ctrl+C where it runs, with " + kill +
           ", or with \"systemctl --user stop hatkeys\" when the user service runs it";
}
