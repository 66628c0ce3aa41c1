// The session's claim on Linux: a lock (flock) on a file in a folder of the
// user's alone. The kernel lets go of the lock when the holder's last
// descriptor closes, which it does when the process ends, however it ends;
// the file stays, unlocked, and the next start takes it over. Who holds it
// is asked of the kernel (/proc/locks), so that a start never names a
// process that is gone.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/session_claim.h"

// What lstat says of a folder, as far as the lock's choice needs it.
struct folder_seen {
    bool there = false;       // lstat found something
    bool folder = false;      // a folder (a symbolic link is none)
    unsigned long owner = 0;  // its owner's uid
    unsigned mode = 0;        // its permission bits
};

// What the environment says of the places of the lock.
struct lock_environment {
    const char* runtime_dir = nullptr;  // $XDG_RUNTIME_DIR
    const char* state_home = nullptr;   // $XDG_STATE_HOME
    const char* home = nullptr;         // $HOME
    unsigned long uid = 0;
};

// Where the lock goes.
struct lock_folder_choice {
    std::string folder;   // "" when nowhere
    bool make = false;    // not there yet: to be made (0700, with its missing parents), then looked at again
    std::string problem;  // nowhere: why the last place looked at is not used (one sentence)
};

// The folder of the lock, first fit first: $XDG_RUNTIME_DIR, and else
// /run/user/UID (the session's runtime folder, for a start whose
// environment lacks the variable, from sudo or cron), each only as it is
// (the user's, 0700, never made); else a folder of the user's own in the
// home folder, $XDG_STATE_HOME/hatkeys or ~/.local/state/hatkeys; else
// /tmp/hatkeys-UID. Those two are made when they are not there, and are
// used only when they are the user's and nobody else may write to them:
// in /tmp another user may have made the folder first. `seen` is lstat's
// word on a path.
lock_folder_choice choose_lock_folder(const lock_environment& env,
                                      const std::function<folder_seen(const std::string&)>& seen);

// The process id of the lock on the file `inode` of the device
// `major`:`minor` in the text of /proc/locks; 0 when none holds it there.
unsigned long lock_holder_in(std::string_view proc_locks, unsigned major, unsigned minor, unsigned long inode);

class run_lock {
public:
    run_lock() = default;
    run_lock(const run_lock&) = delete;
    run_lock& operator=(const run_lock&) = delete;
    ~run_lock();

    // Locks `folder`/`name` for this process, or says which process holds
    // it. The folder must be there, a folder of the user's own that nobody
    // else may write to.
    run_claim claim(const std::string& folder, const std::string& name, unsigned long uid);

private:
    int fd_ = -1;
};

// Claims the lock file `name` for this process with `lock`, in the folder
// that choose_lock_folder gives (made when it is not there; one in the
// home folder that cannot be made leaves /tmp).
run_claim claim_lock(run_lock& lock, lock_environment env, const std::string& name);

// lstat's word on `path`.
folder_seen look_at(const std::string& path);

// Makes `folder` and its missing parents, each 0700: "" when it is there
// then, else why not.
std::string make_folders(const std::string& folder);
