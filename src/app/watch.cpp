#include "app/watch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "core/button_hat.h"
#include "profile/joystick_rule.h"
#include "platform/clock.h"
#include "run/discovery.h"
#include "run/stick_messages.h"
#include "run/pass.h"
#include "core/model.h"
#include "platform/shown_text.h"
#include "platform/platform_extras.h"
#include "profile/profile_set.h"
#include "run/saved_switch.h"
#include "platform/stop_handler.h"

namespace {

// Set by the stop handler (Ctrl+C, Ctrl+Break, closing the window; a signal
// on Linux), on a thread of its own; the loop ends at its next pass.
std::atomic<bool> stop_requested{false};

bool stop_watching(stop_cause) {
    stop_requested = true;
    return true;
}

}  // namespace

namespace {

std::string sector_shown(bool answered, DWORD hat) {
    if (!answered) return "no answer";
    if (hat > max_hat_reading) return "centre";
    const char* const* names = sector_names[hat / sector_width];
    return std::string(names[1]) + " (" + names[0] + ")";
}

}  // namespace

std::string watch_text(bool answered, const stick_reading& reading, const std::vector<int>& hats,
                       const std::vector<hat_button_numbers>& button_hats, const std::vector<std::string>& labels) {
    std::string text;
    std::size_t shown = 0;  // the hats shown so far, for their labels
    auto label = [&] {
        const std::string* of = shown < labels.size() ? &labels[shown] : nullptr;
        ++shown;
        return of && !of->empty() ? *of + " " : std::string();
    };
    for (int n : hats) {
        // The first hat alone is shown without its number.
        bool alone = hats.size() == 1 && n == 1 && button_hats.empty();
        text += alone ? "hat " : "hat " + std::to_string(n) + " ";
        text += label() + sector_shown(answered, reading.hat[n - 1]) + ", ";
    }
    for (const hat_button_numbers& numbers : button_hats) {
        text += "hat buttons";
        for (int n : numbers) text += " " + std::to_string(n);
        text += " " + label() + sector_shown(answered, button_hat_reading(reading.buttons, numbers)) + ", ";
    }
    text += "buttons held:";
    if (reading.buttons.none()) text += " none";
    for (int n = 1; n <= max_buttons; ++n)
        if (reading.buttons.test(static_cast<std::size_t>(n - 1))) text += " " + std::to_string(n);
    return text;
}

std::vector<std::string> watched_labels(const run_state& run, const std::vector<int>& hats,
                                        const std::vector<hat_button_numbers>& button_hats, int k) {
    // The sections that read a hat, "[Coolie]" or "[A]/[B]" (of several
    // profiles); the first hats have the stick's name.
    auto names_of = [&](bool of_buttons, int hat, const hat_button_numbers& numbers) {
        std::string names;
        for (const loaded_profile& p : run.profiles) {
            for (const hat_settings& h : p.settings.sections) {
                bool same = of_buttons ? h.hat == 0 && h.hat_buttons == numbers : h.hat == hat;
                std::string label = hat_label(h);
                if (h.stick != k || !same || names.find(label) != std::string::npos) continue;
                names += (names.empty() ? "" : "/") + label;
            }
        }
        return names;
    };
    std::vector<std::string> labels;
    for (int n : hats) labels.push_back(names_of(false, n, {}));
    for (const hat_button_numbers& numbers : button_hats) labels.push_back(names_of(true, 0, numbers));
    return labels;
}

std::vector<int> watched_hats(const run_state& run, const stick_info& info, bool followed, int k) {
    std::vector<int> hats;
    if (!followed) {
        for (int n = 1; n <= info.hats; ++n) hats.push_back(n);
        return hats;
    }
    each_hat(run.profiles, [&](const hat_settings& hat, const loaded_profile&) {
        if (hat.stick == k && hat.hat > 0) hats.push_back(hat.hat);
    });
    std::sort(hats.begin(), hats.end());
    hats.erase(std::unique(hats.begin(), hats.end()), hats.end());
    return hats;
}

std::vector<hat_button_numbers> watched_button_hats(const run_state& run, int k) {
    std::vector<hat_button_numbers> hats;
    each_hat(run.profiles, [&](const hat_settings& hat, const loaded_profile&) {
        if (hat.stick == k && hat.hat == 0 && std::find(hats.begin(), hats.end(), hat.hat_buttons) == hats.end())
            hats.push_back(hat.hat_buttons);
    });
    return hats;
}

std::string watching_line(int id, const stick_info& info, bool followed, bool has_profile) {
    std::string line = "Watching joystick " + std::to_string(id) + " " + info.name + " with " +
                       std::to_string(info.buttons) + " buttons";
    if (info.hats != 1) line += " and " + hats_shown(info.hats);
    if (!followed && has_profile) line += ", which no profile follows";
    return line + "; Ctrl+C stops";
}

std::string rewrite(const std::string& text, std::size_t& shown) {
    std::string out = "\r" + text;
    if (shown > text.size()) out.append(shown - text.size(), ' ');
    shown = text.size();
    return out;
}

namespace {

// One watched stick: which it is, whether the profiles follow it (as
// followed stick `k`), the hats of it shown and their labels.
struct watched_stick {
    int joyid = -1;
    stick_info info;
    int k = -1;  // the followed stick it is; -1 for one that no profile follows
    std::vector<int> hats;
    std::vector<hat_button_numbers> button_hats;
    std::vector<std::string> labels;
};

void show_hats_of(const run_state& run, watched_stick& w) {
    bool followed = w.k >= 0;
    w.hats = watched_hats(run, w.info, followed, w.k);
    w.button_hats = followed ? watched_button_hats(run, w.k) : std::vector<hat_button_numbers>();
    w.labels = followed ? watched_labels(run, w.hats, w.button_hats, w.k) : std::vector<std::string>();
}

// Every joystick plugged in that none of the run's `followed` sticks is,
// opened for reading, as many as max_sticks watched in all allow. The lines
// that name those past them, without their line ends.
std::vector<std::string> add_other_sticks(const run_state& run, int followed, std::vector<watched_stick>& watched) {
    std::vector<std::string> not_watched;
    int count = stick_count();
    for (int id = 0; id < count; ++id) {
        stick_info info;
        bool taken = false;
        for (int k = 0; k < followed; ++k) taken = taken || run.sticks[k].joyid == id;
        if (taken || !stick_describe(id, info, false)) continue;
        if (watched.size() >= static_cast<std::size_t>(max_sticks)) {
            not_watched.push_back("Not watching joystick " + std::to_string(id) + " " + info.name + ": --watch shows " +
                                  std::to_string(max_sticks) + " joysticks at once");
            continue;
        }
        stick_open(id);
        watched_stick w;
        w.joyid = id;
        w.info = info;
        watched.push_back(std::move(w));
    }
    return not_watched;
}

// The sticks the profiles follow, each chosen by its rule as a start
// chooses them (the rules that name a stick first); false when one cannot
// be had, after the message.
bool follow_sticks_by_rule(run_state& run) {
    return choose_each_stick(run, [&](int k, bool) {
        stick_info info;
        int id = joystick_by_rule(run, k, info);
        if (id < 0) return false;
        follow_stick(run, k, id, info);
        return true;
    });
}

// The run's followed sticks as watched ones, in their order.
std::vector<watched_stick> followed_watched(const run_state& run) {
    std::vector<watched_stick> watched;
    for (int k = 0; k < run.followed_count; ++k) {
        watched_stick w;
        w.joyid = run.sticks[k].joyid;
        w.info = run.sticks[k].info;
        w.k = k;
        watched.push_back(std::move(w));
    }
    return watched;
}

// The line that names each watched stick, and then the lines of those past
// them (`not_watched`); the hats each shows. Hands back those that no
// profile follows, which the wait waits on beside the followed ones.
waited_sticks announce_watched(const run_state& run, std::vector<watched_stick>& watched,
                               const std::vector<std::string>& not_watched, bool has_profile) {
    waited_sticks others;
    for (watched_stick& w : watched) {
        std::cout << shown_text(watching_line(w.joyid, w.info, w.k >= 0, has_profile)) << std::endl;
        show_hats_of(run, w);
        if (w.k < 0) others.ids[others.count++] = w.joyid;
    }
    for (const std::string& line : not_watched) std::cout << shown_text(line) << std::endl;
    return others;
}

// What every watched stick reads now, on one line; several sticks each
// after its name.
std::string watched_readings(const std::vector<watched_stick>& watched) {
    std::string text;
    for (const watched_stick& w : watched) {
        stick_reading reading;
        bool answered = stick_read(w.joyid, reading);
        if (watched.size() > 1) text += (text.empty() ? "" : " | ") + w.info.name + ": ";
        text += watch_text(answered, reading, w.hats, w.button_hats, w.labels);
    }
    return text;
}

// The line of the watched sticks, drawn again whenever it changes, until
// the player stops the program; the wait between two readings ends at a
// report of any of them (`others`: those that no profile follows).
void watch_until_stopped(run_state& run, std::vector<watched_stick>& watched, const waited_sticks& others) {
    if (run.poll_interval < default_poll_interval) begin_fine_timer();
    stop_requested = false;
    call_on_stop(stop_watching);
    std::string last;
    std::size_t shown = 0;
    while (!stop_requested) {
        // A saved profile's messages on lines of their own, below the last
        // line shown, which is then drawn again.
        if (reload_due(run)) {
            if (shown) std::cout << std::endl;
            shown = 0;
            last.clear();
            reload_if_due(run, false);
            // A saved profile may follow other hats.
            for (watched_stick& w : watched)
                if (w.k >= 0) show_hats_of(run, w);
        }
        std::string text = watched_readings(watched);
        if (text != last) {
            // The sticks' names and the sections' labels are outside text.
            std::cout << rewrite(shown_text(text), shown) << std::flush;
            last = text;
        }
        wait_for_joystick(run, &others);
    }
    std::cout << std::endl;
}

}  // namespace

int watch_joystick(run_state& run, const command_line& command) {
    std::error_code no_throw;
    bool has_profile = command.profile_given || std::filesystem::exists(profile_path(command), no_throw);
    if (has_profile && !read_profiles(run, command.profiles)) return 1;
    if (has_profile) watch_profile_folders(run);
    // The profiles' sticks first, by their rules, as a start chooses them.
    if (!has_profile) run.followed_count = 0;
    if (!follow_sticks_by_rule(run)) return 1;  // after the message
    std::vector<watched_stick> watched = followed_watched(run);
    std::vector<std::string> not_watched = add_other_sticks(run, run.followed_count, watched);
    if (watched.empty()) {
        std::cerr << no_joysticks_found() << std::endl;
        return 1;
    }
    waited_sticks others = announce_watched(run, watched, not_watched, has_profile);
    watch_until_stopped(run, watched, others);
    return 0;
}
