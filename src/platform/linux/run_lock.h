// The session's claim on Linux: a lock (flock) on a file in the user's
// runtime folder, which holds the holder's process id. The kernel lets go
// of the lock when the holder's last descriptor closes, which it does when
// the process ends, however it ends; the file stays, unlocked, and the next
// start takes it over.
#pragma once
#include <string>

#include "platform/session_claim.h"

// The folder of the lock file: $XDG_RUNTIME_DIR when it is an absolute path
// (the session's, as the desktop and the user service have it); else
// /run/user/UID when `run_user_there` (the same folder, for a start whose
// environment lacks the variable, from sudo or cron); else /tmp/hatkeys-UID.
std::string run_lock_folder(const char* runtime_dir, unsigned long uid, bool run_user_there);


class run_lock {
public:
    run_lock() = default;
    run_lock(const run_lock&) = delete;
    run_lock& operator=(const run_lock&) = delete;
    ~run_lock();

    // Locks `folder`/`name` for this process and writes its id there,
    // or reads the id of the process that holds it. A folder under /tmp that
    // is not there is made, for the user alone; one that is there must be
    // the user's own folder.
    run_claim claim(const std::string& folder, const std::string& name, unsigned long uid);

private:
    int fd_ = -1;
};
