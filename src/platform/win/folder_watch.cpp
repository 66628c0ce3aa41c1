// The profiles' folders on Windows: a read of each folder's changes (files
// created, renamed, deleted, written or resized in it), whose names say
// whether a profile changed. The program reads its profiles again only
// then. Beside it, a read of the folder above it for folder names alone
// (made, renamed, deleted): the folder's own read says nothing when the
// folder itself is deleted or moved away (under Wine it waits on for
// ever), and while it is gone the nearest folder above it that is there
// is read, for the name on the way down. Folder names come and go seldom,
// so that read costs nothing while nothing happens, as the other does.
#include "folder_watch.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/folder_parents.h"
#include "platform/platform_extras.h"

namespace {

const DWORD news = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
const DWORD folder_names = FILE_NOTIFY_CHANGE_DIR_NAME;
// How often a folder's reads are made again at once while the folders on
// the way down to it are being made.
const int max_looks = 16;

// One read of a folder's changes going at a time.
struct change_read {
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE done = nullptr;  // the read's event, kept while the program runs
    OVERLAPPED overlapped = {};
    bool going = false;
    // FILE_NOTIFY_INFORMATION records, DWORD-aligned. Where more changed
    // than they hold, the read gives nothing and says so: read all again.
    DWORD records[4096] = {};
};

struct folder_read {
    watched_folder profiles;
    std::wstring path;  // for the long form of a short name
    change_read changes;
    change_read above;     // the nearest folder above that is there
    std::wstring awaited;  // the name in it on the way down
    bool resting = false;
    DWORD rest_since = 0;  // GetTickCount's
};

std::vector<std::unique_ptr<folder_read>> reads;
std::vector<HANDLE> waiting;           // the events of the reads going
std::vector<folder_read*> waited;      // their folders, in the same order
std::vector<bool> waited_above;        // whether each is the read of the folder above

std::wstring wide(const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], length);
    return out;
}

// The name in the system's code page, as the profiles' paths are.
std::string narrow(const wchar_t* name, int length) {
    int size = WideCharToMultiByte(CP_ACP, 0, name, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, length, &out[0], size, nullptr, nullptr);
    return out;
}

// Windows may give a file's short name (PROFIL~1.INI) instead of its long
// one: a name with a ~ that names no profile is looked up; one that is gone
// cannot be, and counts.
bool names_a_profile_here(const folder_read& read, const wchar_t* name, int length) {
    std::wstring given(name, static_cast<size_t>(length));
    if (names_a_profile(read.profiles, narrow(given.data(), length))) return true;
    if (given.find(L'~') == std::wstring::npos) return false;
    std::wstring full = read.path + L"\\" + given;
    wchar_t long_path[MAX_PATH];
    DWORD got = GetLongPathNameW(full.c_str(), long_path, MAX_PATH);
    if (got == 0 || got >= MAX_PATH) return true;
    std::wstring long_name(long_path);
    size_t slash = long_name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) long_name.erase(0, slash + 1);
    return names_a_profile(read.profiles, narrow(long_name.data(), static_cast<int>(long_name.size())));
}

bool start_read(change_read& read, DWORD filter) {
    // The event resets itself as a wait takes it: one call less a read.
    read.overlapped = OVERLAPPED{};
    read.overlapped.hEvent = read.done;
    read.going = ReadDirectoryChangesW(read.folder, read.records, sizeof read.records, FALSE, filter, nullptr,
                                       &read.overlapped, nullptr) != 0;
    return read.going;
}

HANDLE open_folder(const std::string& path) {
    // The paths are in the system's code page, as the command line gave
    // them and as the profiles are opened.
    return CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
}

// Opens `path` and starts a read of it; false when it cannot be watched.
bool open_read(change_read& read, const std::string& path, DWORD filter) {
    if (!read.done) read.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!read.done) return false;
    read.folder = open_folder(path);
    if (read.folder == INVALID_HANDLE_VALUE) return false;
    if (start_read(read, filter)) return true;
    CloseHandle(read.folder);
    read.folder = INVALID_HANDLE_VALUE;
    return false;
}

// Closing the handle lets a deleted folder go at once. A read going is
// cancelled first, and its end awaited, so that nothing more is written to
// its records or sets its event.
void close_read(change_read& read) {
    if (read.folder == INVALID_HANDLE_VALUE) return;
    if (read.going) {
        DWORD bytes = 0;
        CancelIo(read.folder);
        GetOverlappedResult(read.folder, &read.overlapped, &bytes, TRUE);
    }
    CloseHandle(read.folder);
    read.folder = INVALID_HANDLE_VALUE;
    read.going = false;
}

bool is_folder_there(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the open handle `folder` is what `path` leads to now.
bool path_leads_to(HANDLE folder, const std::string& path) {
    HANDLE now = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (now == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = GetFileInformationByHandle(folder, &a) && GetFileInformationByHandle(now, &b) &&
                a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(now);
    return same;
}

// Watches the folder as its path is now: its changes when it is there, and
// the nearest folder above it that is there, for the name on the way down.
// true when that changed what is read: the folder went, came, or the path
// leads to another one now; its profiles are to be read.
bool make_watches(folder_read& read) {
    bool was_there = read.changes.folder != INVALID_HANDLE_VALUE;
    bool same = was_there && path_leads_to(read.changes.folder, read.profiles.path);
    if (!same) close_read(read.changes);
    close_read(read.above);
    bool there = same;
    // A folder on the way down may be made between the look and the read
    // of the one above it, which does not see its making then: looked at
    // once more after the read starts, and the read made lower down.
    for (int look = 0; look < max_looks; ++look) {
        if (!there) there = open_read(read.changes, read.profiles.path, news);
        bool waiting = false;
        for (const folder_parent& parent : folder_parents(read.profiles.path, "\\/")) {
            if (!open_read(read.above, parent.folder, folder_names)) continue;
            read.awaited = wide(parent.name);
            char last = parent.folder.back();
            waiting = !is_folder_there(parent.folder + (last == '\\' || last == '/' ? "" : "\\") + parent.name);
            break;
        }
        if (there || waiting) break;
        close_read(read.above);
    }
    if (!same) read.resting = false;
    return !same && (was_there || there);
}

// Whether a read of folder names names the one awaited (or a short name,
// which might be it).
bool names_the_awaited(const folder_read& read) {
    const BYTE* at = reinterpret_cast<const BYTE*>(read.above.records);
    for (;;) {
        const FILE_NOTIFY_INFORMATION& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
        std::wstring name(record.FileName, record.FileNameLength / sizeof(WCHAR));
        if (lstrcmpiW(name.c_str(), read.awaited.c_str()) == 0 || name.find(L'~') != std::wstring::npos) return true;
        if (!record.NextEntryOffset) return false;
        at += record.NextEntryOffset;
    }
}

}  // namespace

void watch_folders(const std::vector<watched_folder>& folders) {
    // One wait takes at most MAXIMUM_WAIT_OBJECTS handles, one of which a
    // message wait keeps for itself; each folder has two reads.
    const size_t most = (MAXIMUM_WAIT_OBJECTS - 1) / 2;
    for (const watched_folder& folder : folders) {
        if (reads.size() == most) break;
        std::unique_ptr<folder_read> read(new folder_read);
        read->profiles = folder;
        read->path = wide(folder.path);
        make_watches(*read);
        reads.push_back(std::move(read));
    }
}

bool folders_watched() {
    for (const auto& read : reads)
        if (read->changes.folder != INVALID_HANDLE_VALUE || read->above.folder != INVALID_HANDLE_VALUE) return true;
    return false;
}

bool arm_folders() {
    waiting.clear();
    waited.clear();
    waited_above.clear();
    bool news_now = false;
    DWORD now = GetTickCount();
    for (const auto& read : reads) {
        if (read->resting && now - read->rest_since >= busy_folder_rest_ms) read->resting = false;
        // A read that can be started no more: the folder it reads went.
        bool failed = (read->changes.folder != INVALID_HANDLE_VALUE && !read->changes.going && !read->resting &&
                       !start_read(read->changes, news)) ||
                      (read->above.folder != INVALID_HANDLE_VALUE && !read->above.going &&
                       !start_read(read->above, folder_names));
        if (failed) news_now |= make_watches(*read);
        for (bool above : {false, true}) {
            const change_read& r = above ? read->above : read->changes;
            if (!r.going) continue;
            waiting.push_back(r.done);
            waited.push_back(read.get());
            waited_above.push_back(above);
        }
    }
    return news_now;
}

const HANDLE* folder_handles() { return waiting.data(); }

DWORD folder_handle_count() { return static_cast<DWORD>(waiting.size()); }

bool folder_news(DWORD index) {
    if (index >= waited.size()) return false;
    folder_read& read = *waited[index];
    bool above = waited_above[index];
    // Waited on no more until it is read again.
    waiting.erase(waiting.begin() + index);
    waited.erase(waited.begin() + index);
    waited_above.erase(waited_above.begin() + index);
    change_read& changes = above ? read.above : read.changes;
    changes.going = false;
    DWORD bytes = 0;
    bool got = GetOverlappedResult(changes.folder, &changes.overlapped, &bytes, FALSE) != 0;
    if (above) {
        // The name on the way down made, renamed or deleted, or a read that
        // cannot tell (too much changed, the folder above went): the
        // folder's watches are made anew, which rings when it was or is
        // there. Other folder names there change nothing.
        if (got && bytes && !names_the_awaited(read)) return false;
        return make_watches(read);
    }
    // A failed read (ERROR_NOTIFY_ENUM_DIR: too much changed; the folder
    // went) and an empty one cannot tell what changed: all is read again,
    // from the folder the path leads to now.
    if (!got || bytes == 0) {
        make_watches(read);
        return true;
    }
    const BYTE* at = reinterpret_cast<const BYTE*>(read.changes.records);
    for (;;) {
        const FILE_NOTIFY_INFORMATION& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
        if (names_a_profile_here(read, record.FileName, static_cast<int>(record.FileNameLength / sizeof(WCHAR))))
            return true;
        if (!record.NextEntryOffset) break;
        at += record.NextEntryOffset;
    }
    read.resting = true;
    read.rest_since = GetTickCount();
    return false;
}
