#include "run/reload.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "run/stick_lacks.h"
#include "run/gone_folders.h"
#include "core/model.h"
#include "platform/platform_extras.h"
#include "platform/shown_text.h"
#include "profile/profile.h"
#include "profile/profile_set.h"
#include "profile/watched_names.h"
#include "profile/stick_rules.h"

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
