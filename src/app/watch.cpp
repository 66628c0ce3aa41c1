#include "app/watch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "core/button_hat.h"
#include "profile/choice.h"
#include "platform/clock.h"
#include "run/discovery.h"
#include "run/joystick.h"
#include "core/model.h"
#include "platform/shown_text.h"
#include "platform/platform_extras.h"
#include "profile/profile_set.h"
#include "run/reload.h"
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
    const char* const* names = suffixes[hat / sector_width];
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

std::vector<std::string> watched_labels(run_state& run, const std::vector<int>& hats, const std::vector<hat_button_numbers>& button_hats,
                                        int k) {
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

std::vector<int> watched_hats(run_state& run, const stick_info& info, bool has_profile, int k) {
    std::vector<int> hats;
    if (!has_profile) {
        for (int n = 1; n <= std::max(info.hats, 1); ++n) hats.push_back(n);
        return hats;
    }
    for (const loaded_profile& p : run.profiles)
        for (int i = 0; i < hat_count(p.settings); ++i)
            if (hat_at(p.settings, i).stick == k && hat_at(p.settings, i).hat > 0) hats.push_back(hat_at(p.settings, i).hat);
    std::sort(hats.begin(), hats.end());
    hats.erase(std::unique(hats.begin(), hats.end()), hats.end());
    return hats;
}

std::vector<hat_button_numbers> watched_button_hats(run_state& run, int k) {
    std::vector<hat_button_numbers> hats;
    for (const loaded_profile& p : run.profiles) {
        for (int i = 0; i < hat_count(p.settings); ++i) {
            const hat_settings& hat = hat_at(p.settings, i);
            if (hat.stick == k && hat.hat == 0 && std::find(hats.begin(), hats.end(), hat.hat_buttons) == hats.end())
                hats.push_back(hat.hat_buttons);
        }
    }
    return hats;
}

std::string rewrite(const std::string& text, std::size_t& shown) {
    std::string out = "\r" + text;
    if (shown > text.size()) out.append(shown - text.size(), ' ');
    shown = text.size();
    return out;
}

namespace {

// One watched stick: its hats, and the line's last text of it.
struct watched_stick {
    std::vector<int> hats;
    std::vector<hat_button_numbers> button_hats;
    std::vector<std::string> labels;
};

watched_stick watched_of(run_state& run, const stick_info& info, bool has_profile, int k) {
    watched_stick w{watched_hats(run, info, has_profile, k), watched_button_hats(run, k), {}};
    w.labels = watched_labels(run, w.hats, w.button_hats, k);
    return w;
}

// Without a profile: every joystick with a hat, as followed sticks of the
// run; the id of the first, or -1 for none.
int follow_every_stick(run_state& run) {
    int count = stick_count();
    run.followed_count = 0;
    for (int id = 0; id < count && run.followed_count < max_sticks; ++id) {
        stick_info info;
        if (!stick_describe(id, info, false) || info.hats < 1) continue;
        follow_stick(run, run.followed_count++, id, info);
    }
    if (run.followed_count == 0) run.followed_count = 1;
    return run.sticks[0].joyid;
}

}  // namespace

int watch_joystick(run_state& run, const command_line& command) {
    // Without a profile anywhere, every joystick with a hat.
    std::error_code no_throw;
    bool has_profile = command.profile_given || std::filesystem::exists(profile_path(command), no_throw);
    if (has_profile && !read_profiles(run, command.profiles)) return 1;
    if (has_profile) watch_profile_folders(run);
    if (has_profile) {
        for (int k = 0; k < run.followed_count; ++k) run.sticks[k].joyid = -1;
        int order[max_sticks];
        int count = choosing_order(run, order);
        for (int i = 0; i < count; ++i) {
            int k = order[i];
            stick_info info;
            int id = joystick_by_rule(run, k, info);
            if (id == -2) return 1;  // after the message
            if (id < 0) {
                say_no_joystick_found(run, k, false);
                return 1;
            }
            follow_stick(run, k, id, info);
        }
    } else if (follow_every_stick(run) < 0) {
        say_no_joystick_found(run, 0, false);
        return 1;
    }
    std::vector<watched_stick> watched(static_cast<std::size_t>(run.followed_count));
    for (int k = 0; k < run.followed_count; ++k) {
        const followed_stick& stick = run.sticks[k];
        const stick_info& info = stick.info;
        std::cout << "Watching joystick " << stick.joyid << " " << shown_text(info.name) << " with " << info.buttons
                  << " buttons";
        if (info.hats > 1) std::cout << " and " << hats_shown(info.hats);
        std::cout << "; Ctrl+C stops" << std::endl;
        watched[static_cast<std::size_t>(k)] = watched_of(run, info, has_profile, k);
    }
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
            for (int k = 0; k < run.followed_count; ++k)
                watched[static_cast<std::size_t>(k)] = watched_of(run, run.sticks[k].info, has_profile, k);
        }
        // Several sticks: each after its name.
        std::string text;
        for (int k = 0; k < run.followed_count; ++k) {
            stick_reading reading;
            bool answered = stick_read(run.sticks[k].joyid, reading);
            const watched_stick& w = watched[static_cast<std::size_t>(k)];
            if (run.followed_count > 1) text += (k ? " | " : "") + run.sticks[k].info.name + ": ";
            text += watch_text(answered, reading, w.hats, w.button_hats, w.labels);
        }
        if (text != last) {
            // The sticks' names and the sections' labels are outside text.
            std::cout << rewrite(shown_text(text), shown) << std::flush;
            last = text;
        }
        wait_for_joystick(run);
    }
    std::cout << std::endl;
    return 0;
}
