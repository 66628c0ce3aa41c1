// The wait between two passes on Windows: Raw Input rings when a joystick
// or gamepad sends a report, or one arrives or goes, so that the pass reads
// the sticks at once instead of at the end of the poll interval. Raw Input
// brings every device's reports to the one window, so one wait serves every
// followed stick, whichever the loop names.
#include "platform/platform_extras.h"

#include "focus.h"
#include "folder_watch.h"
#include "hid_reports.h"

namespace {

// A window only for messages: Raw Input needs one to deliver to, and a
// hidden top-level window cannot be made where there is no desktop (Wine
// without a display).
HWND open_doorbell() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = instance;
    window_class.lpszClassName = "hatkeys doorbell";
    if (!RegisterClassA(&window_class)) return nullptr;
    HWND window = CreateWindowExA(0, window_class.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
    if (!window) return nullptr;
    // Joysticks and gamepads (generic desktop page, usages 4 and 5), also
    // while another program has the focus, and their arrivals and removals.
    RAWINPUTDEVICE devices[2] = {};
    for (int i = 0; i < 2; ++i) {
        devices[i].usUsagePage = 0x01;
        devices[i].usUsage = static_cast<USHORT>(4 + i);
        devices[i].dwFlags = RIDEV_INPUTSINK | RIDEV_DEVNOTIFY;
        devices[i].hwndTarget = window;
    }
    if (!RegisterRawInputDevices(devices, 2, sizeof devices[0])) {
        DestroyWindow(window);
        return nullptr;
    }
    // Under Wine the first report of a stick that was plugged in before was
    // seen not to ring until the process had asked for the device list once.
    UINT count = 0;
    GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST));
    return window;
}

// Takes every message waiting for the doorbell; what the most telling of
// them says: a device that arrived or went, else a report that moved a hat
// or a button, else nothing.
wake_cause drain() {
    wake_cause cause = wake_cause::timeout;
    MSG msg;
    // Every message of the thread, so that none is left to end the next wait
    // at once.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_INPUT_DEVICE_CHANGE) {
            // A stick that went is read at once too: its keys go up with the
            // first reading that fails.
            if (msg.wParam == GIDC_REMOVAL) forget_device(reinterpret_cast<HANDLE>(msg.lParam));
            cause = wake_cause::devices_changed;
        } else if (msg.message == WM_INPUT) {
            // Every report is read, even once the cause is known: a stick
            // read from its reports reads the last of them.
            bool moved = report_moves_hat_or_buttons(msg.lParam);
            if (moved && cause == wake_cause::timeout) cause = wake_cause::joystick_input;
        }
        // WM_INPUT's data is freed by the default window procedure.
        DispatchMessageA(&msg);
    }
    return cause;
}

// Milliseconds on the performance counter, to a fraction of one: what is
// left of a wait that woke for nothing is measured on it, finer than the
// tick count of the program's clock (now_ms, platform/clock.h).
double precise_now_ms() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Set up once, on the loop's thread, whose queue the messages come to.
HWND doorbell() {
    static HWND window = open_doorbell();
    return window;
}

}  // namespace

bool doorbell_rings() { return doorbell() != nullptr; }

wake_cause wait_for_input(const waited_sticks&, DWORD max_ms) {
    // Where the doorbell cannot be set up, the wait sleeps out its time,
    // unless a watched folder or the focus can end it.
    HWND window = doorbell();
    DWORD wake_mask = (window ? QS_RAWINPUT : 0) | focus_wake_mask();
    if (arm_folders()) return wake_cause::files_changed;
    if (wake_mask == 0 && !folders_watched()) {
        Sleep(max_ms);
        return wake_cause::timeout;
    }
    // MWMO_INPUTAVAILABLE: what came during the pass ends the wait at once.
    double deadline = precise_now_ms() + max_ms;
    DWORD wait_ms = max_ms;
    for (;;) {
        DWORD folders = folder_handle_count();
        DWORD result = MsgWaitForMultipleObjectsEx(folders, folder_handles(), wait_ms, wake_mask,
                                                   MWMO_INPUTAVAILABLE);
        if (result == WAIT_TIMEOUT) return wake_cause::timeout;
        if (result == WAIT_FAILED) {
            Sleep(wait_ms);
            return wake_cause::timeout;
        }
        if (result < WAIT_OBJECT_0 + folders) {
            if (folder_news(result - WAIT_OBJECT_0)) return wake_cause::files_changed;
        } else {
            wake_cause cause = drain();
            // The pass looks at the focus whatever woke it.
            bool focus_moved = take_focus_event();
            if (cause == wake_cause::timeout && focus_moved) cause = wake_cause::focus_changed;
            if (cause != wake_cause::timeout) return cause;
        }
        // Another file than a profile, or something else for the window:
        // wait on for the rest of the time.
        double left = deadline - precise_now_ms();
        if (left < 1) return wake_cause::timeout;
        wait_ms = static_cast<DWORD>(left);
    }
}
