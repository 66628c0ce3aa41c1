// The profiles' folders on Windows: a read of each folder's changes (files
// created, renamed, deleted, written or resized in it), whose names say
// whether a profile changed. The program reads its profiles again only
// then.
#include "folder_watch.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/platform_extras.h"

namespace {

const DWORD news = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

struct folder_read {
    watched_folder profiles;
    std::wstring path;  // for the long form of a short name
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE done = nullptr;  // the read's event
    OVERLAPPED overlapped = {};
    bool going = false;
    bool resting = false;
    DWORD rest_since = 0;  // GetTickCount's
    // FILE_NOTIFY_INFORMATION records, DWORD-aligned. Where more changed
    // than they hold, the read gives nothing and says so: read all again.
    DWORD records[4096] = {};
};

std::vector<std::unique_ptr<folder_read>> reads;
std::vector<HANDLE> waiting;       // the events of the reads going
std::vector<folder_read*> waited;  // their reads, in the same order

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

bool start_read(folder_read& read) {
    // The event resets itself as a wait takes it: one call less a read.
    read.overlapped = OVERLAPPED{};
    read.overlapped.hEvent = read.done;
    read.going = ReadDirectoryChangesW(read.folder, read.records, sizeof read.records, FALSE, news, nullptr,
                                       &read.overlapped, nullptr) != 0;
    return read.going;
}

void close_read(folder_read& read) {
    CloseHandle(read.folder);
    CloseHandle(read.done);
    read.folder = INVALID_HANDLE_VALUE;
    read.done = nullptr;
}

}  // namespace

void watch_folders(const std::vector<watched_folder>& folders) {
    // One wait takes at most MAXIMUM_WAIT_OBJECTS handles, one of which a
    // message wait keeps for itself.
    const size_t most = MAXIMUM_WAIT_OBJECTS - 1;
    for (const watched_folder& folder : folders) {
        if (reads.size() == most) break;
        std::unique_ptr<folder_read> read(new folder_read);
        read->profiles = folder;
        // The paths are in the system's code page, as the command line gave
        // them and as the profiles are opened.
        read->path = wide(folder.path);
        read->folder = CreateFileA(folder.path.c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        // A folder that cannot be watched is read again only at the next
        // start.
        if (read->folder == INVALID_HANDLE_VALUE) continue;
        read->done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!read->done || !start_read(*read)) {
            if (read->done) CloseHandle(read->done);
            CloseHandle(read->folder);
            continue;
        }
        reads.push_back(std::move(read));
    }
}

bool folders_watched() {
    for (const auto& read : reads)
        if (read->folder != INVALID_HANDLE_VALUE) return true;
    return false;
}

void arm_folders() {
    waiting.clear();
    waited.clear();
    DWORD now = GetTickCount();
    for (const auto& read : reads) {
        if (read->folder == INVALID_HANDLE_VALUE) continue;
        if (read->resting && now - read->rest_since < busy_folder_rest_ms) continue;
        read->resting = false;
        // The folder itself went: its reads fail from now on.
        if (!read->going && !start_read(*read)) {
            close_read(*read);
            continue;
        }
        waiting.push_back(read->done);
        waited.push_back(read.get());
    }
}

const HANDLE* folder_handles() { return waiting.data(); }

DWORD folder_handle_count() { return static_cast<DWORD>(waiting.size()); }

bool folder_news(DWORD index) {
    if (index >= waited.size()) return false;
    folder_read& read = *waited[index];
    // Waited on no more until it is read again.
    waiting.erase(waiting.begin() + index);
    waited.erase(waited.begin() + index);
    read.going = false;
    DWORD bytes = 0;
    // A failed read (ERROR_NOTIFY_ENUM_DIR: too much changed; the folder
    // went) and an empty one cannot tell what changed.
    if (!GetOverlappedResult(read.folder, &read.overlapped, &bytes, FALSE) || bytes == 0) return true;
    const BYTE* at = reinterpret_cast<const BYTE*>(read.records);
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
