// Which profile applies for the focused program, and the switch between
// profiles: release first, then the new profile's keys for the hat as it is.
#include "run/profile_choice.h"

#include <sstream>
#include <string>
#include <vector>

#include "app/main.h"
#include "test_support.h"

namespace {

TEST(program_matches, without_regard_to_case_and_with_star_for_any_run) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"DCS.exe", "DCS.exe", true},
        {"dcs.EXE", "DCS.exe", true},
        {"DCS.exe", "DCS.exe.bak", false},
        {"DCS.exe", "xDCS.exe", false},
        {"DCS", "DCS.exe", false},
        {"steam_app_*", "steam_app_223750", true},
        {"steam_app_*", "steam_app_", true},
        {"steam_app_*", "steam_ap", false},
        {"*.exe", "game.exe", true},
        {"*.exe", "game.exe.config", false},
        {"*", "", true},
        {"*", "anything", true},
        {"", "", true},
        {"", "x", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXXbYY", false},
        {"a*b", "aXbYb", true},   // the star must give back what the first b took
        {"a*b", "aXbYbZ", false},
        {"**x**", "abxcd", true},
        {"*x", "xxxx", true},
        {"Élite*", "Élite Dangerous", true},  // bytes beyond ASCII compare as they are
        {"élite*", "Élite", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_matches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
}

loaded_profile profile_of(const std::string& path, const std::string& text) {
    loaded_profile p;
    p.path = path;
    p.text = text;
    std::istringstream in(text);
    std::string error;
    EXPECT_TRUE(load_profile(in, p.settings, error)) << path << ": " << error;
    return p;
}

focus_info focus_on(const std::string& shown, std::vector<std::string> names = {}) {
    focus_info f;
    f.known = true;
    f.shown = shown;
    f.names = names.empty() ? std::vector<std::string>{shown} : names;
    return f;
}

TEST(profile_for, the_first_match_then_the_fallback_then_none) {
    std::vector<loaded_profile> with_fallback = {
        profile_of("dcs.ini", "program DCS.exe\nprogram dcs_updater.exe\n"),
        profile_of("default.ini", "fwd F\n"),
        profile_of("proton.ini", "program steam_app_*\n"),
        profile_of("also_dcs.ini", "program dcs*\n"),
    };
    std::vector<loaded_profile> without = {with_fallback[0], with_fallback[2]};
    focus_info unknown;
    const struct {
        const std::vector<loaded_profile>* profiles;
        focus_info focus;
        int index;
    } cases[] = {
        {&with_fallback, focus_on("DCS.exe"), 0},
        {&with_fallback, focus_on("DCS_UPDATER.EXE"), 0},
        {&with_fallback, focus_on("dcs_other.exe"), 3},  // the first that matches, wherever it stands
        {&with_fallback, focus_on("Proton", {"steam_app_223750", "steam_app_223750", "game.exe"}), 2},
        {&with_fallback, focus_on("x", {"firefox", "Navigator", "DCS.exe"}), 0},  // any of the names
        {&with_fallback, focus_on("firefox"), 1},
        {&with_fallback, unknown, 1},
        {&without, focus_on("firefox"), -1},
        {&without, unknown, -1},
        {&without, focus_on("steam_app_1"), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile_for(*c.profiles, c.focus), c.index) << c.focus.shown;
    // Unknown stays unknown even when its names would match.
    focus_info stale = focus_on("DCS.exe");
    stale.known = false;
    EXPECT_EQ(profile_for(with_fallback, stale), 1);
}

TEST(switch_line, names_the_profile_and_the_program) {
    loaded_profile dcs = profile_of("profiles/dcs.ini", "program DCS.exe\n");
    EXPECT_EQ(switch_line(&dcs, focus_on("DCS.exe")), "Profile profiles/dcs.ini for DCS.exe");
    EXPECT_EQ(switch_line(nullptr, focus_on("firefox.exe")), "No profile for firefox.exe: no keys");
    EXPECT_EQ(switch_line(nullptr, focus_info{}), "No profile for an unknown program: no keys");
    EXPECT_EQ(switch_line(&dcs, focus_info{}), "Profile profiles/dcs.ini for an unknown program");
}

// A run of several profiles against the stand-in: the focus and the hat
// are set, a pass is made, and what it sent and wrote is looked at.
class switching : public program_test {
protected:
    void use(std::vector<loaded_profile> profiles) {
        ::run.profiles = std::move(profiles);
        ::run.several = ::run.profiles.size() > 1;
        set_applying(::run, 0);
        ::run.applying_index = 0;
        ::run.sticks[0].joyid = 0;
        standin::state.num_devs = 1;
        standin::state.devices.resize(1);
        out = capture([] { start_following(run); });
    }
    // One pass with the focus and the hat as given; what it wrote.
    captured pass(const focus_info& focus, DWORD hat) {
        standin::state.focus = focus;
        standin::state.pov = hat;
        standin::state.sent.clear();
        return capture([] { poll_pass(run); });
    }
    captured out;
};

const int L = 1, U = 4, F = 16;

TEST_F(switching, releases_first_then_applies_the_new_profile_to_the_hat_as_it_is) {
    use({profile_of("dcs.ini", "program DCS.exe\nfwd FU\n"),
         profile_of("il2.ini", "program Il-2.exe\nfwd FL\nmode numpad\n"),
         profile_of("other.ini", "fwd R\n")});
    EXPECT_EQ(standin::state.focus_watch_starts, 1);
    EXPECT_EQ(out.err + out.out, "");

    captured c = pass(focus_on("DCS.exe"), 0);
    EXPECT_EQ(c.out, "Profile dcs.ini for DCS.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down U", "down F"}));
    EXPECT_EQ(::run.holds[0].state, U | F);

    // Alt+Tab with the hat held: key up only, then the new keys at once, in
    // the new profile's mode.
    c = pass(focus_on("Il-2.exe"), 0);
    EXPECT_EQ(c.out, "Profile il2.ini for Il-2.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up U", "up F", "down L", "down F"}));
    ASSERT_EQ(standin::state.sent.size(), 4u);
    EXPECT_EQ(standin::state.sent[0].form, key_form::navigation) << "released as it was pressed";
    EXPECT_EQ(standin::state.sent[2].form, key_form::keypad) << "pressed as the new profile says";
    EXPECT_EQ(::run.holds[0].state, L | F);

    // Another program: the fallback.
    c = pass(focus_on("firefox.exe"), 0);
    EXPECT_EQ(c.out, "Profile other.ini for firefox.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up L", "up F", "down R"}));

    // Another program that the same profile serves: nothing at all.
    c = pass(focus_on("explorer.exe"), 0);
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_TRUE(sent_events().empty());

    // The same focus again: nothing.
    c = pass(focus_on("explorer.exe"), 0);
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_TRUE(sent_events().empty());
}

TEST_F(switching, back_to_a_profile_of_two_hats_presses_both_hats_keys_again) {
    // The second hat is four buttons; button 1 holds it forward.
    use({profile_of("two.ini", "program Two.exe\nfwd F\n[Buttons]\nhat buttons 1 2 3 4\nfwd L\n"),
         profile_of("one.ini", "program One.exe\nfwd U\n")});
    standin::state.button_word = 1;
    captured c = pass(focus_on("Two.exe"), 0);
    EXPECT_EQ(c.out, "Profile two.ini for Two.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down F", "down L"}));
    c = pass(focus_on("One.exe"), 0);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "up L", "down U"}));
    // Back, with both hats held as they were: each hat's keys at once, not
    // only the hat that the one-hat profile read.
    for (int i = 0; i < 2; ++i) {
        c = pass(focus_on("Two.exe"), 0);
        EXPECT_EQ(c.out, "Profile two.ini for Two.exe\n");
        EXPECT_EQ(sent_events(), (std::vector<std::string>{"up U", "down F", "down L"})) << "switch back " << i;
        EXPECT_EQ(::run.holds[1].state, L) << "switch back " << i;
        c = pass(focus_on("One.exe"), 0);
        EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "up L", "down U"})) << "switch " << i;
    }
}

TEST_F(switching, no_key_at_all_while_no_profile_applies) {
    use({profile_of("dcs.ini", "program DCS.exe\nfwd F\nright R\n")});
    captured c = pass(focus_on("DCS.exe"), 0);
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down F"});
    c = pass(focus_on("discord.exe"), 0);
    EXPECT_EQ(c.out, "No profile for discord.exe: no keys\n");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"up F"});  // no counter-tap, no Home
    for (DWORD hat : {DWORD{9000}, DWORD{0}, DWORD{JOY_POVCENTERED}, DWORD{9000}}) {
        c = pass(focus_on("discord.exe"), hat);
        EXPECT_TRUE(sent_events().empty()) << hat;
        EXPECT_EQ(c.out + c.err, "");
    }
    // Back in the game with the hat held right: its key at once.
    c = pass(focus_on("dcs.exe"), 9000);
    EXPECT_EQ(c.out, "Profile dcs.ini for dcs.exe\n");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down R"});
}

TEST_F(switching, a_resting_stick_leaves_the_focus_unasked_until_it_moves_or_holds_a_key) {
    // Where asking costs a round trip and nothing told of a change (Windows
    // under Wine, or an exclusive-fullscreen game).
    standin::state.focus_may_wait = true;
    use({profile_of("dcs.ini", "program DCS.exe\nfwd F\nup-fwd L\n"), profile_of("il2.ini", "program Il-2.exe\nfwd R\n")});
    captured c = pass(focus_on("DCS.exe"), JOY_POVCENTERED);
    EXPECT_EQ(c.out, "Profile dcs.ini for DCS.exe\n") << "the first pass asks";
    int asked = standin::state.focus_asks;
    c = pass(focus_on("Il-2.exe"), JOY_POVCENTERED);
    EXPECT_EQ(standin::state.focus_asks, asked) << "at rest";
    EXPECT_EQ(c.out, "");
    // The hat moves: asked before its first key, which is the new program's.
    c = pass(focus_on("Il-2.exe"), 0);
    EXPECT_EQ(c.out, "Profile il2.ini for Il-2.exe\n");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down R"});
    // A key held: asked at every pass.
    c = pass(focus_on("DCS.exe"), 0);
    EXPECT_EQ(c.out, "Profile dcs.ini for DCS.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up R", "down F"}));
    // A button down with the hat centred is no rest either: the profile's
    // up button (2) reads with the profile that applies.
    c = pass(focus_on("DCS.exe"), JOY_POVCENTERED);
    asked = standin::state.focus_asks;
    standin::state.button_word = 2;
    c = pass(focus_on("Il-2.exe"), JOY_POVCENTERED);
    EXPECT_GT(standin::state.focus_asks, asked);
    EXPECT_EQ(c.out, "Profile il2.ini for Il-2.exe\n");
    // Told of a change, or where asking is free, the pass asks at rest too.
    standin::state.button_word = 0;
    pass(focus_on("Il-2.exe"), JOY_POVCENTERED);
    standin::state.focus_may_wait = false;
    c = pass(focus_on("DCS.exe"), JOY_POVCENTERED);
    EXPECT_EQ(c.out, "Profile dcs.ini for DCS.exe\n");
}

TEST_F(switching, the_first_pass_says_which_profile_applies) {
    use({profile_of("dcs.ini", "program DCS.exe\nfwd F\n"), profile_of("default.ini", "fwd L\n")});
    captured c = pass(focus_info{}, JOY_POVCENTERED);
    EXPECT_EQ(c.out, "Profile default.ini for an unknown program\n");
    EXPECT_TRUE(sent_events().empty());
    c = pass(focus_info{}, JOY_POVCENTERED);
    EXPECT_EQ(c.out, "");
}

TEST_F(switching, says_once_why_programs_cannot_be_told_apart) {
    standin::state.focus_watch_reason = "No DISPLAY: programs cannot be told apart, so only default.ini applies";
    use({profile_of("dcs.ini", "program DCS.exe\n"), profile_of("default.ini", "fwd L\n")});
    EXPECT_EQ(out.err, standin::state.focus_watch_reason + "\n");
    EXPECT_EQ(standin::state.focus_watch_starts, 1);
    captured c = capture([] { start_following(run); });
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(standin::state.focus_watch_starts, 1);
}

TEST_F(switching, a_program_above_us_is_named_once) {
    use({profile_of("dcs.ini", "program DCS.exe\nfwd F\n")});
    focus_info elevated = focus_on("DCS.exe");
    elevated.above_us = true;
    const std::string warning =
        "DCS.exe runs as administrator, and Windows passes it no keys from hatkeys: start hatkeys as "
        "administrator too\n";
    captured c = pass(elevated, 0);
    EXPECT_EQ(c.err, warning);
    c = pass(focus_on("firefox.exe"), 0);
    c = pass(elevated, 0);
    EXPECT_EQ(c.err, "");
    focus_info other = focus_on("game.exe");
    other.above_us = true;
    c = pass(other, 0);
    EXPECT_EQ(c.err, "game.exe runs as administrator, and Windows passes it no keys from hatkeys: start "
                     "hatkeys as administrator too\n");
}

TEST_F(switching, debug_names_every_focus_with_the_names_to_match) {
    use({profile_of("dcs.ini", "program DCS.exe\nfwd F\n"), profile_of("default.ini", "debug yes\n")});
    captured c = pass(focus_on("Firefox", {"firefox", "Navigator", "firefox"}), JOY_POVCENTERED);
    EXPECT_EQ(c.out,
              "Focus on Firefox (names to match: firefox Navigator firefox)\n"
              "Profile default.ini for Firefox\n");
    c = pass(focus_on("chat", {"chat"}), JOY_POVCENTERED);
    EXPECT_EQ(c.out, "Focus on chat (names to match: chat)\n");
    c = pass(focus_info{}, JOY_POVCENTERED);
    EXPECT_EQ(c.out, "Focus on an unknown program\n");
}

// One profile without a "program" line: no focus is ever asked for and
// nothing is written that was not written before.
TEST_F(switching, one_profile_without_a_program_line_follows_nothing) {
    use({profile_of("only.ini", "fwd F\n")});
    EXPECT_EQ(standin::state.focus_watch_starts, 0);
    captured c = pass(focus_on("firefox.exe"), 0);
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down F"});
    c = pass(focus_on("DCS.exe"), 0);
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_TRUE(sent_events().empty());
}

// One profile with debug yes and no "program" line: the focus is followed
// for the trace alone, which names every program that takes it after the
// start (the start says nothing new, not even why the focus cannot be
// told), and the profile applies to all of them: no switch, no key let go.
TEST_F(switching, debug_without_a_program_line_names_every_focus_and_switches_nothing) {
    standin::state.focus_watch_reason = "DISPLAY is not set";
    use({profile_of("only.ini", "debug yes\nfwd F\n")});
    EXPECT_EQ(standin::state.focus_watch_starts, 1);
    EXPECT_EQ(out.out + out.err, "");
    const struct {
        focus_info focus;
        const char* out;  // after the hat's trace
    } passes[] = {
        {focus_on("explorer.exe"), ""},
        {focus_on("explorer.exe"), ""},
        {focus_on("game", {"game.exe", "steam_app_1250410"}),
         "Focus on game (names to match: game.exe steam_app_1250410)\n"},
        {focus_info{}, "Focus on an unknown program\n"},
        {focus_on("DCS.exe"), "Focus on DCS.exe (names to match: DCS.exe)\n"},
        {focus_on("explorer.exe"), "Focus on explorer.exe (names to match: explorer.exe)\n"},
    };
    bool first = true;
    for (const auto& p : passes) {
        captured c = pass(p.focus, 0);
        // The first pass presses forward (its key letter); the rest hold it.
        EXPECT_EQ(c.out, p.out + std::string(first ? "F\n" : "")) << p.focus.shown;
        EXPECT_EQ(sent_events(), first ? std::vector<std::string>{"down F"} : std::vector<std::string>{})
            << p.focus.shown;
        EXPECT_EQ(::run.applying_index, 0);
        first = false;
    }
}

}  // namespace
