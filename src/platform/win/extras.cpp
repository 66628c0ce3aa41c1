#include "platform/platform_extras.h"

#include <cstdio>
#include <cstring>
#include <regstr.h>

#include "hid_names.h"

namespace {

// A string value of an open key, or "" when it is not there.
std::string string_value(HKEY root, const std::string& path, const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
    char data[256];
    DWORD type = 0, size = sizeof data - 1;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "";
    data[size] = '\0';  // a stored string need not end in a NUL
    return data;
}

// The display name the joystick control panel keeps for joystick `id`, or
// "".
std::string registry_name(UINT id, const JOYCAPSA& caps) {
    // The driver's key names, for joystick N (from 1), the OEM type under
    // which the joystick control panel keeps the device's display name.
    std::string reg_key(caps.szRegKey, strnlen(caps.szRegKey, sizeof caps.szRegKey));
    if (reg_key.empty()) return "";
    char value[32];
    std::snprintf(value, sizeof value, REGSTR_VAL_JOYNOEMNAME, static_cast<int>(id) + 1);
    std::string current = std::string(REGSTR_PATH_JOYCONFIG) + "\\" + reg_key + "\\" + REGSTR_KEY_JOYCURR;
    std::string oem = string_value(HKEY_CURRENT_USER, current, value);
    if (oem.empty()) oem = string_value(HKEY_LOCAL_MACHINE, current, value);
    if (oem.empty()) return "";
    std::string oem_path = std::string(REGSTR_PATH_JOYOEM) + "\\" + oem;
    std::string name = string_value(HKEY_LOCAL_MACHINE, oem_path, REGSTR_VAL_JOYOEMNAME);
    if (name.empty()) name = string_value(HKEY_CURRENT_USER, oem_path, REGSTR_VAL_JOYOEMNAME);
    return name;
}

}  // namespace

std::string joystick_other_name(UINT id, const JOYCAPSA& caps) {
    // The joystick service names every device after its driver ("Wine
    // joystick driver" under Wine): the registry's name where the control
    // panel keeps one, else the device's own.
    std::string name = registry_name(id, caps);
    return name.empty() ? hid_product_name(id, caps) : name;
}

std::string joystick_path(UINT) { return ""; }

bool open_keyboard() { return true; }

const char* const readme_place = "README.md in the program's folder";

std::vector<std::string> other_profile_places() {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe) return {};
    std::string folder(exe, n);
    folder.erase(folder.find_last_of("\\/") + 1);
    return {folder + "default.ini", folder + "profiles\\default.ini"};
}

bool console_of_its_own() {
    // A console opened for this program alone lists one process; one that a
    // player typed the command in lists the shell too.
    DWORD processes[2];
    DWORD mode;
    return GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

void wait_for_any_key() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);  // only a key pressed after the message
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputA(input, &record, 1, &read) || read == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

console_window_look look_at_console_window() {
    console_window_look look;
    HWND window = GetConsoleWindow();
    look.exists = window != nullptr;
    look.minimised = look.exists && IsIconic(window);
    return look;
}

void restore_console_window() { ShowWindow(GetConsoleWindow(), SW_RESTORE); }

void flash_console_window(bool until_seen) {
    FLASHWINFO flash = {};
    flash.cbSize = sizeof flash;
    flash.hwnd = GetConsoleWindow();
    // Until seen: the taskbar button flashes until the window comes to the
    // front; once: it flashes once and stays lit until then.
    flash.dwFlags = until_seen ? FLASHW_TRAY | FLASHW_TIMERNOFG : FLASHW_TRAY;
    flash.uCount = until_seen ? 0 : 1;
    FlashWindowEx(&flash);
}

const char* const joystick_help =
    "  joystick ID|VVVV:PPPP|NAME[#N]\n"
    "      the joystick to follow (without it: the first with a hat): its id\n"
    "      (0 to 15), its vendor:product ids, or a part of its name (upper or\n"
    "      lower case alike), as --list shows them; #N: the Nth of that kind;\n"
    "      #N alone: the Nth joystick with a hat\n";
const char* const poll_help =
    "  poll MS       milliseconds between two readings, 1 to 1000 (100)\n";
const char* const profile_places_help =
    "(without PROFILE: default.ini in the current folder, else beside\n"
    "hatkeys.exe, else in profiles\\ beside it)\n";

// The wait between passes never lasts longer than it was asked to here.
void wake_within(DWORD) {}
