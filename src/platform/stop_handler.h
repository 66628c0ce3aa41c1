// The player stops the program: Ctrl+C, Ctrl+Break, or the console window
// closed on Windows (and the session ending); SIGINT, SIGTERM or SIGHUP on
// Linux. Each platform calls the handlers on a thread of its own.
#pragma once

// What stopped the program. Linux's signals come as their nearest console
// events: SIGINT as Ctrl+C, SIGTERM (the polite stop of kill and service
// managers) as Ctrl+Break, SIGHUP (the terminal gone) as the window closed.
enum class stop_cause {
    ctrl_c,
    ctrl_break,
    window_closed,
    logoff,
    shutdown,
};

// A handler answers true when it has taken the stop and the program ends by
// itself; false lets the platform end the process as it does for that stop.
typedef bool (*stop_handler)(stop_cause cause);

// Calls `handler` whenever the player stops the program, the last one added
// first, until one takes the stop. False when the platform cannot.
bool call_on_stop(stop_handler handler);
