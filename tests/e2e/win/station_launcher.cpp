// Starts a program on a window station of its own, as Windows starts a
// service or a task that runs whether the user is logged on or not: its
// desktop is one that nobody sees, and no window of the player's is there.
//
//   station_launcher PROGRAM [ARGS...]
//
// The program gets the launcher's standard handles; the launcher exits with
// its exit status, 90 and above for its own failures. A Ctrl+C is the
// program's to answer: the launcher waits on for it to end, whatever it does.
#include <windows.h>

#include <cstdio>
#include <string>

#include "quoted.h"

namespace {

// A handler, not SetConsoleCtrlHandler(nullptr, TRUE): that flag would be
// inherited, and the program would no longer see the Ctrl+C either.
BOOL WINAPI keep_waiting(DWORD) { return TRUE; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: station_launcher PROGRAM [ARGS...]\n");
        return 90;
    }
    SetConsoleCtrlHandler(keep_waiting, TRUE);
    // A station created so is not visible (no WSF_VISIBLE), as a service's.
    HWINSTA own = GetProcessWindowStation();
    HWINSTA station = CreateWindowStationA("hatkeys-test-station", 0, WINSTA_ALL_ACCESS, nullptr);
    if (!station || !SetProcessWindowStation(station)) {
        std::fprintf(stderr, "station_launcher: no window station, error %lu\n",
                     static_cast<unsigned long>(GetLastError()));
        return 91;
    }
    HDESK desktop = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    SetProcessWindowStation(own);
    if (!desktop) {
        std::fprintf(stderr, "station_launcher: no desktop, error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 92;
    }
    std::string command_line;
    for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + quoted(argv[i]);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.lpDesktop = const_cast<char*>("hatkeys-test-station\\Default");
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "station_launcher: cannot start %s, error %lu\n", argv[1],
                     static_cast<unsigned long>(GetLastError()));
        return 93;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 94;
    GetExitCodeProcess(pi.hProcess, &status);
    return static_cast<int>(status);
}
