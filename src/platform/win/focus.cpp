// Which program has the keyboard focus on Windows: the process of the
// foreground window, by its image's file name. The foreground event ends the
// loop's wait at once where Windows sends it; every pass also compares the
// foreground window with the last one (while the stick rests, once a
// second), since exclusive-fullscreen games and Wine send no event, and
// reads the process only when it changed.
#include "focus.h"

#include "platform/platform_extras.h"

namespace {

bool watching = false;
bool event_came = false;     // for the wait, which it ends
bool event_unasked = false;  // for the pass: a foreground event since the last answer

// How long an answer holds while the stick rests and no event comes: the
// profile's line of a switch made at rest may come that much later.
const DWORD focus_recheck_ms = 1000;
bool asked = false;
DWORD asked_at = 0;

HWND last_window = nullptr;
bool last_settled = false;  // false: read the window again at the next pass
focus_info last_focus;

void CALLBACK on_foreground(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    event_came = true;
    event_unasked = true;
}

std::string utf8(const wchar_t* text, int length) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "";
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

struct handle_closer {
    HANDLE handle;
    ~handle_closer() {
        if (handle) CloseHandle(handle);
    }
};

// The mandatory integrity level of a process (its token's label, a RID such
// as SECURITY_MANDATORY_MEDIUM_RID); false when its token cannot be read.
bool integrity_level(HANDLE process, DWORD& level) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
    handle_closer closer{token};
    union {
        TOKEN_MANDATORY_LABEL label;
        BYTE bytes[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
    } data;
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenIntegrityLevel, &data, sizeof data, &size)) return false;
    PSID sid = data.label.Label.Sid;
    UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return false;
    level = *GetSidSubAuthority(sid, count - 1u);
    return true;
}

// 1 when `process` runs at a higher integrity level than this program, whose
// injected keys Windows then drops without an error. A token that cannot be
// read, where the process itself could be opened for its name, belongs to a
// process that denies this program what it allows a program of its own
// level: taken as higher when it also refuses the ordinary query right,
// which Windows refuses to any lower level.
bool above_this_program(HANDLE process, DWORD id) {
    static DWORD own_level = [] {
        DWORD level = SECURITY_MANDATORY_MEDIUM_RID;
        integrity_level(GetCurrentProcess(), level);
        return level;
    }();
    DWORD level = 0;
    if (integrity_level(process, level)) return level > own_level;
    handle_closer full{OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id)};
    return !full.handle && GetLastError() == ERROR_ACCESS_DENIED;
}

// The file name of process `id`'s image ("DCS.exe") and whether it runs
// above this program; false when its name cannot be read (a protected
// process, one that ended).
bool read_process(DWORD id, std::string& name, bool& above) {
    handle_closer process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)};
    if (!process.handle) return false;
    wchar_t path[MAX_PATH * 2];
    DWORD length = sizeof path / sizeof path[0];
    if (!QueryFullProcessImageNameW(process.handle, 0, path, &length) || length == 0) return false;
    DWORD start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
    name = utf8(path + start, static_cast<int>(length - start));
    above = above_this_program(process.handle, id);
    return !name.empty();
}

// A Store app's top-level window belongs to the frame host, and the app's
// own window is a child of it in another process.
const char* const frame_host = "ApplicationFrameHost.exe";

struct child_search {
    DWORD host;
    DWORD found;
};

BOOL CALLBACK look_at_child(HWND child, LPARAM data) {
    child_search* search = reinterpret_cast<child_search*>(data);
    DWORD id = 0;
    GetWindowThreadProcessId(child, &id);
    if (id == 0 || id == search->host) return TRUE;
    search->found = id;
    return FALSE;
}

// What the focus is when `window` has it; `settled` false where it may
// still change without another window taking the focus (a frame host
// whose app has no window in it yet).
focus_info focus_of(HWND window, bool& settled) {
    settled = true;
    focus_info focus;
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    std::string name;
    bool above = false;
    if (id == 0 || !read_process(id, name, above)) return focus;
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, frame_host, -1) == CSTR_EQUAL) {
        child_search search = {id, 0};
        EnumChildWindows(window, look_at_child, reinterpret_cast<LPARAM>(&search));
        if (search.found == 0) {
            settled = false;
        } else if (!read_process(search.found, name, above)) {
            return focus;
        }
    }
    focus.known = true;
    focus.shown = name;
    focus.names = {name};
    focus.above_us = above;
    return focus;
}

}  // namespace

std::string start_focus_watch() {
    // A service, or a task set to run whether the player is logged on or
    // not, runs on a window station of its own, whose desktop nobody sees:
    // no window of the player's has the focus there, and the keys sent
    // there reach none.
    USEROBJECTFLAGS station = {};
    if (GetUserObjectInformationA(GetProcessWindowStation(), UOI_FLAGS, &station, sizeof station, nullptr) &&
        !(station.dwFlags & WSF_VISIBLE))
        return "hatkeys runs outside the player's desktop (as a service, or as a task that runs whether the user "
               "is logged on or not), so which program has the keyboard focus cannot be told, and its keys reach "
               "no game: start it at login from the Startup folder instead";
    // On the loop's thread: the event comes to the thread that set the hook,
    // while it takes its messages. The hook lasts as long as the process,
    // which removes it when it ends; where it cannot be set, the pass's own
    // check follows the focus all the same.
    SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, on_foreground, 0, 0,
                    WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    watching = true;
    return "";
}

const focus_info& current_focus() {
    asked = true;
    asked_at = GetTickCount();
    event_unasked = false;
    HWND window = GetForegroundWindow();
    // No foreground window: the activation is moving from one window to
    // another (Alt+Tab, a window closing). The last answer holds until a
    // window has the focus again.
    if (window == nullptr || (window == last_window && last_settled)) return last_focus;
    last_window = window;
    last_focus = focus_of(window, last_settled);
    return last_focus;
}

// Under Wine GetForegroundWindow is a round trip to the wineserver, a
// wake-up of its own each pass; on Windows it costs next to nothing, and the
// foreground event comes for all but exclusive-fullscreen games.
bool focus_check_may_wait() { return asked && !event_unasked && GetTickCount() - asked_at < focus_recheck_ms; }

DWORD focus_wake_mask() { return watching ? QS_ALLINPUT : 0; }

bool take_focus_event() {
    bool came = event_came;
    event_came = false;
    return came;
}

std::string folded_name(std::string name) {
    int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (length <= 0) return name;  // not UTF-8: compared as it is
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), &wide[0], length);
    CharLowerBuffW(&wide[0], static_cast<DWORD>(length));
    return utf8(wide.data(), length);
}
