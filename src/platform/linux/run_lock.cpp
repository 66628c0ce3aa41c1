/*
 * Finds a folder fit for the lock file, makes it if need be, and takes a flock on a file in it.
 * claim_lock drives this: it asks choose_lock_folder for a place, has make_folders create a
 * missing one, and asks again until the choice needs no making. run_lock::claim then checks that
 * folder once more, opens the file and tries the lock without waiting. When another holder has it,
 * /proc/locks is searched for the holder's process id. The lock lasts as long as the descriptor
 * kept in run_lock.
 */
#include "run_lock.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

// Reads errno, so it must run before any other call that may change it.
std::string failed(const std::string& path) { return path + ": " + std::strerror(errno); }

// Why the user's own folder `folder` cannot hold the lock, "" when it can:
// it must be a folder, the user's, and nobody else may write to it.
std::string unfit_own_folder(const std::string& folder, const folder_seen& s, unsigned long uid) {
    if (!s.folder) return folder + " is not a folder, so no lock is kept there";
    if (s.owner != uid) return folder + " belongs to another user, so no lock is kept there";
    // 022 is the write bit of group and others: 0755 passes, 0775 leaves 020 and is refused.
    if (s.mode & 022) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", s.mode & 07777);
        return folder + " may be written by other users (mode " + mode + "), so no lock is kept there";
    }
    return "";
}

// The session's runtime folder, as the base directory rules have it: the
// user's, and for the user alone.
bool fit_runtime_folder(const folder_seen& s, unsigned long uid) {
    // Only the nine permission bits are compared, and exactly: 0750 is unfit.
    return s.there && s.folder && s.owner == uid && (s.mode & 0777) == 0700;
}

}  // namespace

lock_folder_choice choose_lock_folder(const lock_environment& env,
                                      const std::function<folder_seen(const std::string&)>& seen) {
    lock_folder_choice choice;
    std::string uid = std::to_string(env.uid);
    for (const std::string& runtime : {absolute(env.runtime_dir) ? std::string(env.runtime_dir) : std::string(),
                                       "/run/user/" + uid}) {
        if (!runtime.empty() && fit_runtime_folder(seen(runtime), env.uid)) {
            choice.folder = runtime;
            return choice;
        }
    }
    // A relative path counts as unset, so a relative state_home falls through to home.
    std::string state = absolute(env.state_home) ? std::string(env.state_home) + "/hatkeys"
                        : absolute(env.home)     ? std::string(env.home) + "/.local/state/hatkeys"
                                                 : std::string();
    for (const std::string& own : {state, "/tmp/hatkeys-" + uid}) {
        if (own.empty()) continue;
        folder_seen s = seen(own);
        // A missing folder is no problem: it is chosen with make set. An unfit one leaves its
        // reason in choice.problem, which the next place looked at overwrites.
        choice.problem = s.there ? unfit_own_folder(own, s, env.uid) : "";
        if (choice.problem.empty()) {
            choice.folder = own;
            choice.make = !s.there;
            return choice;
        }
    }
    return choice;
}

unsigned long lock_holder_in(std::string_view proc_locks, unsigned major, unsigned minor, unsigned long inode) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF"; a line of a
    // process that waits for the lock has "->" after its number.
    std::istringstream lines{std::string(proc_locks)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, device;
        unsigned long pid = 0;
        // On a waiter's line "->" is read as the kind, so it is skipped here and only holders are
        // compared.
        if (!(words >> number >> kind) || kind != "FLOCK") continue;
        if (!(words >> advisory >> access >> pid >> device)) continue;
        unsigned dev_major = 0, dev_minor = 0;
        unsigned long dev_inode = 0;
        char rest = 0;
        // Exactly 3 means nothing follows the inode: "00:1a:5678" gives 0, 26 and 5678, while
        // "00:1a:5678x" also fills rest and is skipped.
        if (std::sscanf(device.c_str(), "%x:%x:%lu%c", &dev_major, &dev_minor, &dev_inode, &rest) != 3) continue;
        if (dev_major == major && dev_minor == minor && dev_inode == inode) return pid;
    }
    return 0;
}

folder_seen look_at(const std::string& path) {
    folder_seen s;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return s;
    s.there = true;
    s.folder = S_ISDIR(st.st_mode);
    s.owner = st.st_uid;
    s.mode = st.st_mode & 07777;
    return s;
}

std::string make_folders(const std::string& folder) {
    // Starting at 1 passes over the leading slash: "/tmp/a/b" gives "/tmp", "/tmp/a", then the
    // whole path when find returns npos.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        // EEXIST says only that something has the name, not that it is a fit folder; the callers'
        // later look decides that.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return failed(part);
        if (slash == std::string::npos) return "";
    }
}

run_lock::~run_lock() {
    if (fd_ >= 0) close(fd_);
}

namespace {

// The process that holds the lock on `fd`'s file, as the kernel tells it;
// 0 when it cannot be told, or the process is gone.
unsigned long holder_of(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return 0;
    std::ifstream file("/proc/locks");
    std::string text;
    // Bounded: a busy system may hold many locks, and one start reads them once.
    char block[4096];
    // The last, short block sets the stream's fail state but still has bytes, so gcount is tested
    // and not the stream.
    while (text.size() < (1u << 20) && file.read(block, sizeof block).gcount() > 0)
        text.append(block, static_cast<std::size_t>(file.gcount()));
    unsigned long pid = lock_holder_in(text, major(st.st_dev), minor(st.st_dev), st.st_ino);
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does, under
    // another user.
    if (pid == 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return 0;
    return pid;
}

}  // namespace

run_claim run_lock::claim(const std::string& folder, const std::string& name, unsigned long uid) {
    run_claim claim;
    folder_seen s = look_at(folder);
    std::string problem = !s.there ? folder + ": " + std::strerror(ENOENT) : unfit_own_folder(folder, s, uid);
    if (!problem.empty()) {
        claim.problem = problem;
        return claim;
    }
    std::string path = folder + "/" + name;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock on. O_NOFOLLOW refuses a symbolic link as the file, and O_NONBLOCK keeps the open from
    // waiting on a FIFO.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        claim.problem = failed(path);
        return claim;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The earlier lock is let go only once the new one is held, so a failed claim leaves it in
        // place.
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
        claim.taken = true;
        return claim;
    }
    if (errno != EWOULDBLOCK) {
        claim.problem = failed(path);
        close(fd);
        return claim;
    }
    claim.held = true;
    claim.holder = holder_of(fd);
    close(fd);
    return claim;
}

run_claim claim_lock(run_lock& lock, lock_environment env, const std::string& name) {
    // A folder that is made is looked at again once it is there.
    lock_folder_choice choice;
    // Making a folder does not end the loop: the condition chooses afresh, and only a choice with
    // make false goes on to the claim.
    for (int tries = 0; tries < 4 && (choice = choose_lock_folder(env, look_at)).make; ++tries) {
        std::string problem = make_folders(choice.folder);
        if (problem.empty()) continue;
        choice = lock_folder_choice();
        choice.problem = problem;
        if (!env.state_home && !env.home) break;
        // Without both home places the next choice can only be a runtime folder or the one in
        // /tmp.
        env.state_home = env.home = nullptr;
    }
    if (choice.folder.empty() || choice.make) {
        run_claim claim;
        claim.problem = choice.make ? choice.folder + " is not there after it was made" : choice.problem;
        return claim;
    }
    return lock.claim(choice.folder, name, env.uid);
}
