#include "watch.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "choice.h"
#include "joystick.h"
#include "model.h"
#include "platform_extras.h"
#include "profile_set.h"

namespace {

// Set by the console handler (Ctrl+C, Ctrl+Break, closing the window), on a
// thread of its own; the loop ends at its next pass.
std::atomic<bool> stop_requested{false};

BOOL WINAPI stop_watching(DWORD) {
    stop_requested = true;
    return TRUE;
}

// The hat, in hundredths of a degree, as the program's own query asks for
// it, and the button word that the up button is read from.
bool read_joystick(DWORD& hat, UINT& buttons) {
    bool answered = query_hat(run.joyid, hat) == JOYERR_NOERROR;
    JOYINFO basic;
    std::memset(&basic, 0, sizeof basic);
    buttons = joyGetPos(static_cast<UINT>(run.joyid), &basic) == JOYERR_NOERROR ? basic.wButtons : 0;
    return answered;
}

}  // namespace

std::string watch_text(bool answered, DWORD hat, UINT buttons) {
    std::string text = "hat ";
    if (!answered) {
        text += "no answer";
    } else if (hat > max_hat_reading) {
        text += "centre";
    } else {
        const char* const* names = suffixes[hat / sector_width];
        text += std::string(names[1]) + " (" + names[0] + ")";
    }
    text += ", buttons held:";
    if (!buttons) text += " none";
    for (int n = 1; n <= 32; ++n)
        if ((buttons >> (n - 1)) & 1) text += " " + std::to_string(n);
    return text;
}

std::string rewrite(const std::string& text, std::size_t& shown) {
    std::string out = "\r" + text;
    if (shown > text.size()) out.append(shown - text.size(), ' ');
    shown = text.size();
    return out;
}

int watch_joystick(const command_line& command) {
    // Without a profile anywhere, the first joystick with a hat.
    std::error_code no_throw;
    bool has_profile = command.profile_given || std::filesystem::exists(profile_path(command), no_throw);
    if (has_profile && !read_profiles(command)) return 1;
    JOYCAPSA jp;
    run.joyid = joystick_by_rule(jp);
    if (run.joyid < 0) {
        if (run.joystick_choice.empty()) {
            std::cerr << "Can't find joysticks with POV!" << std::endl;
        } else {
            std::cerr << "Can't find joystick " << run.joystick_choice << " with POV!" << std::endl;
        }
        return 1;
    }
    std::cout << "Watching joystick " << run.joyid << " " << product_name(jp) << " with "
              << static_cast<int>(jp.wNumButtons) << " buttons; Ctrl+C stops" << std::endl;
    if (run.poll_interval < default_poll_interval) timeBeginPeriod(1);
    stop_requested = false;
    SetConsoleCtrlHandler(stop_watching, TRUE);
    std::string last;
    std::size_t shown = 0;
    while (!stop_requested) {
        DWORD hat = 0;
        UINT buttons = 0;
        bool answered = read_joystick(hat, buttons);
        std::string text = watch_text(answered, hat, buttons);
        if (text != last) {
            std::cout << rewrite(text, shown) << std::flush;
            last = text;
        }
        wait_for_joystick();
    }
    std::cout << std::endl;
    return 0;
}
