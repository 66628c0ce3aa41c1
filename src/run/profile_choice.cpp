#include "run/profile_choice.h"

#include <algorithm>
#include <iostream>

#include "platform/shown_text.h"
#include "run/keyboard.h"
#include "run/press.h"
#include "platform/platform_extras.h"

namespace {

bool same_focus(const focus_info& a, const focus_info& b) {
    return a.known == b.known && a.above_us == b.above_us && a.shown == b.shown && a.names == b.names;
}

// How messages name the focused program: its name as the terminal may be
// given it.
std::string shown_name(const focus_info& focus) {
    return focus.known && !focus.shown.empty() ? shown_text(focus.shown) : "an unknown program";
}

// The trace is on when any profile asks for it: the program's name is what
// a player looks for to write a "program" line, before any profile matches.
bool focus_trace_on(const run_state& run) {
    for (const loaded_profile& p : run.profiles)
        if (p.settings.print_log) return true;
    return false;
}

// Whether some profile has a "program" line: only then does the focus
// choose the profile.
bool any_program_line(const run_state& run) {
    for (const loaded_profile& p : run.profiles)
        if (!p.settings.programs.empty()) return true;
    return false;
}

void trace_focus(const focus_info& focus) {
    std::cout << "Focus on " << shown_name(focus);
    if (focus.known) {
        std::cout << " (names to match:";
        for (const std::string& name : focus.names) std::cout << " " << shown_text(name);
        std::cout << ")";
    }
    std::cout << std::endl;
}

// Windows gives no injected key to a program that runs at a higher level
// than the sender, and says nothing of it: say it once per program.
void warn_if_above_us(run_state& run, const focus_info& focus) {
    if (!focus.above_us) return;
    auto& warned = run.warned_above;
    if (std::find(warned.begin(), warned.end(), focus.shown) != warned.end()) return;
    warned.push_back(focus.shown);
    std::cerr << shown_name(focus)
              << " runs as administrator, and Windows passes it no keys from hatkeys: start hatkeys as "
                 "administrator too"
              << std::endl;
}

}  // namespace

bool program_matches(const std::string& pattern_as_written, const std::string& name_as_given) {
    // Folded as the platform compares program names; asked only when the
    // focus moves, never by a pass that changes nothing.
    const std::string pattern = folded_name(pattern_as_written);
    const std::string name = folded_name(name_as_given);
    // Greedy with one step back to the last "*": linear in practice, and
    // never recursive.
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

int profile_for(const std::vector<loaded_profile>& profiles, const focus_info& focus) {
    int fallback = -1;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const std::vector<std::string>& programs = profiles[i].settings.programs;
        if (programs.empty()) {
            if (fallback < 0) fallback = static_cast<int>(i);
            continue;
        }
        if (!focus.known) continue;
        for (const std::string& program : programs)
            for (const std::string& name : focus.names)
                if (program_matches(program, name)) return static_cast<int>(i);
    }
    return fallback;
}

std::string switch_line(const loaded_profile* applying, const focus_info& focus) {
    if (!applying) return "No profile for " + shown_name(focus) + ": no keys";
    return "Profile " + shown_text(applying->path) + " for " + shown_name(focus);
}

void start_following(run_state& run) {
    // With the trace on, also without a "program" line: the trace names each
    // program that takes the focus, so that a player learns the name to
    // write in one. Followed for the trace alone, the start says nothing of
    // it, not even why programs cannot be told apart.
    bool choosing = any_program_line(run);
    if (!(choosing || focus_trace_on(run)) || run.following_focus) return;
    run.following_focus = true;
    std::string why_not = start_focus_watch();
    if (!why_not.empty() && choosing) std::cerr << shown_text(why_not) << std::endl;
}

void apply_profile(run_state& run, int index, const focus_info& focus, bool announce) {
    // Held keys are let go as the profile that pressed them sends them,
    // before any other profile's keys.
    if (index != run.applying_index) release_keys(run);
    set_applying(run, index);
    const loaded_profile* now_applying = index < 0 ? nullptr : &run.profiles[static_cast<std::size_t>(index)];
    if (announce) std::cout << switch_line(now_applying, focus) << std::endl;
}

void note_focus(run_state& run, const focus_info& focus) {
    run.focus_seen = true;
    run.last_focus = focus;
    if (focus_trace_on(run)) trace_focus(focus);
    warn_if_above_us(run, focus);
}

bool follow_focus_unless_resting(run_state& run, bool stick_rests) {
    if (run.following_focus && run.focus_seen && stick_rests && focus_check_may_wait()) return false;
    follow_focus(run);
    return true;
}

void follow_focus(run_state& run) {
    if (!run.following_focus) return;
    const focus_info& focus = current_focus();
    if (run.focus_seen && same_focus(focus, run.last_focus)) return;
    bool first = !run.focus_seen;
    if (!any_program_line(run)) {
        // Followed for the trace alone: each change is named, the focus at
        // start is only taken note of, and the one profile applies to every
        // program.
        if (first) {
            run.focus_seen = true;
            run.last_focus = focus;
        } else {
            note_focus(run, focus);
        }
        return;
    }
    note_focus(run, focus);
    int index = profile_for(run.profiles, focus);
    if (first || index != run.applying_index) apply_profile(run, index, focus, true);
}
