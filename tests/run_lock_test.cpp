/*
 * Checks where a lock file is kept, which process holds a lock, and that a lock ends with its
 * holder. The first two tests are pure: the folder choice is fed a map in place of lstat, and the
 * holder search is fed a made-up table of kernel locks. The tests on the fixture then make real
 * folders and take real locks under a scratch folder, where a claim ends as taken, as held by a
 * named process, or with a problem in words. One of them forks a child, since only a second
 * process can be killed while it holds the lock.
 */
#include "run_lock.h"

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace {

// What lstat says, by path, for the choice of the folder.
struct seen_folders {
    std::map<std::string, folder_seen> of;
    folder_seen operator()(const std::string& path) const {
        // A path that the map lacks gives a default folder_seen, which stands for "nothing there".
        // Rows with an empty map therefore expect a folder to be made.
        auto it = of.find(path);
        return it == of.end() ? folder_seen() : it->second;
    }
};

// The two flags say that something is there and that it is a folder; `file` below sets the second
// to false to be refused as no folder.
folder_seen folder_of(unsigned long owner, unsigned mode) { return folder_seen{true, true, owner, mode}; }

TEST(run_lock, the_folder_is_the_sessions_runtime_folder_else_one_of_the_users_own) {
    // The modes differ in what they rule out. 0755 is refused for a runtime folder but accepted
    // for the home folder's, while 0770 is refused for both the runtime folder and /tmp's. `roots`
    // is wrong in owner and in mode, and its row expects the message about the owner, so the owner
    // is judged first.
    const folder_seen users = folder_of(1000, 0700), open_to_all = folder_of(1000, 0777),
                      others = folder_of(1001, 0700), roots = folder_of(0, 01777), group = folder_of(1000, 0770),
                      readable = folder_of(1000, 0755), file = {true, false, 1000, 0600};
    const struct {
        const char* what;
        // In order: the runtime folder, the state folder, the home folder, the user's id. A
        // nullptr is a variable that is not set.
        lock_environment env;
        std::map<std::string, folder_seen> seen;
        // The folder, whether it has still to be made, and the problem. When there is a problem
        // the folder is empty and nothing is to be made.
        lock_folder_choice choice;
    } cases[] = {
        {"the session's", {"/run/user/1000", nullptr, "/home/p", 1000}, {{"/run/user/1000", users}},
         {"/run/user/1000", false, ""}},
        {"another runtime folder", {"/somewhere/else", nullptr, "/home/p", 1000},
         {{"/somewhere/else", users}, {"/run/user/1000", users}}, {"/somewhere/else", false, ""}},
        {"unset: the session's all the same", {nullptr, nullptr, "/home/p", 1000}, {{"/run/user/1000", users}},
         {"/run/user/1000", false, ""}},
        // Empty or relative: not set, as the base directory rules say.
        {"empty", {"", nullptr, "/home/p", 1000}, {{"/run/user/1000", users}}, {"/run/user/1000", false, ""}},
        {"relative", {"run/user/1000", nullptr, "/home/p", 1000}, {{"/run/user/1000", users}},
         {"/run/user/1000", false, ""}},
        // A runtime folder is used as it is, or not at all: never made.
        {"a runtime folder not there", {"/run/user/1000", nullptr, "/home/p", 1000},
         {{"/home/p/.local/state/hatkeys", users}}, {"/home/p/.local/state/hatkeys", false, ""}},
        {"a runtime folder of another user", {"/run/user/1001", nullptr, "/home/p", 1000},
         {{"/run/user/1001", others}, {"/home/p/.local/state/hatkeys", users}},
         {"/home/p/.local/state/hatkeys", false, ""}},
        {"a runtime folder open to its group", {"/run/user/1000", nullptr, "/home/p", 1000},
         {{"/run/user/1000", group}, {"/home/p/.local/state/hatkeys", users}},
         {"/home/p/.local/state/hatkeys", false, ""}},
        {"a runtime folder that others may read", {"/run/user/1000", nullptr, "/home/p", 1000},
         {{"/run/user/1000", readable}, {"/home/p/.local/state/hatkeys", users}},
         {"/home/p/.local/state/hatkeys", false, ""}},
        // The home folder's before /tmp, made when it is not there.
        {"the home folder's, to make", {nullptr, nullptr, "/home/p", 1000}, {}, {"/home/p/.local/state/hatkeys", true, ""}},
        {"XDG_STATE_HOME's", {nullptr, "/home/p/state", "/home/p", 1000}, {}, {"/home/p/state/hatkeys", true, ""}},
        {"XDG_STATE_HOME relative", {nullptr, "state", "/home/p", 1000}, {},
         {"/home/p/.local/state/hatkeys", true, ""}},
        {"the home folder's, readable by others", {nullptr, nullptr, "/home/p", 1000},
         {{"/home/p/.local/state/hatkeys", readable}}, {"/home/p/.local/state/hatkeys", false, ""}},
        // /tmp, when the home folder's cannot be used.
        {"no home", {nullptr, nullptr, nullptr, 1000}, {}, {"/tmp/hatkeys-1000", true, ""}},
        {"a relative home", {nullptr, nullptr, "home/p", 1000}, {{"/tmp/hatkeys-1000", users}},
         {"/tmp/hatkeys-1000", false, ""}},
        {"the home folder's of another user", {nullptr, nullptr, "/home/p", 1000},
         {{"/home/p/.local/state/hatkeys", others}}, {"/tmp/hatkeys-1000", true, ""}},
        // In /tmp another user may have been first.
        {"/tmp's of another user", {nullptr, nullptr, nullptr, 1000}, {{"/tmp/hatkeys-1000", others}},
         {"", false, "/tmp/hatkeys-1000 belongs to another user, so no lock is kept there"}},
        {"/tmp's of root", {nullptr, nullptr, nullptr, 1000}, {{"/tmp/hatkeys-1000", roots}},
         {"", false, "/tmp/hatkeys-1000 belongs to another user, so no lock is kept there"}},
        {"/tmp's open to all", {nullptr, nullptr, nullptr, 1000}, {{"/tmp/hatkeys-1000", open_to_all}},
         {"", false, "/tmp/hatkeys-1000 may be written by other users (mode 0777), so no lock is kept there"}},
        {"/tmp's open to its group", {nullptr, nullptr, nullptr, 1000}, {{"/tmp/hatkeys-1000", group}},
         {"", false, "/tmp/hatkeys-1000 may be written by other users (mode 0770), so no lock is kept there"}},
        {"/tmp's a file or a link", {nullptr, nullptr, nullptr, 1000}, {{"/tmp/hatkeys-1000", file}},
         {"", false, "/tmp/hatkeys-1000 is not a folder, so no lock is kept there"}},
        {"the home folder's and /tmp's of others", {nullptr, nullptr, "/home/p", 1000},
         {{"/home/p/.local/state/hatkeys", others}, {"/tmp/hatkeys-1000", others}},
         {"", false, "/tmp/hatkeys-1000 belongs to another user, so no lock is kept there"}},
    };
    for (const auto& c : cases) {
        lock_folder_choice choice = choose_lock_folder(c.env, seen_folders{c.seen});
        EXPECT_EQ(choice.folder, c.choice.folder) << c.what;
        EXPECT_EQ(choice.make, c.choice.make) << c.what;
        EXPECT_EQ(choice.problem, c.choice.problem) << c.what;
    }
}

TEST(run_lock, the_holder_is_the_process_the_kernel_names_for_the_file) {
    // Laid out as /proc/locks: the kind of lock, the process, then major:minor:inode with the
    // device in hex and the inode in decimal. An arrow marks a process that waits for the lock of
    // the same number, so 999 waits for what 4321 holds.
    const char* locks =
        "1: POSIX  ADVISORY  WRITE 812 00:1a:5678 0 EOF\n"
        "2: FLOCK  ADVISORY  WRITE 4321 00:1a:1234 0 EOF\n"
        "2: -> FLOCK  ADVISORY  WRITE 999 00:1a:1234 0 EOF\n"
        "3: OFDLCK ADVISORY  READ  -1 08:01:1234 0 EOF\n"
        "4: FLOCK  ADVISORY  WRITE 77 fd:02:98765 0 EOF\n";
    const struct {
        unsigned major, minor;
        unsigned long inode;
        // 0 means that no holder was found. Inode 123 is the start of 1234 in the table, so a
        // match on the text's beginning alone would wrongly give 4321.
        unsigned long holder;
    } cases[] = {
        {0x00, 0x1a, 1234, 4321},   // not the one that waits for it
        {0xfd, 0x02, 98765, 77},    // the device in hex
        {0x00, 0x1a, 5678, 0},      // a record lock is not hatkeys's
        {0x08, 0x01, 1234, 0},      // the same inode on another device
        {0x00, 0x1a, 123, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lock_holder_in(locks, c.major, c.minor, c.inode), c.holder) << c.inode;
    EXPECT_EQ(lock_holder_in("", 0, 0x1a, 1234), 0u);
    // A line that ends before its process and file is passed over, with 0 as the answer.
    EXPECT_EQ(lock_holder_in("garbage\n2: FLOCK ADVISORY WRITE\n", 0, 0x1a, 1234), 0u);
}

// The real folders belong to whoever runs the tests, so the claims pass that user's id and not the
// tables' 1000.
class run_lock_file : public scratch_folder_test {
protected:
    unsigned long uid = getuid();
};

TEST_F(run_lock_file, one_holder_at_a_time_and_none_after_it_ends) {
    std::string folder = dir_ + "/runtime";
    run_claim refused;
    {
        ASSERT_EQ(make_folders(folder), "");
        struct stat st;
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The locks live in this block so that its closing brace destroys them, which is what lets
        // `after` take the same file below.
        run_lock first;
        run_claim claim = first.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
        EXPECT_TRUE(claim.taken);
        EXPECT_EQ(claim.problem, "");
        // A lock is the open file's: another open of it is another start.
        run_lock second;
        refused = second.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
        EXPECT_FALSE(refused.taken);
        EXPECT_TRUE(refused.held);
        // Both locks are in this one process, so the holder named is the test itself.
        EXPECT_EQ(refused.holder, static_cast<unsigned long>(getpid()));
        // Another profile's lock is another file, free beside it.
        run_lock other_profile;
        EXPECT_TRUE(other_profile.claim(folder, "hatkeys-fedcba9876543210.lock", uid).taken);
    }
    run_lock after;
    EXPECT_TRUE(after.claim(folder, "hatkeys-0123456789abcdef.lock", uid).taken);
}

TEST_F(run_lock_file, a_killed_holder_leaves_nothing_behind) {
    std::string folder = dir_ + "/runtime";
    ASSERT_EQ(make_folders(folder), "");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    // The child leaves only by _exit or a signal. Were it to return from here, it would run the
    // rest of the tests a second time.
    if (holder == 0) {
        run_lock lock;
        char said = lock.claim(folder, "hatkeys-0123456789abcdef.lock", uid).taken ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char said = 0;
    // Waits until the child has tried its claim; without this the parent could get to the file
    // first and take the lock itself.
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 'y');
    // Made after the fork, so the child has no copy of anything it opens.
    run_lock other;
    run_claim claim = other.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
    EXPECT_TRUE(claim.held);
    EXPECT_EQ(claim.holder, static_cast<unsigned long>(holder));
    kill(holder, SIGKILL);
    // SIGKILL runs no destructors, so the kernel alone lets go of the lock when it closes the
    // child's files. The wait must come before the next claim, as kill may return while the child
    // still has them open.
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    // The same object that was refused may claim again.
    EXPECT_TRUE(other.claim(folder, "hatkeys-0123456789abcdef.lock", uid).taken);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(run_lock_file, a_folder_that_is_not_the_users_own_is_not_used) {
    const struct {
        const char* what;
        // Puts the unfit folder under `dir` and returns its path, with which the expected problem
        // begins.
        std::string (*make)(const std::string& dir);
        const char* problem;
    } cases[] = {
        {"writable by others", [](const std::string& dir) {
             std::string f = dir + "/open";
             mkdir(f.c_str(), 0700);
             // mkdir's mode is cut by the umask (0777 under 022 becomes 0755), so chmod sets the
             // exact mode that the message quotes.
             chmod(f.c_str(), 0777);
             return f;
         }, " may be written by other users (mode 0777), so no lock is kept there"},
        {"a link to a folder", [](const std::string& dir) {
             std::string f = dir + "/link";
             mkdir((dir + "/real").c_str(), 0700);
             // The link's target is a fit folder of mode 0700, so a check that followed the link
             // would accept it.
             symlink((dir + "/real").c_str(), f.c_str());
             return f;
         }, " is not a folder, so no lock is kept there"},
        {"a file", [](const std::string& dir) {
             std::string f = dir + "/file";
             std::ofstream(f) << "x";
             return f;
         }, " is not a folder, so no lock is kept there"},
    };
    for (const auto& c : cases) {
        std::string folder = c.make(dir_);
        run_lock lock;
        run_claim claim = lock.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
        EXPECT_FALSE(claim.taken) << c.what;
        // Not held either: the folder is what is refused, and a caller must be able to tell that
        // from another holder.
        EXPECT_FALSE(claim.held) << c.what;
        EXPECT_EQ(claim.problem, folder + c.problem) << c.what;
    }
}

TEST_F(run_lock_file, the_runtime_folder_is_never_made_and_the_home_folders_is_made_for_the_user_alone) {
    std::string runtime = dir_ + "/runtime", state = dir_ + "/state";
    lock_environment env;
    // env keeps only pointers into `runtime` and `state`, so both strings must outlive it and stay
    // unchanged.
    env.runtime_dir = runtime.c_str();
    env.state_home = state.c_str();
    env.uid = uid;
    run_lock first;
    run_claim claim = claim_lock(first, env, "hatkeys-session.lock");
    EXPECT_TRUE(claim.taken) << claim.problem;
    struct stat st;
    EXPECT_NE(lstat(runtime.c_str(), &st), 0);
    // Both levels are made here, and each must be closed to others, not just the last.
    for (const std::string& made : {state, state + "/hatkeys"}) {
        ASSERT_EQ(lstat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_EQ(lstat((state + "/hatkeys/hatkeys-session.lock").c_str(), &st), 0);
    // Once the runtime folder is there, and the user's alone, it is used.
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    run_lock second;
    // Taken although `first` still holds its lock: that one is a file in the state folder, and
    // this one lies directly in the runtime folder.
    EXPECT_TRUE(claim_lock(second, env, "hatkeys-session.lock").taken);
    EXPECT_EQ(lstat((runtime + "/hatkeys-session.lock").c_str(), &st), 0);
}

TEST_F(run_lock_file, the_holder_named_is_the_one_that_holds_the_lock_whatever_the_file_says) {
    std::string folder = dir_ + "/runtime";
    ASSERT_EQ(make_folders(folder), "");
    run_lock first;
    // The lock must stand before the file is overwritten below. Writing there truncates the same
    // file and does not replace it, so the lock stays, and the 1 now in it must not be reported as
    // the holder.
    ASSERT_TRUE(first.claim(folder, "hatkeys-session.lock", uid).taken);
    // Another process's id in the file, as a holder long gone may have left.
    std::ofstream(folder + "/hatkeys-session.lock") << "1\n";
    run_lock second;
    run_claim claim = second.claim(folder, "hatkeys-session.lock", uid);
    EXPECT_TRUE(claim.held);
    EXPECT_EQ(claim.holder, static_cast<unsigned long>(getpid()));
}

}  // namespace
