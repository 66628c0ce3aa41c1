#include "folder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "inotify_events.h"
#include "platform/folder_parents.h"
#include "platform/platform_extras.h"

namespace linux_input {

namespace {

// A folder: the names in it that come and go, and its own going (deleted,
// or moved away: the watch would follow it elsewhere). IN_CLOSE_WRITE is
// asked of the profile files alone, so that another file written in their
// folder does not wake the wait.
const unsigned folder_mask =
    IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A profile: read again once its writer has closed it, not at each write.
const unsigned file_mask = IN_CLOSE_WRITE;
// The nearest folder above one that is gone: the name on the way down made
// or renamed into it, and its own going.
const unsigned parent_mask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folders above one that is there: their own going alone, which takes
// the folder away from its path as well, and which nothing else tells.
const unsigned above_mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A symbolic link on the way (a folder of profiles linked from elsewhere,
// as dotfile managers do): the link itself, whose removal or renaming takes
// the folder away from its path though the folder stays.
const unsigned link_mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;
// Whatever the event, the watch is no longer the path's.
const unsigned gone_mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// How often a folder's watches are made again at once while the folders on
// the way down to it are being made.
const int max_looks = 16;

enum class watch_role { folder, file, parent, above };

struct folder_state {
    watched_folder profiles;
    bool there = false;
    std::string awaited;  // while gone: the name awaited in its parent's watch
};

struct watch_entry {
    int wd;
    watch_role role;
    std::size_t folder;  // in `folders`
};

int watch_fd = -1;
std::vector<folder_state> folders;
// One entry a role: one inode (one wd) may be a folder's, and the parent
// that another gone folder waits in, or the folder of two watched paths.
std::vector<watch_entry> watches;

std::string joined(const std::string& folder, const std::string& name) { return folder + "/" + name; }

bool is_folder_there(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool holds(int wd) {
    return std::any_of(watches.begin(), watches.end(), [wd](const watch_entry& w) { return w.wd == wd; });
}

// Adds to whatever the inode's watch asks already (IN_MASK_ADD), as one
// inode may have several roles. true when the path could be watched.
bool add_watch(const std::string& path, unsigned mask, watch_role role, std::size_t folder) {
    int wd = inotify_add_watch(watch_fd, path.c_str(), mask | IN_MASK_ADD);
    if (wd < 0) return false;
    bool known = std::any_of(watches.begin(), watches.end(), [&](const watch_entry& w) {
        return w.wd == wd && w.role == role && w.folder == folder;
    });
    if (!known) watches.push_back({wd, role, folder});
    return true;
}

// The files named, and each regular file of a folder of profiles that is
// one of them by its name.
void watch_profiles_in(std::size_t index) {
    const watched_folder& folder = folders[index].profiles;
    for (const std::string& name : folder.names)
        add_watch(joined(folder.path, name), file_mask, watch_role::file, index);
    if (!folder.every_ini) return;
    std::error_code no_throw;
    for (std::filesystem::directory_iterator it(folder.path, no_throw), end; !no_throw && it != end;
         it.increment(no_throw)) {
        std::string name = it->path().filename().string();
        if (names_a_profile(folder, name) && it->is_regular_file(no_throw))
            add_watch(joined(folder.path, name), file_mask, watch_role::file, index);
    }
}

// Watches folder `index` as its path is now: the folder and its profiles,
// and the folders above it for their own going, when it is there; else the
// nearest folder above it that is, for the name on the way down.
void make_watches(std::size_t index) {
    folder_state& folder = folders[index];
    std::vector<watch_entry> old;
    auto take_off = [&] {
        auto of_this_folder = [index](const watch_entry& w) { return w.folder == index; };
        std::copy_if(watches.begin(), watches.end(), std::back_inserter(old), of_this_folder);
        watches.erase(std::remove_if(watches.begin(), watches.end(), of_this_folder), watches.end());
        folder.awaited.clear();
    };
    folder.there = false;
    // A folder on the way down may be made between the look and the watch
    // of the one above it, where its making is not seen then: looked at
    // once more after the watch, and the watch made lower down.
    for (int look = 0; look < max_looks && !folder.there; ++look) {
        take_off();
        if (add_watch(folder.profiles.path, folder_mask, watch_role::folder, index)) {
            folder.there = true;
            watch_profiles_in(index);
            for (const folder_parent& parent : folder_parents(folder.profiles.path, "/")) {
                add_watch(parent.folder, above_mask, watch_role::above, index);
                std::string on_the_way = joined(parent.folder, parent.name);
                if (is_link(on_the_way)) add_watch(on_the_way, link_mask, watch_role::above, index);
            }
            break;
        }
        bool waiting = false;
        for (const folder_parent& parent : folder_parents(folder.profiles.path, "/")) {
            if (!add_watch(parent.folder, parent_mask, watch_role::parent, index)) continue;
            folder.awaited = parent.name;
            waiting = !is_folder_there(joined(parent.folder, parent.name));
            break;
        }
        if (waiting) break;
    }
    // A watch above that was looked past.
    for (const watch_entry& w : old)
        if (!holds(w.wd)) inotify_rm_watch(watch_fd, w.wd);
}

// Set by the events of one read: every watch is to be made again once
// they are all read.
bool watches_due = false;

// On a fresh descriptor: each inode's watch asks what its roles ask now and
// no more (IN_MASK_ADD only ever adds, and a folder above that was waited
// in would go on waking for every file made there), and the old one's
// events, all to be read again anyway, go with it.
void make_every_watch() {
    if (watch_fd >= 0) close(watch_fd);
    watches.clear();
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0) return;
    for (std::size_t i = 0; i < folders.size(); ++i) make_watches(i);
}

// What one event says: true when it concerns a profile. A watched folder
// that went, a folder above one that went, the name awaited made: every
// watch is due to be made again.
bool profile_news(const inotify_event& e) {
    // Events were lost: every watch is made again (a file made meanwhile
    // has none), and every profile is to be read.
    if (e.mask & IN_Q_OVERFLOW) {
        watches_due = true;
        return true;
    }
    bool news = false;
    // Entries added on the way (a new profile's watch) come after `count`.
    const std::size_t count = watches.size();
    for (std::size_t i = 0; i < count; ++i) {
        const watch_entry w = watches[i];
        if (w.wd != e.wd) continue;
        const folder_state& folder = folders[w.folder];
        if (e.mask & gone_mask) {
            // A file's watch goes with the file, whose name's removal rang
            // already; a folder's, or one above it, is made anew.
            if (w.role != watch_role::file) watches_due = true;
            continue;
        }
        if (w.role == watch_role::above) {
            continue;  // another role's news, where one inode has two
        } else if (w.role == watch_role::file) {
            news = true;
        } else if (w.role == watch_role::parent) {
            if (e.len && folder.awaited == e.name) watches_due = true;
        } else if (e.len && names_a_profile(folder.profiles, e.name)) {
            // A profile that came, or came back under its name: its own
            // writes are news from now on.
            if (e.mask & (IN_CREATE | IN_MOVED_TO))
                add_watch(joined(folder.profiles.path, e.name), file_mask, watch_role::file, w.folder);
            news = true;
        }
    }
    // A file watch that went is forgotten; its number is not reused soon.
    if (e.mask & IN_IGNORED)
        watches.erase(std::remove_if(watches.begin(), watches.end(),
                                     [&](const watch_entry& w) { return w.wd == e.wd && w.role == watch_role::file; }),
                      watches.end());
    return news;
}

}  // namespace

int folder_watch_fd() { return watch_fd; }

bool folder_news() {
    if (watch_fd < 0) return false;
    // Every event is read, also after one that was news, so that none is
    // left to wake the next wait.
    bool news = read_inotify_events(watch_fd, profile_news);
    if (!watches_due) return news;
    watches_due = false;
    make_every_watch();
    // Whatever went or came, the profiles are read again: a save made while
    // the watches were made anew is read with them.
    return true;
}

}  // namespace linux_input

void watch_folders(const std::vector<watched_folder>& folders) {
    using namespace linux_input;
    for (const watched_folder& folder : folders) linux_input::folders.push_back({folder, false, {}});
    // Without inotify, a save takes effect at the next start.
    make_every_watch();
}
