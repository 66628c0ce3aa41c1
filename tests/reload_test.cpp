// A profile takes effect when it is saved: real files in a scratch folder,
// the folder's change told by the stand-in's wait, the keys and the
// messages looked at after each pass.
#include "run/saved_switch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/shown_text.h"
#include "platform/transition_lock.h"
#include "profile/profile_set.h"
#include "test_support.h"

namespace {

class reload : public scratch_folder_test {
protected:
    void SetUp() override {
        scratch_folder_test::SetUp();
        one_stick();
    }
    // Starts as the program does; the hat at `hat`, one pass made.
    void start(std::vector<std::string> args, DWORD hat) {
        args.insert(args.begin(), "hatkeys");
        captured c;
        ASSERT_EQ(run_with_args(start_up, args, c), 1) << c.err;
        standin::state.pov = hat;
        c = capture([] { poll_pass(run); });
    }
    // The folder changed: the wait that ends with it, then passes and waits
    // until `ms` have passed on the clock. What they sent and wrote.
    captured saved(DWORD ms = 200) {
        standin::state.sent.clear();
        standin::state.early_wakes.push_back({3, wake_cause::files_changed});
        DWORD until = standin::state.now_ms + ms;
        return capture([&] {
            wait_for_joystick(run);
            while (static_cast<LONG>(standin::state.now_ms - until) < 0) {
                poll_pass(run);
                wait_for_joystick(run);
            }
            poll_pass(run);
        });
    }
};

const int F = 16;

TEST_F(reload, a_good_save_releases_the_old_keys_and_applies_the_new_at_once) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    EXPECT_EQ(::run.holds[0].state, F);
    ASSERT_EQ(standin::state.watched_folders.size(), 1u);
    EXPECT_EQ(standin::state.watched_folders[0], std::vector<std::string>{"."});

    write("p.ini", "fwd L\nmode numpad\n");
    captured c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down L"}));
    ASSERT_EQ(standin::state.sent.size(), 2u);
    EXPECT_EQ(standin::state.sent[0].form, key_form::navigation);
    EXPECT_EQ(standin::state.sent[1].form, key_form::keypad);
    // The reading came after the settle, and the waits on the way were cut
    // to it, each told to the platform.
    ASSERT_FALSE(standin::state.wake_withins.empty());
    for (DWORD ms : standin::state.wake_withins) EXPECT_LE(ms, reload_settle_ms);
}

TEST_F(reload, the_keys_change_within_half_a_second_however_long_the_stick_rests) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    ::run.poll_interval = 1000;  // a long wait at rest
    write("p.ini", "fwd R\n");
    standin::state.sent.clear();
    standin::state.early_wakes.push_back({3, wake_cause::files_changed});
    DWORD changed_at = standin::state.now_ms + 3;
    capture([] {
        wait_for_joystick(run);
        while (standin::state.sent.empty()) {
            poll_pass(run);
            if (standin::state.sent.empty()) wait_for_joystick(run);
        }
    });
    EXPECT_LE(standin::state.now_ms - changed_at, 500u);
    EXPECT_GE(standin::state.now_ms - changed_at, reload_settle_ms);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down R"}));
}

// The loop's wait: a save ends no wait and makes no pass. Its reading comes
// when it is due, the keys follow at once from the last reading, and the
// wait goes on to the end of the interval; the stick is not read for any
// of it.
TEST_F(reload, the_loops_wait_reads_a_save_without_a_pass) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    ::run.poll_interval = 1000;
    const struct {
        const char* what;
        const char* text;
        std::vector<std::string> events;
        const char* out;
    } saves[] = {
        {"a good save", "fwd L\n", {"up F", "down L"}, "Reloaded profile p.ini\n"},
        {"the same text again", "fwd L\n", {}, ""},
        {"a bad save", "fwd X\n", {}, ""},
    };
    for (const auto& save : saves) {
        write("p.ini", save.text);
        standin::state.sent.clear();
        standin::state.waits.clear();
        standin::state.wake_withins.clear();
        unsigned long joystick_calls = standin::state.joy_call_count;
        int focus_asks = standin::state.focus_asks;
        standin::state.early_wakes.push_back({30, wake_cause::files_changed});
        DWORD started = standin::state.now_ms;
        captured c = capture([] { wait_between_passes(run); });
        EXPECT_EQ(c.out, save.out) << save.what;
        EXPECT_EQ(sent_events(), save.events) << save.what;
        EXPECT_EQ(standin::state.joy_call_count, joystick_calls) << save.what;
        EXPECT_EQ(standin::state.focus_asks, focus_asks) << save.what;
        // The change at 30 ms, the reading at 130, the interval's end at 1000.
        EXPECT_EQ(standin::state.now_ms - started, 1000u) << save.what;
        EXPECT_EQ(standin::state.waits,
                  (std::vector<standin::wait_call>{{{0}, false, 1000}, {{0}, false, 100}, {{0}, false, 870}}))
            << save.what;
        EXPECT_EQ(standin::state.wake_withins, std::vector<DWORD>{100}) << save.what;
    }
    const int L = 1;
    EXPECT_EQ(::run.holds[0].state, L);  // from the hat read before the saves
}

TEST_F(reload, a_bad_save_is_reported_once_and_the_old_profile_stays) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    write("p.ini", "fwd L\n# two\nfoo R\n");
    captured c = saved();
    EXPECT_EQ(c.err, "p.ini:3: Invalid key foo; the profile stays as it was\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(sent_events().empty());
    EXPECT_EQ(::run.holds[0].state, F);
    // Another change to the folder, the same bad text: said once.
    c = saved();
    EXPECT_EQ(c.err + c.out, "");
    // Mended: it applies.
    write("p.ini", "fwd L\n");
    c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down L"}));
    // And a bad text that was refused before is told again when it comes back.
    write("p.ini", "fwd L\n# two\nfoo R\n");
    c = saved();
    EXPECT_EQ(c.err, "p.ini:3: Invalid key foo; the profile stays as it was\n");
}

// A save that puts something else in the profile's place: it is not read
// (nothing waits for a writer, nothing of a gigabyte is read), it is told
// once as a bad save is, and the keys of the profile in force stay held.
TEST_F(reload, a_save_of_no_plain_file_or_too_large_a_one_is_told_once_and_the_old_profile_stays) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    const struct {
        const char* what;
        const char* command;  // makes p.ini anew
        const char* message;  // after "p.ini is not read: "
    } saves[] = {
        {"a FIFO", "mkfifo p.ini", "a profile is a plain file, and this is a named pipe (FIFO)"},
        {"a folder", "mkdir p.ini", "a profile is a plain file, and this is a folder"},
        {"/dev/zero", "ln -s /dev/zero p.ini", "a profile is a plain file, and this is a device"},
        {"a sparse gigabyte", "truncate -s 1G p.ini",
         "a profile holds at most 1 MiB (1048576 bytes), and this holds 1073741824 bytes"},
    };
    for (const auto& save : saves) {
        ASSERT_EQ(std::system(("rm -rf p.ini && " + std::string(save.command)).c_str()), 0) << save.what;
        captured c = saved();
        EXPECT_EQ(c.err, "p.ini is not read: " + std::string(save.message) + "; the profile stays as it was\n")
            << save.what;
        EXPECT_EQ(c.out, "") << save.what;
        EXPECT_TRUE(sent_events().empty()) << save.what;
        EXPECT_EQ(::run.holds[0].state, F) << save.what;
        // The same again: not told again, and nothing of it kept but a digest.
        c = saved();
        EXPECT_EQ(c.err + c.out, "") << save.what;
        ASSERT_EQ(::run.refused.size(), 1u);
        EXPECT_EQ(::run.refused[0].path, "p.ini");
    }
    ASSERT_EQ(std::system("rm -rf p.ini"), 0);
    write("p.ini", "fwd B\n");
    captured c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down B"}));
    EXPECT_TRUE(::run.refused.empty());
}

// A change to the folder makes the reading due reload_settle_ms later; the
// changes that follow before it is read move it no later.
TEST_F(reload, the_reading_comes_due_the_settle_time_after_the_first_change) {
    DWORD at = 0;
    EXPECT_FALSE(reading_due_at(::run, at));
    const DWORD first = standin::state.now_ms;
    for (DWORD after : {0u, 40u, 99u}) {
        standin::state.now_ms = first + after;
        note_folder_change(::run);
        ASSERT_TRUE(reading_due_at(::run, at)) << after;
        EXPECT_EQ(at, first + reload_settle_ms) << after;
        EXPECT_FALSE(reload_due(::run)) << after;
    }
    standin::state.now_ms = first + reload_settle_ms;
    EXPECT_TRUE(reload_due(::run));
}

// The profiles are read while another thread holds the transition lock,
// as the stop handler does while it lets the keys go: the reading takes no
// lock, so that a reading that takes its time never holds up a stop.
TEST_F(reload, the_saved_profiles_are_read_outside_the_transition_lock) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    write("p.ini", "fwd L\n");
    note_folder_change(::run);
    standin::state.now_ms += reload_settle_ms;
    std::promise<void> locked, done;
    std::thread stop([&] {
        lock_transitions();
        locked.set_value();
        done.get_future().wait();
        unlock_transitions();
    });
    locked.get_future().wait();
    auto reading = std::async(std::launch::async, [] { return read_saved_profiles(::run); });
    bool read = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    done.set_value();
    stop.join();
    ASSERT_TRUE(read) << "the reading waited for the lock";
    saved_profiles saved = reading.get();
    EXPECT_TRUE(saved.taken);
    EXPECT_EQ(saved.reloaded, std::vector<std::string>{"p.ini"});
    // The switch takes the lock, and the keys follow.
    standin::state.sent.clear();
    captured c = capture([&] {
        if (begin_transition()) switch_to_saved(::run, std::move(saved), true);
        end_transition();
        poll_pass(::run);
    });
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down L"}));
}

// Saved as a profile of one hat and back to two: the second hat's keys go
// down again at once, although the tables may stand where the old ones
// stood.
TEST_F(reload, saved_down_to_one_hat_and_back_the_second_hat_presses_its_keys_again) {
    const char* two = "fwd F\n[Buttons]\nhat buttons 1 2 3 4\nfwd L\n";
    write("p.ini", two);
    standin::state.button_word = 1;
    start({"p.ini"}, 0);
    const int L = 1;
    EXPECT_EQ(::run.holds[1].state, L);
    for (int i = 0; i < 3; ++i) {
        write("p.ini", "fwd U\n");
        captured c = saved();
        EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "up L", "down U"})) << i;
        write("p.ini", two);
        c = saved();
        EXPECT_EQ(sent_events(), (std::vector<std::string>{"up U", "down F", "down L"})) << i;
        EXPECT_EQ(::run.holds[1].state, L) << i;
    }
}

// In a folder too: a profile that a save turns into a named pipe stays
// as it was, its keys held, rather than leave as a deleted one does.
TEST_F(reload, in_a_folder_a_profile_saved_as_a_fifo_stays) {
    write("p/b.ini", "fwd F\n");
    start({"p"}, 0);
    ASSERT_EQ(std::system("rm p/b.ini && mkfifo p/b.ini"), 0);
    captured c = saved();
    EXPECT_EQ(c.err, "p/b.ini is not read: a profile is a plain file, and this is a named pipe (FIFO); "
                     "the profile stays as it was\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(sent_events().empty());
    EXPECT_EQ(::run.holds[0].state, F);
    ASSERT_EQ(::run.profiles.size(), 1u);
    // A new one of that kind is not used, and says so.
    ASSERT_EQ(std::system("mkfifo p/c.ini"), 0);
    c = saved();
    EXPECT_EQ(c.err, "p/c.ini is not read: a profile is a plain file, and this is a named pipe (FIFO); it is not used\n");
    EXPECT_EQ(::run.profiles.size(), 1u);
}

TEST_F(reload, a_saves_messages_show_the_files_name_and_its_lines_control_characters_escaped) {
    const std::string name = "p\x1b]0;x\x07\n.ini", shown = "p\\x1b]0;x\\x07\\x0a.ini";
    write(name, "fwd F\n");
    start({name}, 0);
    write(name, "fwd L\nfoo\x1b[2J R\n");
    captured c = saved();
    EXPECT_EQ(c.err, shown + ":2: Invalid key foo\\x1b[2J; the profile stays as it was\n");
    write(name, "fwd L\n");
    c = saved();
    EXPECT_EQ(c.out, "Reloaded profile " + shown + "\n");
}

TEST_F(reload, a_file_being_written_or_gone_is_not_there_yet) {
    write("p.ini", "fwd F\n");
    start({"p.ini"}, 0);
    const struct {
        const char* what;
        bool remove;
        const char* text;
    } not_yet[] = {{"emptied", false, ""}, {"deleted", true, ""}, {"the same text", false, "fwd F\n"}};
    for (const auto& n : not_yet) {
        if (n.remove) {
            std::remove("p.ini");
        } else {
            write("p.ini", n.text);
        }
        captured c = saved();
        EXPECT_EQ(c.out + c.err, "") << n.what;
        EXPECT_TRUE(sent_events().empty()) << n.what;
        EXPECT_EQ(::run.holds[0].state, F) << n.what;
    }
    write("p.ini", "fwd B\n");
    captured c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down B"}));
}

TEST_F(reload, joystick_and_poll_stay_until_the_next_start) {
    write("p.ini", "fwd F\npoll 50\n");
    start({"p.ini"}, 0);
    write("p.ini", "fwd F\npoll 20\njoystick Other\nbutton 2\n");
    captured c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(c.err,
              "poll 20 takes effect at the next start; until then it stays 50\n"
              "joystick Other takes effect at the next start; until then it stays the first with a hat\n");
    EXPECT_EQ(::run.poll_interval, 50);
    EXPECT_EQ(::run.sticks[0].rule.value, "");
    EXPECT_EQ(::run.applying->button_no, 2);
    // Told once: a later save that leaves them as they are says nothing of
    // them.
    write("p.ini", "fwd L\npoll 20\njoystick Other\nbutton 2\n");
    c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\n");
    EXPECT_EQ(c.err, "");
    // An up button the stick does not have is a bad save.
    write("p.ini", "fwd F\npoll 20\njoystick Other\nbutton 5\n");
    c = saved();
    EXPECT_EQ(c.err, "p.ini: Invalud number of up button 5: joystick 0 Stick has 4 buttons; the profile stays as it was\n");
    EXPECT_EQ(::run.applying->button_no, 2);
}

TEST_F(reload, a_hat_or_button_the_stick_cannot_give_is_a_bad_save) {
    standin::state.devices[0].buttons = 48;
    write("p.ini", "fwd F\nbutton 2\n");
    start({"p.ini"}, 0);
    const struct {
        const char* text;
        const char* err;
    } cases[] = {
        // The joystick service shows one hat and buttons 1 to 32 of it.
        {"fwd F\nhat 2\n", "p.ini: Can't read hat 2 of joystick 0 Stick: the joystick service shows only its "
                             "first hat and buttons 1 to 32, and no HID device of it was found; the profile stays "
                             "as it was\n"},
        {"fwd F\nbutton 33\n", "p.ini: Can't read button 33 of joystick 0 Stick: the joystick service shows only "
                                 "its first hat and buttons 1 to 32, and no HID device of it was found; the profile "
                                 "stays as it was\n"},
        {"fwd F\nbutton 49\n", "p.ini: Invalud number of up button 49: joystick 0 Stick has 48 buttons; the profile stays as it was\n"},
    };
    for (const auto& c : cases) {
        write("p.ini", c.text);
        captured out = saved();
        EXPECT_EQ(out.err, c.err) << c.text;
        EXPECT_EQ(::run.applying->hat, 1) << c.text;
        EXPECT_EQ(::run.applying->button_no, 2) << c.text;
    }
    write("p.ini", "fwd F\nhat 1\nbutton 32\n");
    captured out = saved();
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(::run.applying->button_no, 32);
}

TEST_F(reload, in_a_folder_a_new_profile_joins_and_a_deleted_one_leaves) {
    write("p/b.ini", "fwd R\n");
    write("p/notes.txt", "x\n");
    start({"p"}, 0);
    EXPECT_EQ(standin::state.watched_folders[0], std::vector<std::string>{"p"});
    const int R = 2;
    EXPECT_EQ(::run.holds[0].state, R);
    // Another file of the folder: nothing.
    write("p/notes.txt", "y\n");
    captured c = saved();
    EXPECT_EQ(c.out + c.err, "");
    // A profile for a program joins; the focus cannot be told, so the one
    // in force stays.
    write("p/a.ini", "program game.exe\nfwd L\n");
    c = saved();
    EXPECT_EQ(c.out, "Added profile p/a.ini\n");
    ASSERT_EQ(::run.profiles.size(), 2u);
    EXPECT_EQ(::run.profiles[0].path, "p/a.ini");
    EXPECT_EQ(standin::state.focus_watch_starts, 1);
    EXPECT_TRUE(sent_events().empty());
    // A second profile for every program cannot join.
    write("p/c.ini", "fwd B\n");
    c = saved();
    EXPECT_EQ(c.err,
              "p/b.ini and p/c.ini both have no program line: only one profile may apply to every program; "
              "the profiles stay as they were\n");
    std::remove("p/c.ini");
    c = saved();
    EXPECT_EQ(c.out + c.err, "");
    // The one in force leaves: its keys go, and none applies.
    std::remove("p/b.ini");
    c = saved();
    EXPECT_EQ(c.out, "Removed profile p/b.ini\nNo profile for an unknown program: no keys\n");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"up R"});
    EXPECT_EQ(::run.holds[0].state, 0);
}

TEST_F(reload, a_saved_profile_that_now_matches_the_focus_applies) {
    write("a.ini", "program DCS.exe\nfwd F\n");
    write("b.ini", "fwd L\n");
    standin::state.focus.known = true;
    standin::state.focus.shown = "DCS.exe";
    standin::state.focus.names = {"DCS.exe"};
    start({"a.ini", "b.ini"}, 0);
    EXPECT_EQ(::run.holds[0].state, F);
    write("a.ini", "program Il-2.exe\nfwd F\n");
    captured c = saved();
    EXPECT_EQ(c.out, "Reloaded profile a.ini\nProfile b.ini for DCS.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down L"}));
}

// The only profile of the run, saved with a program line and then without:
// the focus is followed from the first save on, and the profile applies
// again to every program after the second.
TEST_F(reload, the_only_profile_saved_with_a_program_line_and_without_one) {
    write("p.ini", "fwd F\n");
    standin::state.focus.known = true;
    standin::state.focus.shown = "firefox.exe";
    standin::state.focus.names = {"firefox.exe"};
    start({"p.ini"}, 0);
    EXPECT_EQ(::run.holds[0].state, F);
    EXPECT_EQ(standin::state.focus_watch_starts, 0);

    write("p.ini", "program DCS.exe\nfwd F\n");
    captured c = saved();
    EXPECT_EQ(c.out, "Reloaded profile p.ini\nNo profile for firefox.exe: no keys\n");
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"up F"});
    EXPECT_EQ(standin::state.focus_watch_starts, 1);

    standin::state.focus.shown = "DCS.exe";
    standin::state.focus.names = {"DCS.exe"};
    standin::state.sent.clear();
    c = capture([] { poll_pass(run); });
    EXPECT_EQ(c.out, "Profile p.ini for DCS.exe\n");
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down F"});

    // Alt+Tab to the browser, and the line taken out while it has the
    // focus: the profile is the fallback now and applies to it.
    standin::state.focus.shown = "firefox.exe";
    standin::state.focus.names = {"firefox.exe"};
    write("p.ini", "fwd F\nbck B\n");
    c = saved();
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(c.out, "No profile for firefox.exe: no keys\nReloaded profile p.ini\nProfile p.ini for firefox.exe\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down F"}));
    EXPECT_EQ(::run.holds[0].state, F);
    EXPECT_EQ(standin::state.focus_watch_starts, 1);
}

// A save read in the same pass as a change of focus: the new focus is told
// as any other (the debug line, the warning of a program above us), and the
// profile for it applies.
TEST_F(reload, a_save_and_a_new_focus_in_one_pass_are_both_told) {
    write("a.ini", "program A.exe\ndebug yes\nfwd F\n");
    write("b.ini", "fwd L\n");
    standin::state.focus.known = true;
    standin::state.focus.shown = "A.exe";
    standin::state.focus.names = {"A.exe"};
    start({"a.ini", "b.ini"}, 0);
    EXPECT_EQ(::run.holds[0].state, F);

    write("b.ini", "fwd R\n");
    standin::state.sent.clear();
    captured c = capture([] { note_folder_change(run); });
    standin::state.now_ms += 2 * reload_settle_ms;
    standin::state.focus.shown = "B.exe";
    standin::state.focus.names = {"B.exe"};
    standin::state.focus.above_us = true;
    c = capture([] { poll_pass(run); });
    EXPECT_EQ(c.out, "Reloaded profile b.ini\nFocus on B.exe (names to match: B.exe)\nProfile b.ini for B.exe\n");
    EXPECT_EQ(c.err, "B.exe runs as administrator, and Windows passes it no keys from hatkeys: start hatkeys as "
                     "administrator too\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down R"}));
}

// A watched folder that goes: told once, and its profiles stay in force,
// the keys held with them; back, it is told once and its profiles are read
// as they are then. A folder made again with no profile in it is not back.
const std::string gone_p =
    "Folder p is gone; the profiles read from it stay in force, and the hats keep their keys, until it is back\n";
const std::string back_p = "Folder p is back; its profiles are read again\n";

TEST_F(reload, a_folder_of_profiles_that_goes_keeps_them_until_it_is_back) {
    write("p/a.ini", "program game.exe\nfwd L\n");
    write("p/b.ini", "fwd R\n");
    start({"p"}, 0);
    const int R = 2;
    ASSERT_EQ(::run.holds[0].state, R);
    const struct {
        const char* what;
        const char* shell;  // what happens to the folder
        std::string out, err;
        std::vector<std::string> events;
        std::size_t profiles;
    } steps[] = {
        {"deleted", "rm -r p", "", gone_p, {}, 2},
        {"still gone: told once", "true", "", "", {}, 2},
        {"made again, no profile yet", "mkdir p && echo x > p/notes.txt", "", "", {}, 2},
        {"both saved into it as they were",
         "printf 'fwd R\\n' > p/b.ini && printf 'program game.exe\\nfwd L\\n' > p/a.ini", back_p, "", {}, 2},
        {"moved away", "mv p q", "", gone_p, {}, 2},
        {"a save where it went is none of the run's", "printf 'fwd B\\n' > q/b.ini", "", "", {}, 2},
        {"moved back, with that save and without a.ini", "rm q/a.ini && mv q p",
         back_p + "Reloaded profile p/b.ini\nRemoved profile p/a.ini\n", "", {"up R", "down B"}, 1},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(std::system(step.shell), 0) << step.what;
        captured c = saved();
        EXPECT_EQ(c.out, step.out) << step.what;
        EXPECT_EQ(c.err, step.err) << step.what;
        EXPECT_EQ(sent_events(), step.events) << step.what;
        EXPECT_EQ(::run.profiles.size(), step.profiles) << step.what;
    }
}

// The folder as the command line gave it: its profiles are known as its
// own however it is written.
TEST_F(reload, a_folder_named_in_any_form_keeps_its_profiles_while_it_is_gone) {
    for (const char* given : {"p/", "./p", "p//", "\x1b]0;p\x07"}) {
        reset_program();
        one_stick();
        const std::string folder = std::filesystem::path(given).filename().empty() ? "p" : given;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        write(folder + "/b.ini", "fwd R\n");
        start({given}, 0);
        ASSERT_EQ(std::rename(folder.c_str(), "q"), 0);
        captured c = saved();
        // A name's control characters shown escaped, as every outside text.
        EXPECT_EQ(c.err, "Folder " + shown_text(given) +
                             " is gone; the profiles read from it stay in force, and the hats keep their keys, until "
                             "it is back\n")
            << given;
        EXPECT_EQ(c.out, "") << given;
        EXPECT_EQ(::run.profiles.size(), 1u) << given;
        EXPECT_TRUE(sent_events().empty()) << given;
        ASSERT_EQ(std::system("rm -r q"), 0);
    }
}

TEST_F(reload, the_folder_of_a_profile_named_by_its_path_goes_and_comes_back) {
    write("p/x.ini", "fwd F\n");
    write("other.ini", "program game.exe\nfwd L\n");
    start({"p/x.ini", "other.ini"}, 0);
    ASSERT_EQ(standin::state.watched_folders[0], (std::vector<std::string>{"p", "."}));
    ASSERT_EQ(std::system("mv p q"), 0);
    captured c = saved();
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, gone_p);
    EXPECT_EQ(::run.profiles.size(), 2u);
    EXPECT_EQ(::run.holds[0].state, F);
    // Made again holding the file: back, and the file read.
    ASSERT_EQ(std::system("mkdir p && printf 'fwd B\\n' > p/x.ini"), 0);
    c = saved();
    EXPECT_EQ(c.out, back_p + "Reloaded profile p/x.ini\n");
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down B"}));
}

}  // namespace
