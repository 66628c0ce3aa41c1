// Records the keyboard events that the system receives, for the end-to-end
// tests: a low-level keyboard hook sees every event that reaches the desktop,
// injected ones included, as the system took them rather than as the sender
// meant them.
//
//   key_recorder.exe OUT STOP
//
// Writes "ready" to OUT once the hook is in place, then one line per event:
// "<ms> down|up 0x<scan code> [ext] [inj]", the time on the system's
// performance counter, as the scripted joystick service stamps its calls. Ends when the file
// STOP exists, or after ten minutes at the latest.
#include <windows.h>

#include <cstdio>

namespace {

FILE* out = nullptr;
const char* stop_path = nullptr;
DWORD ready_at = 0;
LARGE_INTEGER frequency;

double now_ms() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}
const DWORD longest_life_ms = 10 * 60 * 1000;

LRESULT CALLBACK on_key(int code, WPARAM, LPARAM data) {
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        std::fprintf(out, "%.1f %s 0x%02lx%s%s\n", now_ms(),
                     (k->flags & LLKHF_UP) ? "up" : "down", static_cast<unsigned long>(k->scanCode),
                     (k->flags & LLKHF_EXTENDED) ? " ext" : "", (k->flags & LLKHF_INJECTED) ? " inj" : "");
        std::fflush(out);
    }
    return CallNextHookEx(nullptr, code, 0, data);
}

void CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD) {
    if (GetFileAttributesA(stop_path) != INVALID_FILE_ATTRIBUTES || GetTickCount() - ready_at > longest_life_ms)
        PostQuitMessage(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: key_recorder OUT STOP\n");
        return 2;
    }
    out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "key_recorder: cannot write %s\n", argv[1]);
        return 2;
    }
    stop_path = argv[2];
    QueryPerformanceFrequency(&frequency);
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD_LL, on_key, GetModuleHandleA(nullptr), 0);
    if (!hook) {
        std::fprintf(stderr, "key_recorder: no hook, error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    // Input goes to the desktop: have Wine start it now, not at the first
    // key event of the program under test.
    GetDesktopWindow();
    SetTimer(nullptr, 0, 20, on_timer);
    ready_at = GetTickCount();
    std::fprintf(out, "ready\n");
    std::fflush(out);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    UnhookWindowsHookEx(hook);
    std::fclose(out);
    return 0;
}
