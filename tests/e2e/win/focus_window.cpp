// A program with a window of its own that takes the keyboard focus when the
// tests tell it to, as a game does when the player switches to it. The
// runner copies it under the names the profiles' `program` lines match.
//
//   focus_window.exe FOLDER
//
// Commands come as files in FOLDER named after the program's own file name:
// NAME.cmd holding `focus` (the window brings itself to the foreground) or
// `quit`; the runner writes it under another name and renames it, so that it
// is whole when it appears. What it did goes to NAME.log, one line each,
// "<ms> ready|focused|not focused|quit", the time on the performance counter
// (the key recorder's clock; for `focus` the moment it began to take the
// foreground). Ends on `quit`, or after ten minutes; a window
// that has the foreground then gives it back to the desktop, as Windows does
// when a focused window closes (under Wine no window would have it, and Wine
// then delivers no Raw Input at all).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string folder, name;
HWND window = nullptr;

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
    std::FILE* f = std::fopen((folder + "\\" + name + ".log").c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%.1f %s\n", at, what);
    std::fclose(f);
}

// The command waiting for this program, or "" (taken: the file goes).
std::string take_command() {
    std::string path = folder + "\\" + name + ".cmd";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return "";
    char text[64] = {};
    std::fgets(text, sizeof text, f);
    std::fclose(f);
    DeleteFileA(path.c_str());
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: focus_window FOLDER\n");
        return 2;
    }
    folder = argv[1];
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    name = std::string(exe, n).substr(std::string(exe, n).find_last_of("\\/") + 1);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = instance;
    window_class.lpszClassName = "hatkeys test window";
    RegisterClassA(&window_class);
    window = CreateWindowExA(0, window_class.lpszClassName, name.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                             nullptr, nullptr, instance, nullptr);
    if (!window) {
        std::fprintf(stderr, "focus_window: no window, error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 3;
    }
    HANDLE changes = FindFirstChangeNotificationA(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (changes == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "focus_window: cannot watch %s\n", folder.c_str());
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
            if (command == "quit") break;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (GetTickCount() - started > 10 * 60 * 1000) break;
    }
    if (GetForegroundWindow() == window) SetForegroundWindow(GetDesktopWindow());
    DestroyWindow(window);
    say("quit", now_ms());
    return 0;
}
