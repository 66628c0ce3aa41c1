#include "run_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


std::string run_lock_folder(const char* runtime_dir, unsigned long uid, bool run_user_there) {
    if (runtime_dir && runtime_dir[0] == '/') return runtime_dir;
    if (run_user_there) return "/run/user/" + std::to_string(uid);
    return "/tmp/hatkeys-" + std::to_string(uid);
}

run_lock::~run_lock() {
    if (fd_ >= 0) close(fd_);
}

namespace {

std::string failed(const std::string& path) { return path + ": " + std::strerror(errno); }

// A folder of the user's own that nobody else may write to: made when it is
// not there (/tmp/hatkeys-UID); "" when it is fit, else why not.
std::string own_folder(const std::string& folder, unsigned long uid) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return failed(folder);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) return failed(folder);
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 022) != 0)
        return folder + " is not a folder of the user's own";
    return "";
}

// The process id in the lock file, 0 when there is none yet.
unsigned long holder_in(int fd) {
    char text[32] = {0};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    return std::strtoul(text, nullptr, 10);
}

}  // namespace

run_claim run_lock::claim(const std::string& folder, const std::string& name, unsigned long uid) {
    run_claim claim;
    std::string problem = own_folder(folder, uid);
    if (!problem.empty()) {
        claim.problem = problem;
        return claim;
    }
    std::string path = folder + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        claim.problem = failed(path);
        return claim;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::string id = std::to_string(getpid()) + "\n";
        if (ftruncate(fd, 0) != 0 || pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
            // The lock holds all the same; only the message of a second
            // start lacks the id.
        }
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
    // The holder may have locked the file a moment ago and not yet written
    // its id.
    claim.held = true;
    for (int tries = 0; tries < 100 && (claim.holder = holder_in(fd)) == 0; ++tries) usleep(1000);
    close(fd);
    return claim;
}
