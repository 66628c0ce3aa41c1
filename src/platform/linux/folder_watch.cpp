#include "folder_watch.h"

#include <sys/inotify.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "inotify_events.h"
#include "platform/platform_extras.h"

namespace linux_input {

namespace {

// A folder: the names in it that come and go. IN_CLOSE_WRITE is asked of
// the profile files alone, so that another file written in their folder
// does not wake the wait.
const unsigned folder_mask = IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
// A profile: read again once its writer has closed it, not at each write.
const unsigned file_mask = IN_CLOSE_WRITE;

const int file_watch = -1;

int watch_fd = -1;
std::vector<watched_folder> folders;
// Each watch descriptor with the index in `folders` of the folder it
// watches, or file_watch for a profile file.
std::vector<std::pair<int, int>> watches;

int folder_of(int wd) {
    for (const auto& w : watches)
        if (w.first == wd) return w.second;
    return file_watch;
}

void forget(int wd) {
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [wd](const std::pair<int, int>& w) { return w.first == wd; }),
                  watches.end());
}

void watch_file(const std::string& path) {
    int wd = inotify_add_watch(watch_fd, path.c_str(), file_mask);
    if (wd >= 0 && std::none_of(watches.begin(), watches.end(),
                                [wd](const std::pair<int, int>& w) { return w.first == wd; }))
        watches.emplace_back(wd, file_watch);
}

std::string joined(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Each regular file of the folder that is one of its profiles by its name.
void watch_profiles_in(const watched_folder& folder) {
    std::error_code no_throw;
    for (std::filesystem::directory_iterator it(folder.path, no_throw), end; !no_throw && it != end;
         it.increment(no_throw)) {
        std::string name = it->path().filename().string();
        if (names_a_profile(folder, name) && it->is_regular_file(no_throw)) watch_file(joined(folder.path, name));
    }
}

// What one event says: true when it concerns a profile.
bool profile_news(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) return true;
    int folder = folder_of(e.wd);
    if (e.mask & IN_IGNORED) {
        forget(e.wd);
        // A folder that went rings once more; a file's watch goes with the
        // file, whose name's removal rang already.
        return folder != file_watch;
    }
    if (folder == file_watch) return true;
    const watched_folder& watched = folders[static_cast<std::size_t>(folder)];
    if (!e.len || !names_a_profile(watched, e.name)) return false;
    // A profile that came, or came back under its name: its own writes are
    // news from now on.
    if (e.mask & (IN_CREATE | IN_MOVED_TO)) watch_file(joined(watched.path, e.name));
    return true;
}

}  // namespace

int folder_watch_fd() { return watch_fd; }

bool folder_news() {
    if (watch_fd < 0) return false;
    // Every event is read, also after one that was news, so that none is
    // left to wake the next wait.
    return read_inotify_events(watch_fd, profile_news);
}

}  // namespace linux_input

void watch_folders(const std::vector<watched_folder>& folders) {
    using namespace linux_input;
    if (watch_fd < 0) watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0) return;  // no inotify: a save takes effect at the next start
    for (const watched_folder& folder : folders) {
        int wd = inotify_add_watch(watch_fd, folder.path.c_str(), folder_mask);
        if (wd < 0) continue;
        // Two paths of one folder share its descriptor: its names are both's.
        int index = folder_of(wd);
        if (index == file_watch) {
            index = static_cast<int>(linux_input::folders.size());
            linux_input::folders.push_back({folder.path, false, {}});
            watches.emplace_back(wd, index);
        }
        watched_folder& watched = linux_input::folders[static_cast<std::size_t>(index)];
        watched.every_ini |= folder.every_ini;
        watched.names.insert(watched.names.end(), folder.names.begin(), folder.names.end());
        for (const std::string& name : folder.names) watch_file(joined(folder.path, name));
        if (folder.every_ini) watch_profiles_in(folder);
    }
}
