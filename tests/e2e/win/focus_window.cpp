// A program with a window of its own that takes the keyboard focus when the
// tests tell it to, as a game does when the player switches to it. The
// runner copies it under the names the profiles' `program` lines match.
//
//   focus_window.exe FOLDER [HOST]
//
// With HOST its window is a child window inside the top-level window of the
// program HOST (its title is its program's file name), as a Store app's
// window is inside ApplicationFrameHost.exe's. Names may be any Unicode.
//
// Commands come as files in FOLDER named after the program's own file name:
// NAME.cmd holding `focus` (the window brings itself to the foreground),
// `close` (the window goes, the program stays), `claim PID|self` (the
// program takes hatkeys's claim of the session, Local\hatkeys-session, as
// another program could take its name first, and writes PID there, or its
// own process id; "claimed" or "not claimed") or `quit`; the runner writes
// it under another name and renames it, so that it
// is whole when it appears. What it did goes to NAME.log, one line each,
// "<ms> ready|focused|not focused|closed[, no foreground]|quit", the time on
// the performance counter
// (the key recorder's clock; for `focus` the moment it began to take the
// foreground). Ends on `quit`, or after ten minutes; a window
// that has the foreground then gives it back to the desktop, as Windows does
// when a focused window closes (under Wine no window would have it, and Wine
// then delivers no Raw Input at all).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring folder, name;
HWND window = nullptr;
const wchar_t* const window_class_name = L"hatkeys test window";

double now_ms() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void say(const char* what, double at) {
    std::FILE* f = _wfopen((folder + L"\\" + name + L".log").c_str(), L"a");
    if (!f) return;
    std::fprintf(f, "%.1f %s\n", at, what);
    std::fclose(f);
}

// The command waiting for this program, or "" (taken: the file goes).
std::string take_command() {
    std::wstring path = folder + L"\\" + name + L".cmd";
    std::FILE* f = _wfopen(path.c_str(), L"r");
    if (!f) return "";
    char text[64] = {};
    std::fgets(text, sizeof text, f);
    std::fclose(f);
    DeleteFileW(path.c_str());
    std::string command(text);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
    return command;
}

// A window brings itself to the foreground more surely than another
// process pushes it there; activating it first leaves no moment without a
// foreground window.
void focus() {
    double at = now_ms();
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    SetForegroundWindow(window);
    say(GetForegroundWindow() == window ? "focused" : "not focused", at);
}

// The window goes as a game's does that ends or crashes, leaving the
// foreground to no window until another takes it (Windows gives it to
// another window at once; Wine to none).
void close() {
    double at = now_ms();
    DestroyWindow(window);
    window = nullptr;
    say(GetForegroundWindow() ? "closed" : "closed, no foreground", at);
}

// The claim's object, held until the program ends.
HANDLE claim_mapping = nullptr;

// The object hatkeys makes to claim the session, with `pid` in it as the
// holder's process id (the record hatkeys reads: one LONG).
void claim(const std::string& pid) {
    double at = now_ms();
    if (!claim_mapping)
        claim_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                           L"Local\\hatkeys-session");
    void* view = claim_mapping ? MapViewOfFile(claim_mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG)) : nullptr;
    if (!view) {
        say("not claimed", at);
        return;
    }
    LONG id = pid == "self" ? static_cast<LONG>(GetCurrentProcessId()) : std::strtol(pid.c_str(), nullptr, 10);
    InterlockedExchange(static_cast<volatile LONG*>(view), id);
    UnmapViewOfFile(view);
    say("claimed", at);
}

std::wstring wide(const char* text) {
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], size);
    out.resize(out.size() - 1);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: focus_window FOLDER [HOST]\n");
        return 2;
    }
    folder = wide(argv[1]);
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    name = std::wstring(exe, n);
    name.erase(0, name.find_last_of(L"\\/") + 1);

    HWND host = nullptr;
    if (argc == 3) {
        host = FindWindowW(window_class_name, wide(argv[2]).c_str());
        if (!host) {
            std::fprintf(stderr, "focus_window: no window of %s to go inside\n", argv[2]);
            return 5;
        }
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = instance;
    window_class.lpszClassName = window_class_name;
    RegisterClassW(&window_class);
    DWORD style = host ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    window = CreateWindowExW(0, window_class_name, name.c_str(), style, 0, 0, 320, 240, host, nullptr, instance,
                             nullptr);
    if (!window) {
        std::fprintf(stderr, "focus_window: no window, error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 3;
    }
    HANDLE changes = FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (changes == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "focus_window: cannot watch %s\n", argv[1]);
        return 4;
    }
    say("ready", now_ms());
    DWORD started = GetTickCount();
    for (;;) {
        DWORD result = MsgWaitForMultipleObjects(1, &changes, FALSE, 1000, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) {
            FindNextChangeNotification(changes);
            std::string command = take_command();
            if (command == "focus") focus();
            if (command == "close") close();
            if (command.compare(0, 6, "claim ") == 0) claim(command.substr(6));
            if (command == "quit") break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (GetTickCount() - started > 10 * 60 * 1000) break;
    }
    if (window && GetForegroundWindow() == window) SetForegroundWindow(GetDesktopWindow());
    if (window) DestroyWindow(window);
    say("quit", now_ms());
    return 0;
}
