/*
 * Shows a joystick's hats and held buttons on one console line, drawn again only when its text
 * changes. watch_joystick picks the stick, then loops: it takes a reading, has watch_text put it
 * into words and has rewrite lay them over the old line. Which hats are shown depends on the
 * profiles in run, so both lists are built after the profiles are read and again after a reload.
 * Ctrl+C reaches the loop through stop_requested.
 */
#include "watch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "button_hat.h"
#include "choice.h"
#include "discovery.h"
#include "joystick.h"
#include "model.h"
#include "platform_extras.h"
#include "profile_set.h"
#include "reload.h"

namespace {

// Set by the console handler (Ctrl+C, Ctrl+Break, closing the window), on a
// thread of its own; the loop ends at its next pass.
std::atomic<bool> stop_requested{false};

// TRUE tells Windows that the event is dealt with, so Ctrl+C does not end the process before the
// loop has printed its last line break.
BOOL WINAPI stop_watching(DWORD) {
    stop_requested = true;
    return TRUE;
}

}  // namespace

namespace {

std::string sector_shown(bool answered, DWORD hat) {
    if (!answered) return "no answer";
    // Tested before the division, since a larger value would pick a row past the last sector. A
    // reading of 9000 gives "right (a90)".
    if (hat > max_hat_reading) return "centre";
    const char* const* names = suffixes[hat / sector_width];
    return std::string(names[1]) + " (" + names[0] + ")";
}

}  // namespace

std::string watch_text(bool answered, const stick_reading& reading, const std::vector<int>& hats,
                       const std::vector<hat_button_numbers>& button_hats) {
    std::string text;
    for (int n : hats) {
        // The first hat alone is shown as it always was, without its number.
        bool alone = hats.size() == 1 && n == 1 && button_hats.empty();
        text += alone ? "hat " : "hat " + std::to_string(n) + " ";
        text += sector_shown(answered, reading.hat[n - 1]) + ", ";
    }
    for (const hat_button_numbers& numbers : button_hats) {
        text += "hat buttons";
        for (int n : numbers) text += " " + std::to_string(n);
        text += " " + sector_shown(answered, button_hat_reading(reading.buttons, numbers)) + ", ";
    }
    text += "buttons held:";
    if (reading.buttons.none()) text += " none";
    for (int n = 1; n <= max_buttons; ++n)
        if (reading.buttons.test(static_cast<std::size_t>(n - 1))) text += " " + std::to_string(n);
    return text;
}

// Without a profile every hat of the stick is listed, and hat 1 even if info.hats is 0. With
// profiles only the hats they name are: 2, 1, 2 gives 1, 2. A profile with hat 0 has its hat made
// of buttons and is left to watched_button_hats.
std::vector<int> watched_hats(const stick_info& info, bool has_profile) {
    std::vector<int> hats;
    if (!has_profile) {
        for (int n = 1; n <= std::max(info.hats, 1); ++n) hats.push_back(n);
        return hats;
    }
    for (const loaded_profile& p : run.profiles)
        if (p.settings.hat > 0) hats.push_back(p.settings.hat);
    std::sort(hats.begin(), hats.end());
    // unique drops equal neighbours only, hence the sort before it.
    hats.erase(std::unique(hats.begin(), hats.end()), hats.end());
    return hats;
}

std::vector<hat_button_numbers> watched_button_hats() {
    std::vector<hat_button_numbers> hats;
    for (const loaded_profile& p : run.profiles) {
        const hat_button_numbers& numbers = p.settings.hat_buttons;
        if (p.settings.hat == 0 && std::find(hats.begin(), hats.end(), numbers) == hats.end()) hats.push_back(numbers);
    }
    return hats;
}

std::string rewrite(const std::string& text, std::size_t& shown) {
    std::string out = "\r" + text;
    // After 20 characters a text of 15 gets 5 blanks; shown then becomes 15, without the blanks.
    if (shown > text.size()) out.append(shown - text.size(), ' ');
    shown = text.size();
    return out;
}

int watch_joystick(const command_line& command) {
    // Without a profile anywhere, the first joystick with a hat.
    std::error_code no_throw;
    bool has_profile = command.profile_given || std::filesystem::exists(profile_path(command), no_throw);
    if (has_profile && !read_profiles(command)) return 1;
    if (has_profile) watch_profile_folders();
    stick_info info;
    int id = joystick_by_rule(info);
    if (id == -2) return 1;  // after the message
    if (id < 0) {
        say_no_joystick_found(false);
        return 1;
    }
    follow_stick(id, info);
    std::cout << "Watching joystick " << run.stick.joyid << " " << info.name << " with " << info.buttons << " buttons";
    if (info.hats > 1) std::cout << " and " << hats_shown(info.hats);
    std::cout << "; Ctrl+C stops" << std::endl;
    std::vector<int> hats = watched_hats(info, has_profile);
    std::vector<hat_button_numbers> button_hats = watched_button_hats();
    if (run.poll_interval < default_poll_interval) timeBeginPeriod(1);
    // Cleared before the handler is installed, so that a Ctrl+C arriving right after is not lost.
    stop_requested = false;
    SetConsoleCtrlHandler(stop_watching, TRUE);
    std::string last;
    std::size_t shown = 0;
    while (!stop_requested) {
        // A saved profile's messages on lines of their own, below the last
        // line shown, which is then drawn again.
        if (reload_due()) {
            if (shown) std::cout << std::endl;
            shown = 0;
            // The text is never empty, so an empty last makes this pass draw the line again even
            // if nothing moved.
            last.clear();
            reload_if_due(false);
            hats = watched_hats(info, has_profile);  // a saved profile may follow another hat
            button_hats = watched_button_hats();
        }
        stick_reading reading;
        bool answered = stick_read(run.stick.joyid, reading);
        std::string text = watch_text(answered, reading, hats, button_hats);
        if (text != last) {
            std::cout << rewrite(text, shown) << std::flush;
            last = text;
        }
        wait_for_joystick();
    }
    std::cout << std::endl;
    return 0;
}
