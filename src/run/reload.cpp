#include "run/reload.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "run/stick_lacks.h"
#include "run/gone_folders.h"
#include "run/keyboard.h"
#include "run/press.h"
#include "core/model.h"
#include "platform/shown_text.h"
#include "platform/platform_extras.h"
#include "profile/profile.h"
#include "run/profile_choice.h"
#include "profile/profile_set.h"
#include "profile/watched_names.h"

namespace {

const loaded_profile* in_force(const run_state& run, const std::string& path) {
    for (const loaded_profile& p : run.profiles)
        if (p.path == path) return &p;
    return nullptr;
}

// What a refused save held, as its digest (FNV-1a): a refusal of the same
// is told once, and no refused file is kept.
std::uint64_t digest_of(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Whether what `path` held (`digest`) was refused already (then it is not
// reported again); remembers it as refused.
bool refused_before(run_state& run, const std::string& path, std::uint64_t digest) {
    for (refused_save& r : run.refused) {
        if (r.path != path) continue;
        if (r.digest == digest) return true;
        r.digest = digest;
        return false;
    }
    run.refused.push_back(refused_save{path, digest});
    return false;
}

void forget_refused(run_state& run, const std::string& path) {
    run.refused.erase(std::remove_if(run.refused.begin(), run.refused.end(),
                                     [&](const refused_save& r) { return r.path == path; }),
                      run.refused.end());
}

// Reads `path` again. true when `out` holds a profile to use: the one in
// force when nothing changed (or the file is not there yet), else the new
// one (`changed`). false when there is none to use for it.
bool read_again(run_state& run, const std::string& path, bool listed, loaded_profile& out, bool& changed) {
    const loaded_profile* old = in_force(run, path);
    changed = false;
    loaded_profile fresh;
    fresh.path = path;
    fresh.listed = listed;
    std::string error;
    int error_line = 0;
    file_stamp stamp;
    reading_notes notes;
    file_reading result = read_profile_file(path, fresh.settings, fresh.text, error, error_line, &stamp, &notes);
    // An editor may empty the file before it writes it, or replace it: not
    // there yet, and read again at the next change.
    bool read = result == file_reading::good || result == file_reading::bad;
    bool not_yet = result == file_reading::unreadable || result == file_reading::read_failed ||
                   (read && (fresh.text.empty() || (old && fresh.text == old->text)));
    if (!not_yet && result == file_reading::good) {
        // Checked against the sticks its hats will read.
        std::vector<std::string> unfollowed;
        assign_sticks(fresh.settings, default_joystick(run.profiles), run.sticks, run.followed_count, false, unfollowed);
        std::string lacks = what_the_stick_lacks(run, fresh.settings);
        if (!lacks.empty()) {
            result = file_reading::bad;
            error = lacks;
            error_line = 0;
            notes.hint.clear();
        }
    }
    if (!not_yet && (result == file_reading::bad || result == file_reading::refused)) {
        // A file not read is told by what it was, a bad one by its text.
        std::uint64_t digest = result == file_reading::refused
                                   ? digest_of(std::to_string(static_cast<int>(stamp.kind)) + " " + std::to_string(stamp.size))
                                   : digest_of(fresh.text);
        if (!refused_before(run, path, digest)) {
            std::cerr << shown_text(profile_message(path, error, error_line, !names_its_file(result))) << "; "
                      << (old ? "the profile stays as it was" : "it is not used") << std::endl;
            if (!notes.hint.empty()) std::cerr << shown_text(notes.hint) << std::endl;
        }
        not_yet = true;
    }
    if (not_yet) {
        if (!old) return false;
        out = *old;
        return true;
    }
    forget_refused(run, path);
    out = std::move(fresh);
    changed = true;
    return true;
}

// What the profiles ask of the whole run (run_settings_of): a change to it
// by a save waits for the next start, and is told once.
struct run_wide_settings {
    int poll = 0;
    std::string joystick;
};

run_wide_settings run_wide_of(const std::vector<loaded_profile>& profiles) {
    run_wide_settings settings;
    run_settings_of(profiles, settings.poll, settings.joystick);
    return settings;
}

// The joystick rules of every hat's stick and up button, `joystick` for
// a hat that names none.
std::vector<std::string> stick_rules_of(const std::vector<loaded_profile>& profiles, const std::string& joystick) {
    std::vector<std::string> rules;
    each_hat(profiles, [&](const hat_settings& hat, const loaded_profile&) {
        rules.push_back(joystick_rule_of(hat, joystick));
        rules.push_back(button_rule_of(hat, joystick));
    });
    return rules;
}

// The path of the profile in force; "" while none applies.
std::string applying_path_of(const run_state& run) {
    return run.applying_index >= 0 ? run.profiles[static_cast<std::size_t>(run.applying_index)].path : "";
}

// Whether the save changed the text of the profile at `path`, or removed it.
bool changed_or_removed(const saved_profiles& saved, const std::string& path) {
    const std::vector<std::string>& reloaded = saved.reloaded;
    const std::vector<std::string>& removed = saved.removed;
    return std::find(reloaded.begin(), reloaded.end(), path) != reloaded.end() ||
           std::find(removed.begin(), removed.end(), path) != removed.end();
}

// The index of the profile at `path` among `profiles`; -1 for none.
int index_of(const std::vector<loaded_profile>& profiles, const std::string& path) {
    int index = -1;
    for (std::size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].path == path) index = static_cast<int>(i);
    return index;
}

// "Reloaded profile PATH", "Added profile PATH", "Removed profile PATH".
void tell_saved_paths(const saved_profiles& saved) {
    for (const std::string& path : saved.reloaded) std::cout << "Reloaded profile " << shown_text(path) << std::endl;
    for (const std::string& path : saved.added) std::cout << "Added profile " << shown_text(path) << std::endl;
    for (const std::string& path : saved.removed) std::cout << "Removed profile " << shown_text(path) << std::endl;
}

// A joystick rule of the saved profiles that no followed stick has takes
// effect at the next start: what its hats, or only its up buttons, do
// until then. `joystick`: the rule of a hat that names none.
void tell_rule_waits(const run_state& run, const std::string& rule, const std::string& joystick) {
    // Its hats read the one stick (one hat where the run follows one
    // stick: assign_sticks), or nothing.
    bool inert = false, of_hats = false;
    each_hat(run.profiles, [&](const hat_settings& hat, const loaded_profile&) {
        bool of_hat = joystick_rule_of(hat, joystick) == rule;
        of_hats = of_hats || of_hat;
        inert = inert || (hat.stick < 0 && of_hat);
    });
    if (!of_hats) {
        // Only up buttons are on it.
        std::cerr << "button-joystick " << shown_text(rule)
                  << " takes effect at the next start; until then its up buttons read up" << std::endl;
        return;
    }
    const std::string& first_rule = run.sticks[0].rule.value;
    std::cerr << "joystick " << (rule.empty() ? "(the first with a hat)" : shown_text(rule))
              << " takes effect at the next start; until then "
              << (inert ? std::string("its hats send nothing")
                        : "it stays " + (first_rule.empty() ? std::string("the first with a hat")
                                                            : shown_text(first_rule)))
              << std::endl;
}

// Which profile applies after a save: the focused program's may be another
// one now. `applying_path`: the one in force before it ("" for none).
void apply_after_save(run_state& run, const std::string& applying_path) {
    start_following(run);
    if (run.following_focus) {
        // For the focus of the last switch. The focus is taken here only when
        // it is followed from this save on; one that changed since the last
        // switch is follow_focus's, next in the pass, which tells it.
        if (!run.focus_seen) note_focus(run, current_focus());
        int now = profile_for(run.profiles, run.last_focus);
        bool applying_left = !applying_path.empty() && run.applying_index < 0;
        if (now != run.applying_index || applying_left) apply_profile(run, now, run.last_focus, true);
    } else if (run.applying_index < 0) {
        apply_profile(run, 0, focus_info{}, false);
    }
}

}  // namespace

void watch_profile_folders(run_state& run) {
    run.watched = watched_folders_of(run.sources, run.several);
    watch_folders(run.watched);
}

void note_folder_change(run_state& run) {
    if (run.reload_pending) return;
    run.reload_pending = true;
    run.reload_at = now_ms() + reload_settle_ms;
}

bool reading_due_at(const run_state& run, DWORD& at) {
    at = run.reload_at;
    return run.reload_pending;
}

bool reload_due(const run_state& run) {
    return run.reload_pending && static_cast<LONG>(now_ms() - run.reload_at) >= 0;
}

saved_profiles read_saved_profiles(run_state& run) {
    saved_profiles saved;
    if (!reload_due(run)) return saved;
    run.reload_pending = false;

    note_gone_and_back(run);
    std::vector<loaded_profile>& profiles = saved.profiles;
    std::vector<std::string>& reloaded = saved.reloaded;
    std::vector<std::string>& added = saved.added;
    for (const auto& file : files_to_read_again(run)) {
        loaded_profile p;
        bool changed = false;
        if (!read_again(run, file.first, file.second, p, changed)) continue;
        if (changed) (in_force(run, p.path) ? reloaded : added).push_back(p.path);
        profiles.push_back(std::move(p));
    }
    for (const loaded_profile& p : run.profiles)
        if (std::none_of(profiles.begin(), profiles.end(), [&](const loaded_profile& q) { return q.path == p.path; }))
            saved.removed.push_back(p.path);
    if (reloaded.empty() && added.empty() && saved.removed.empty()) return saved_profiles();

    std::string error;
    if (profiles.empty()) error = "No profiles left";
    if (!error.empty() || !profiles_fit(profiles, error)) {
        std::cerr << shown_text(error) << "; the profiles stay as they were" << std::endl;
        return saved_profiles();
    }
    // A joystick rule that no followed stick has: its hats read the first
    // stick until the next start.
    assign_sticks(profiles, run.sticks, run.followed_count, false, saved.unfollowed);
    saved.taken = true;
    return saved;
}

bool reload_if_due(run_state& run, bool sends_keys) { return switch_to_saved(run, read_saved_profiles(run), sends_keys); }

bool switch_to_saved(run_state& run, saved_profiles saved, bool sends_keys) {
    if (!saved.taken) return false;
    // What the profiles ask of the run, before this save and after it.
    const run_wide_settings before = run_wide_of(run.profiles);
    const run_wide_settings after = run_wide_of(saved.profiles);
    const std::vector<std::string> rules_before = stick_rules_of(run.profiles, before.joystick);
    const std::string applying_path = applying_path_of(run);
    // Key up for what the old tables held, as they sent it, before they go.
    if (changed_or_removed(saved, applying_path)) release_keys(run);
    run.profiles = std::move(saved.profiles);
    set_applying(run, index_of(run.profiles, applying_path));

    tell_saved_paths(saved);
    if (after.poll != run.poll_interval && after.poll != before.poll)
        std::cerr << "poll " << after.poll << " takes effect at the next start; until then it stays "
                  << run.poll_interval << std::endl;
    for (const std::string& rule : saved.unfollowed)
        if (std::find(rules_before.begin(), rules_before.end(), rule) == rules_before.end())
            tell_rule_waits(run, rule, after.joystick);

    if (sends_keys) apply_after_save(run, applying_path);
    return true;
}
