#include "run_lock.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace {

TEST(run_lock, the_folder_is_the_sessions_runtime_folder_or_its_fallback) {
    const struct {
        const char* runtime_dir;
        bool run_user_there;
        const char* folder;
    } cases[] = {
        {"/run/user/1000", true, "/run/user/1000"},
        {"/run/user/1000", false, "/run/user/1000"},
        {"/somewhere/else", true, "/somewhere/else"},
        {nullptr, true, "/run/user/1000"},
        {nullptr, false, "/tmp/hatkeys-1000"},
        // Empty or relative: not set, as the base directory rules say.
        {"", true, "/run/user/1000"},
        {"run/user/1000", false, "/tmp/hatkeys-1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_lock_folder(c.runtime_dir, 1000, c.run_user_there), c.folder)
            << (c.runtime_dir ? c.runtime_dir : "(unset)") << " " << c.run_user_there;
}

class run_lock_file : public scratch_folder_test {
protected:
    unsigned long uid = getuid();
};

TEST_F(run_lock_file, one_holder_at_a_time_and_none_after_it_ends) {
    std::string folder = dir_ + "/runtime";
    run_claim refused;
    {
        run_lock first;
        run_claim claim = first.claim(folder, "hatkeys-0123456789abcdef.lock", uid);  // the folder is made
        EXPECT_TRUE(claim.taken);
        EXPECT_EQ(claim.problem, "");
        struct stat st;
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A lock is the open file's: another open of it is another start.
        run_lock second;
        refused = second.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
        EXPECT_FALSE(refused.taken);
        EXPECT_TRUE(refused.held);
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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        run_lock lock;
        char said = lock.claim(folder, "hatkeys-0123456789abcdef.lock", uid).taken ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 'y');
    run_lock other;
    run_claim claim = other.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
    EXPECT_TRUE(claim.held);
    EXPECT_EQ(claim.holder, static_cast<unsigned long>(holder));
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_TRUE(other.claim(folder, "hatkeys-0123456789abcdef.lock", uid).taken);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(run_lock_file, a_folder_that_is_not_the_users_own_is_not_used) {
    const struct {
        const char* what;
        std::string (*make)(const std::string& dir);
    } cases[] = {
        {"writable by others", [](const std::string& dir) {
             std::string f = dir + "/open";
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0777);
             return f;
         }},
        {"a link to a folder", [](const std::string& dir) {
             std::string f = dir + "/link";
             mkdir((dir + "/real").c_str(), 0700);
             symlink((dir + "/real").c_str(), f.c_str());
             return f;
         }},
        {"a file", [](const std::string& dir) {
             std::string f = dir + "/file";
             std::ofstream(f) << "x";
             return f;
         }},
    };
    for (const auto& c : cases) {
        std::string folder = c.make(dir_);
        run_lock lock;
        run_claim claim = lock.claim(folder, "hatkeys-0123456789abcdef.lock", uid);
        EXPECT_FALSE(claim.taken) << c.what;
        EXPECT_FALSE(claim.held) << c.what;
        EXPECT_EQ(claim.problem, folder + " is not a folder of the user's own") << c.what;
    }
}

}  // namespace
