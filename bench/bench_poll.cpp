// Cost of one polling pass and of reading a profile, against the stand-in
// platform. Besides time, each benchmark reports how many heap allocations
// an iteration makes (every replaceable operator new below counts one), and
// the passes report how many joystick queries and SendInput calls they make.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run/pass.h"
#include "run/profile_choice.h"
#include "core/model.h"
#include "profile/profile.h"
#include "bench_support.h"
#include "standin.h"
#include "profile/stick_rules.h"

// ---- Allocation counter ----------------------------------------------------
// Only operator new is counted: memory that the C library takes with malloc
// itself (stdio buffers, for one) does not show here.

namespace {

std::atomic<unsigned long> allocations{0};

unsigned long allocs_now() { return allocations.load(std::memory_order_relaxed); }

void* counted_alloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* counted_aligned_alloc(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (a < sizeof(void*)) a = sizeof(void*);
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t rounded = (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded ? rounded : a);
}

// Out of line, so that the compiler does not see new paired with free and
// warn about a mismatch that these replacements make right.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted_alloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted_alloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = counted_aligned_alloc(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = counted_aligned_alloc(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return counted_aligned_alloc(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return counted_aligned_alloc(size, align);
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

// ---- Polling passes ----------------------------------------------------------

namespace {

// The example profile's hat table, read the way the program reads it.
const char pass_profile[] =
    "fwd F\nfwd-right FR\nright R\nbck-right BR\nbck B\nbck-left BL\nleft L\nfwd-left FL\n"
    "button 2\nup-fwd U\nup-fwd-right UR\nup-right R\nup-bck-right DR\nup-bck D\n"
    "up-bck-left DL\nup-left L\nup-fwd-left UL\nmode normal\ndebug no\n";

// A loaded profile, a chosen joystick, the trace off, and a stand-in that
// counts its calls but stores nothing.
bool prepare_pass(benchmark::State& st, const char* profile = pass_profile) {
    standin::reset();
    standin::state.record = false;
    std::istringstream in(profile);
    if (!use_profile(in)) {
        st.SkipWithError("the pass profile was refused");
        return false;
    }
    run.sticks[0].joyid = 0;
    run.holds[0].state = 0;
    return true;
}

// Per-iteration counters from the totals taken around the timing loop.
struct pass_counts {
    unsigned long allocs = allocs_now();
    unsigned long queries = standin::state.joy_call_count;
    unsigned long events = standin::state.send_call_count;

    void report(benchmark::State& st) const {
        const auto avg = benchmark::Counter::kAvgIterations;
        st.counters["allocs_per_pass"] = benchmark::Counter(double(allocs_now() - allocs), avg);
        st.counters["queries_per_pass"] = benchmark::Counter(double(standin::state.joy_call_count - queries), avg);
        st.counters["events_per_pass"] = benchmark::Counter(double(standin::state.send_call_count - events), avg);
    }
};

// The hat held forward: every pass reads the same and wants the held mask.
// With `profile`, another profile whose forward holds letters.
void unchanged_pass(benchmark::State& st, const char* profile) {
    if (!prepare_pass(st, profile)) return;
    standin::state.pov = 0;
    poll_pass(run);  // takes hold of F once, outside the measurement
    const int held = run.holds[0].state;

    pass_counts counts;
    for (auto _ : st) poll_pass(run);
    counts.report(st);
    standin::state.record = true;
    if (held == 0 || run.holds[0].state != held) st.SkipWithError("the held mask changed");
}
void BM_UnchangedPass(benchmark::State& st) { unchanged_pass(st, pass_profile); }
BENCHMARK(BM_UnchangedPass);

// A cockpit: three sticks read from their reports and six hats, two of them
// of buttons, each holding a key; every pass reads the same. Like the pass
// of one hat it must allocate nothing, and may cost at most twice as much.
const char cockpit_profile[] =
    "joystick 0\nfwd F\nbck B\n"
    "[Stick hat 2]\nhat 2\nfwd Numpad8\n"
    "[Coolie]\njoystick 1\nfwd KeyA\nbutton 9\n"
    "[Castle]\njoystick 1\nhat buttons 5 6 7 8\ncentre none\nfwd ControlLeft+F1\n"
    "[Pedals hat]\njoystick 2\nfwd KeyB\n"
    "[Pedals buttons]\njoystick 2\nhat buttons 1 2 3 4\nfwd ControlLeft+F2\n";

// The same with the coolie hat's up button on the first stick
// (button-joystick): the pass reads that button from the other stick's
// reading, and must cost no more.
const char cockpit_profile_button_elsewhere[] =
    "joystick 0\nfwd F\nbck B\n"
    "[Stick hat 2]\nhat 2\nfwd Numpad8\n"
    "[Coolie]\njoystick 1\nfwd KeyA\nbutton 9\nbutton-joystick 0\n"
    "[Castle]\njoystick 1\nhat buttons 5 6 7 8\ncentre none\nfwd ControlLeft+F1\n"
    "[Pedals hat]\njoystick 2\nfwd KeyB\n"
    "[Pedals buttons]\njoystick 2\nhat buttons 1 2 3 4\nfwd ControlLeft+F2\n";

void unchanged_cockpit_pass(benchmark::State& st, const char* profile) {
    standin::reset();
    standin::state.record = false;
    standin::state.num_devs = 3;
    standin::state.devices.resize(3);
    for (standin::device& d : standin::state.devices) {
        d.caps = JOYCAPS_HASPOV;
        d.buttons = 16;
        d.report_hats = 2;
        d.rings = true;
    }
    run = run_state{};
    loaded_profile p;
    std::istringstream in(profile);
    std::string error;
    if (!load_profile(in, p.settings, error)) {
        st.SkipWithError(("the cockpit profile was refused: " + error).c_str());
        return;
    }
    run.profiles = {p};
    run.followed_count = 0;
    std::vector<std::string> unfollowed;
    assign_sticks(run.profiles, run.sticks, run.followed_count, true, unfollowed);
    set_applying(run, 0);
    run.applying_index = 0;
    for (int k = 0; k < run.followed_count; ++k) run.sticks[k].joyid = k;
    // Every hat forward: hat 1 and 2 of each stick, and buttons 1 and 5.
    for (standin::device& d : standin::state.devices) {
        d.report.hat[0] = 0;
        d.report.hat[1] = 0;
        d.report.buttons.set(0);
        d.report.buttons.set(4);
    }
    poll_pass(run);  // takes hold of every hat's key once, outside the measurement
    int held = 0;
    for (const hat_hold& hold : run.holds) held += hold.state != 0 || !hold.held_names.empty();

    pass_counts counts;
    for (auto _ : st) poll_pass(run);
    counts.report(st);
    standin::state.record = true;
    if (run.followed_count != 3 || held != 6) st.SkipWithError("not three sticks with six hats holding keys");
}

void BM_UnchangedPassThreeSticksSixHats(benchmark::State& st) { unchanged_cockpit_pass(st, cockpit_profile); }
BENCHMARK(BM_UnchangedPassThreeSticksSixHats);

void BM_UnchangedPassUpButtonOnAnotherStick(benchmark::State& st) {
    unchanged_cockpit_pass(st, cockpit_profile_button_elsewhere);
}
BENCHMARK(BM_UnchangedPassUpButtonOnAnotherStick);

// The same with four profiles, three of them for programs, and the focus
// followed: each pass asks for the focus and compares it with the last one;
// the game keeps the focus, so no switch. Like the pass above it must
// allocate nothing.
void BM_UnchangedPassFollowingFocus(benchmark::State& st) {
    if (!prepare_pass(st)) return;
    const char* const others[] = {"program DCS.exe\nprogram dcs_*\nfwd U\n", "program steam_app_*\nfwd L\n",
                                  "program Il-2.exe\nfwd R\n"};
    std::vector<loaded_profile> profiles;
    for (const char* text : others) {
        loaded_profile p;
        p.path = "game.ini";
        std::istringstream in(text);
        std::string error;
        if (!load_profile(in, p.settings, error)) {
            st.SkipWithError("a game profile was refused");
            return;
        }
        profiles.push_back(std::move(p));
    }
    profiles.push_back(run.profiles.front());
    run.profiles = std::move(profiles);
    set_applying(run, 0);
    run.applying_index = 0;
    standin::state.focus.known = true;
    standin::state.focus.shown = "steam_app_223750";
    standin::state.focus.names = {"steam_app_223750", "steam_app_223750", "Game-Win64-Shipping.exe"};
    standin::state.pov = 0;
    // The first pass chooses the profile, says so and takes hold of L,
    // outside the measurement; its line is not the benchmark's output.
    std::ostringstream said;
    std::streambuf* out = std::cout.rdbuf(said.rdbuf());
    start_following(run);
    poll_pass(run);
    std::cout.rdbuf(out);
    const int held = run.holds[0].state;

    pass_counts counts;
    for (auto _ : st) poll_pass(run);
    counts.report(st);
    standin::state.record = true;
    if (run.holds[0].state != held || run.applying_index != 1) st.SkipWithError("the profile or the held mask changed");
}
BENCHMARK(BM_UnchangedPassFollowingFocus);

// The hat flips between forward-left and centred, so every pass is a
// transition: {F, L} -> {} releases two keys, counter-taps two axes and taps
// Home (8 events); {} -> {F, L} presses two keys (2 events).
// Passes that flip the hat between forward-left and centred, from centred;
// true when after each the keys held are those `took(i)` expects of
// reading i (0 forward-left, 1 centred).
template <typename Took>
bool flipping_passes(benchmark::State& st, Took took) {
    const DWORD readings[2] = {31500, JOY_POVCENTERED};
    standin::state.pov = readings[1];
    poll_pass(run);

    pass_counts counts;
    unsigned n = 0;
    bool followed = true;
    for (auto _ : st) {
        const unsigned i = n++ & 1;
        standin::state.pov = readings[i];
        poll_pass(run);
        followed &= took(i);
    }
    counts.report(st);
    standin::state.record = true;
    return followed;
}

void BM_TransitionPass(benchmark::State& st) {
    if (!prepare_pass(st)) return;
    const int masks[2] = {run.applying->profile[0][7], 0};
    if (!flipping_passes(st, [&](unsigned i) { return run.holds[0].state == masks[i]; }))
        st.SkipWithError("a pass did not take the wanted mask");
}
BENCHMARK(BM_TransitionPass);

// The same two with keys by name: chords of modifiers and keys, and a
// centre chord. An unchanged pass must cost what one of letters does and
// allocate nothing; a transition {ShiftLeft, KeyA, KeyB} -> {} lets three
// keys go and taps Ctrl+Home (7 events), {} -> {ShiftLeft, KeyA, KeyB}
// presses three (3 events).
const char named_profile[] =
    "fwd ControlLeft+F1\nfwd-right ControlLeft+F2\nfwd-left ShiftLeft+KeyA+KeyB\nbutton 2\n"
    "up ShiftLeft+KeyA\ncentre Ctrl+Home\n";

void BM_UnchangedPassNamedKeys(benchmark::State& st) {
    if (!prepare_pass(st, named_profile)) return;
    standin::state.pov = 0;
    poll_pass(run);
    const key_chord held = run.holds[0].held_names;

    pass_counts counts;
    for (auto _ : st) poll_pass(run);
    counts.report(st);
    standin::state.record = true;
    if (held.empty() || run.holds[0].held_names != held) st.SkipWithError("the named keys held changed");
}
BENCHMARK(BM_UnchangedPassNamedKeys);

void BM_TransitionPassNamedKeys(benchmark::State& st) {
    if (!prepare_pass(st, named_profile)) return;
    const key_chord chords[2] = {run.applying->named[0][7], key_chord()};
    bool followed = flipping_passes(st, [&](unsigned i) { return run.holds[0].held_names == chords[i]; });
    if (!followed || chords[0].count != 3) st.SkipWithError("a pass did not take the wanted keys");
}
BENCHMARK(BM_TransitionPassNamedKeys);

// Press modes: the pass profile with timed values in its other cells. An
// unchanged pass must cost what one of today's does and allocate nothing,
// with the hat on a plain value and with a repeat under way; a tap from
// its key down to its key up, in the wait, allocates nothing either.
const char timed_profile[] =
    "fwd F\nbck tap F1\nleft toggle KeyC\nright repeat KeyB\nfwd-left KeyA long KeyB\n"
    "bck-left KeyD long repeat KeyE\nbutton 2\nup-fwd tap U\nup toggle F2\n"
    "tap-time 40\nrepeat-time 300 80\nlong-time 250\nmode normal\ndebug no\n";

void BM_UnchangedPassTimedProfile(benchmark::State& st) { unchanged_pass(st, timed_profile); }
BENCHMARK(BM_UnchangedPassTimedProfile);

void BM_UnchangedPassRepeatUnderWay(benchmark::State& st) {
    if (!prepare_pass(st, timed_profile)) return;
    standin::state.pov = 9000;  // right: a repeat, its first tap down
    poll_pass(run);
    standin::state.now_ms += 50;  // its key up is due and sent; the next tap waits
    poll_pass(run);

    pass_counts counts;
    for (auto _ : st) poll_pass(run);
    counts.report(st);
    standin::state.record = true;
    if (run.holds[0].repeat < 0) st.SkipWithError("no repeat under way");
}
BENCHMARK(BM_UnchangedPassRepeatUnderWay);

// One tap a cycle: the pass that reads the hat forward-left pushed back to
// the centre at once (the long press's short keys, tapped as it leaves),
// and the wait's due work that lets them go tap_time later.
void BM_TapDownAndUp(benchmark::State& st) {
    if (!prepare_pass(st, timed_profile)) return;
    pass_counts counts;
    for (auto _ : st) {
        standin::state.pov = 31500;
        poll_pass(run);
        standin::state.pov = JOY_POVCENTERED;
        poll_pass(run);
        standin::state.now_ms += 100;
        take_due_work(run);
    }
    counts.report(st);
    standin::state.record = true;
    if (standin::state.send_call_count != 2 * static_cast<unsigned long>(st.iterations()))
        st.SkipWithError("not one key down and up a cycle");
}
BENCHMARK(BM_TapDownAndUp);

// ---- Profile reader ------------------------------------------------------------

// A good profile of exactly `lines` lines, cycling through the kinds of line
// a hand-written profile has: comments, empty lines, indented entries,
// entries with a trailing remark, both sector names and the settings.
const std::string& profile_text(long lines) {
    static std::map<long, std::string> made;
    std::string& text = made[lines];
    if (!text.empty() || lines == 0) return text;
    static const char* const kinds[] = {
        "# Hat released: look around.",
        "fwd        F",
        "fwd-right  FR",
        "a90        R",
        "",
        "  bck-right  BR",
        "bck B # looking back",
        "a225\tBL",
        "left       L",
        "up-fwd-left  UL",
        "up-a180      D",
        "button     2",
        "mode   normal",
        "debug  no",
        "up   U",
    };
    const long kinds_count = static_cast<long>(sizeof kinds / sizeof kinds[0]);
    for (long i = 0; i < lines; ++i) {
        text += kinds[i % kinds_count];
        text += '\n';
    }
    return text;
}

// load_profile on a fresh stream over a prepared profile. Building the
// stream copies the whole text; that copy, and freeing the previous stream,
// happen with the clock paused and outside the allocation count, so both
// figures are the reader's own. (Pausing costs a few hundred nanoseconds per
// iteration, which shows only in the 100-line case.)
void BM_LoadProfile(benchmark::State& st) {
    const long lines = st.range(0);
    const std::string& text = profile_text(lines);
    std::optional<std::istringstream> in;
    unsigned long allocs = 0;
    bool accepted = true;
    for (auto _ : st) {
        st.PauseTiming();
        in.emplace(text);
        st.ResumeTiming();
        const unsigned long before = allocs_now();
        profile_settings read;
        std::string error;
        accepted &= load_profile(*in, read, error);
        allocs += allocs_now() - before;
    }
    in.reset();
    if (!accepted) st.SkipWithError("the generated profile was refused");
    st.counters["allocs_per_pass"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
    st.counters["bytes"] = double(text.size());
    st.SetItemsProcessed(st.iterations() * lines);
    st.SetComplexityN(lines);
}
BENCHMARK(BM_LoadProfile)->Arg(100)->Arg(10000)->Arg(1000000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
