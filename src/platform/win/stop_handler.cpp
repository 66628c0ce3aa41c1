// Stopping on Windows: the console's control events, on the thread that
// the system starts for each of them.
#include "platform/stop_handler.h"

#include <atomic>

#include "platform.h"

namespace {

// Far more than the program adds: one for a run, one for --watch.
const int most_handlers = 8;
std::atomic<stop_handler> handlers[most_handlers];
std::atomic<int> handler_count{0};

stop_cause cause_of(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT: return stop_cause::ctrl_c;
    case CTRL_CLOSE_EVENT: return stop_cause::window_closed;
    case CTRL_LOGOFF_EVENT: return stop_cause::logoff;
    case CTRL_SHUTDOWN_EVENT: return stop_cause::shutdown;
    default: return stop_cause::ctrl_break;
    }
}

// As the system does with its own list: the last one added first, until
// one takes the event; untaken, the system's own handler ends the process.
BOOL WINAPI on_console_event(DWORD event) {
    stop_cause cause = cause_of(event);
    for (int i = handler_count.load() - 1; i >= 0; --i) {
        if (handlers[i].load()(cause)) return TRUE;
    }
    return FALSE;
}

}  // namespace

bool call_on_stop(stop_handler handler) {
    int count = handler_count.load();
    if (!handler || count == most_handlers) return false;
    if (count == 0 && !SetConsoleCtrlHandler(on_console_event, TRUE)) return false;
    handlers[count].store(handler);
    handler_count.store(count + 1);
    return true;
}
