// Starts a console program as Explorer or a shortcut would, or as a command
// typed in an open console, for the end-to-end tests; headless under Wine.
//
//   console_launcher own|shared STDOUT STDERR PROGRAM [ARGS...]
//
// own: the program gets a console of its own and that console is its input;
// its output goes to the files. When its standard error shows "Press any key
// to close this window.", the launcher checks that it keeps waiting for a
// second, then writes one key into its console and waits for it to end.
// shared: the launcher takes that console itself and starts the program in
// it, so that the console has two processes, as when a player types the
// command in a console window.
// minimised: as own, but the console has a window (Wine needs a display
// driver for it, its null one will do), minimised before the program starts,
// as a shortcut set to "Run: Minimized" starts it. When the message shows,
// the launcher says whether the window is still minimised.
//
// Exits with the program's exit status; 90 and above for its own failures.
// What it saw goes to its own standard output, one line each:
//   waited for a key        the program kept waiting after the message
//   ended on the key        and ended within 5 s of the key
//   minimised HWND          (minimised) the window, by its handle in hex, was
//                           minimised at the start
//   restored                (minimised) it was not any more at the message
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "quoted.h"

namespace {

const char* const press_any_key = "Press any key to close this window.";

HANDLE open_output(const char* path) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool file_holds(const char* path, const char* text) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::string all;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
    std::fclose(f);
    return all.find(text) != std::string::npos;
}

// Starts command_line with its input on the console (a null handle in
// STARTUPINFO, which the new console fills) and its output in the files.
bool start(std::string command_line, DWORD flags, HANDLE input, HANDLE out, HANDLE err,
           PROCESS_INFORMATION& pi) {
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input;
    si.hStdOutput = out;
    si.hStdError = err;
    return CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi);
}

bool write_key(DWORD pid) {
    FreeConsole();
    if (!AttachConsole(pid)) return false;
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD keys[2];
    std::memset(keys, 0, sizeof keys);
    keys[0].EventType = KEY_EVENT;
    keys[0].Event.KeyEvent.bKeyDown = TRUE;
    keys[0].Event.KeyEvent.wRepeatCount = 1;
    keys[0].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    keys[0].Event.KeyEvent.uChar.AsciiChar = ' ';
    keys[1] = keys[0];
    keys[1].Event.KeyEvent.bKeyDown = FALSE;
    DWORD written = 0;
    bool ok = in != INVALID_HANDLE_VALUE && WriteConsoleInputA(in, keys, 2, &written) && written == 2;
    FreeConsole();
    return ok;
}

}  // namespace

// Wine delivers no Raw Input to any program while no window has the
// foreground, as after a window was minimised or closed: the desktop takes
// it, as it would on Windows.
void give_back_the_foreground() {
    HWND foreground = GetForegroundWindow();
    if (!foreground || foreground == GetConsoleWindow()) SetForegroundWindow(GetDesktopWindow());
}

// A console with a window, minimised, that the program alone is attached to
// once it runs; false when there is no such window.
bool start_minimised(const std::string& program_line, HANDLE out, HANDLE err, PROCESS_INFORMATION& pi,
                     HWND& window) {
    FreeConsole();
    if (!AllocConsole()) return false;
    window = GetConsoleWindow();
    if (!window) return false;
    ShowWindow(window, SW_MINIMIZE);
    if (!IsIconic(window)) return false;
    give_back_the_foreground();
    std::printf("minimised %08lx\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                               OPEN_EXISTING, 0, nullptr);
    // Started in this console and held until the launcher has left it, so
    // that the program finds it a console of its own.
    if (!start(program_line, CREATE_SUSPENDED, input, out, err, pi)) return false;
    CloseHandle(input);
    FreeConsole();
    ResumeThread(pi.hThread);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: console_launcher own|shared|inner STDOUT STDERR PROGRAM [ARGS...]\n");
        return 90;
    }
    std::string mode = argv[1];
    std::string program_line;
    for (int i = 4; i < argc; ++i) program_line += (i > 4 ? " " : "") + quoted(argv[i]);
    HANDLE out = open_output(argv[2]), err = open_output(argv[3]);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) return 91;
    PROCESS_INFORMATION pi;

    if (mode == "inner") {
        // Inside the console of its own that the shared mode made: the
        // program joins it (no creation flags), input from the console.
        if (!start(program_line, 0, GetStdHandle(STD_INPUT_HANDLE), out, err, pi)) return 92;
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD status = 93;
        GetExitCodeProcess(pi.hProcess, &status);
        return static_cast<int>(status);
    }
    // A console of its own. CREATE_NEW_CONSOLE would open a window, which a
    // headless Wine cannot show (the console then does not work);
    // CREATE_NO_WINDOW gives the same console without one.
    std::string line = program_line;
    if (mode == "shared") {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        line = quoted(self) + " inner " + quoted(argv[2]) + " " + quoted(argv[3]) + " " + program_line;
        CloseHandle(out);
        CloseHandle(err);
        out = err = nullptr;
    } else if (mode != "own" && mode != "minimised") {
        return 90;
    }
    HWND window = nullptr;
    if (mode == "minimised") {
        if (!start_minimised(line, out, err, pi, window)) return 97;
    } else if (!start(line, CREATE_NO_WINDOW, nullptr, out, err, pi)) {
        return 94;
    }
    if (mode == "own" || mode == "minimised") {
        // Until the message or the end.
        while (!file_holds(argv[3], press_any_key) && WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
        }
        if (window && file_holds(argv[3], press_any_key) && !IsIconic(window)) std::printf("restored\n");
        if (WaitForSingleObject(pi.hProcess, 1000) == WAIT_TIMEOUT) {
            std::printf("waited for a key\n");
            if (!write_key(pi.dwProcessId)) return 95;
            if (WaitForSingleObject(pi.hProcess, 5000) == WAIT_OBJECT_0) std::printf("ended on the key\n");
        }
        std::fflush(stdout);
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    if (window) give_back_the_foreground();
    DWORD status = 96;
    GetExitCodeProcess(pi.hProcess, &status);
    return static_cast<int>(status);
}
