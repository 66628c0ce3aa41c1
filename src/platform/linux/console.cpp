// Stopping: SIGINT, SIGTERM and SIGHUP reach the program's stop handlers as
// Ctrl+C, Ctrl+Break and closing the console do on Windows, on a thread of
// their own.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "handled_signals.h"
#include "platform/stop_handler.h"

namespace {

std::mutex handlers_lock;
std::vector<stop_handler> handlers;
bool signal_thread_started = false;
int handled_pipe[2] = {-1, -1};  // read end, write end

stop_cause cause_of(int sig) {
    // SIGTERM, the polite "stop" of kill and service managers, is what
    // Ctrl+Break is to a console program.
    switch (sig) {
    case SIGINT: return stop_cause::ctrl_c;
    case SIGHUP: return stop_cause::window_closed;
    default: return stop_cause::ctrl_break;
    }
}

[[noreturn]] void end_as(int sig) {
    // The key ups just written wait in the readers' queues of the virtual
    // keyboard, and a reader loses them once the device goes with the
    // process: give the readers a moment to take them.
    sleep_ms(50);
    signal(sig, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    raise(sig);  // ends the process with the signal's status
    _exit(128 + sig);
}

void wait_for_signals(sigset_t set) {
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        std::vector<stop_handler> now;
        {
            std::lock_guard<std::mutex> hold(handlers_lock);
            now = handlers;
        }
        // As on Windows: the last one registered first, until one handles it.
        bool handled = false;
        for (auto h = now.rbegin(); h != now.rend() && !handled; ++h) handled = (*h)(cause_of(sig));
        if (!handled) end_as(sig);
        char news = 1;
        if (write(handled_pipe[1], &news, 1) < 0) {
            // Full: the loop has news waiting already.
        }
    }
}

// Blocks the signals in the calling thread, which every later thread
// inherits, and waits for them on a thread of its own. A signal ignored
// when the program started (nohup, a background job) stays ignored.
bool start_signal_thread() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now;
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&set, sig);
    }
    if (pipe2(handled_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    sigset_t before;
    if (pthread_sigmask(SIG_BLOCK, &set, &before) != 0) return false;
    try {
        std::thread(wait_for_signals, set).detach();
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return false;
    }
    return true;
}

}  // namespace

int linux_input::handled_signal_fd() { return handled_pipe[0]; }

void linux_input::take_handled_signals() {
    char news[16];
    while (read(handled_pipe[0], news, sizeof news) > 0) {
    }
}

bool call_on_stop(stop_handler handler) {
    if (!handler) return false;
    std::lock_guard<std::mutex> hold(handlers_lock);
    if (!signal_thread_started) {
        if (!start_signal_thread()) return false;
        signal_thread_started = true;
    }
    handlers.push_back(handler);
    return true;
}
