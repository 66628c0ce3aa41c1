// The session's claim on Windows: a named file mapping in the session's own
// namespace (Local\), which holds the holder's process id. Windows deletes
// the object when its last handle closes, which it does when the process
// ends, however it ends. The id is named only while that process runs
// and is a hatkeys.
#include "platform/session_claim.h"

#include <string>

#include "platform.h"

namespace {

// The claim's named object, in the session's own namespace.
const char* const claim_prefix = "Local\\hatkeys-";

struct claim_record {
    volatile LONG pid;  // 0 until the holder has written it
};

// The file name of the image of `process` ("hatkeys.exe"), L"" when it
// cannot be read.
std::wstring image_name(HANDLE process) {
    wchar_t path[MAX_PATH * 2];
    DWORD length = sizeof path / sizeof path[0];
    if (process == GetCurrentProcess()) {
        length = GetModuleFileNameW(nullptr, path, length);
    } else if (!QueryFullProcessImageNameW(process, 0, path, &length)) {
        length = 0;
    }
    DWORD start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
    return std::wstring(path + start, length - start);
}

// Whether process `pid` still runs and is a hatkeys (by this program's file
// name, or hatkeys.exe): any program may make an object of the claim's name
// and write any number in it, and a process id is given again once its
// process has ended.
bool is_running_hatkeys(DWORD pid) {
    if (pid == 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    DWORD exit_code = 0;
    bool running = GetExitCodeProcess(process, &exit_code) && exit_code == STILL_ACTIVE;
    std::wstring name = running ? image_name(process) : std::wstring();
    CloseHandle(process);
    if (name.empty()) return false;
    return lstrcmpiW(name.c_str(), image_name(GetCurrentProcess()).c_str()) == 0 ||
           lstrcmpiW(name.c_str(), L"hatkeys.exe") == 0;
}

}  // namespace

run_claim claim_session(const std::string& key) {
    run_claim claim;
    std::string name = claim_prefix + key;
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(claim_record), name.c_str());
    DWORD error = GetLastError();
    if (!mapping) {
        // One made by a hatkeys that runs as administrator is not ours to
        // open: it is there all the same.
        if (error == ERROR_ACCESS_DENIED) {
            claim.held = true;
        } else {
            claim.problem = "Windows error " + std::to_string(error);
        }
        return claim;
    }
    auto* record = static_cast<claim_record*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(claim_record)));
    if (!record) {
        claim.problem = "Windows error " + std::to_string(GetLastError());
        CloseHandle(mapping);
        return claim;
    }
    if (error != ERROR_ALREADY_EXISTS) {
        // Ours: the handle and the view stay open for the process's life.
        InterlockedExchange(&record->pid, static_cast<LONG>(GetCurrentProcessId()));
        claim.taken = true;
        return claim;
    }
    // The other may have made the object a moment ago and not yet written
    // its id.
    for (int tries = 0; tries < 100 && record->pid == 0; ++tries) Sleep(1);
    claim.held = true;
    DWORD holder = static_cast<DWORD>(record->pid);
    if (is_running_hatkeys(holder)) claim.holder = holder;
    UnmapViewOfFile(record);
    CloseHandle(mapping);
    return claim;
}

std::string how_to_stop_hatkeys(unsigned long pid) {
    if (pid == 0) return "close its window, or end hatkeys.exe in the Task Manager";
    std::string id = std::to_string(pid);
    return "close its window, or end it with \"taskkill /PID " + id + " /F\"";
}
