// Shared fixture of the native tests: every test starts with a fresh run
// whose one profile, fresh too, applies, and with a fresh stand-in.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "run/interrupt.h"
#include "app/main.h"
#include "run/discovery.h"
#include "run/hat_pass.h"
#include "run/joystick.h"
#include "run/pass.h"
#include "core/model.h"
#include "platform/platform_extras.h"
#include "profile/profile.h"
#include "standin.h"

// What one piece of code wrote to standard output and standard error,
// captured at the file descriptors so that printf and the streams both count.
struct captured {
    std::string out;
    std::string err;
};

template <class F>
captured capture(F f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    captured c;
    c.err = testing::internal::GetCapturedStderr();
    c.out = testing::internal::GetCapturedStdout();
    return c;
}

// Calls f(argc, argv) with a command line made of args, capturing what it
// writes; returns its result.
template <class F>
int run_with_args(F f, std::vector<std::string> args, captured& out) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    int result = -2;
    out = capture([&] { result = f(static_cast<int>(argv.size()), argv.data()); });
    return result;
}

// The run of the test: a fresh one for each test (reset_program), handed
// to every step as the program hands its own.
inline run_state run;

// Start-up of the command line argv, as the program makes it.
inline int start_up(int argc, char** argv) { return start_up_with(run, parse_command_line(argc, argv)); }

inline void reset_program() {
    run = run_state{};
    run.profiles.emplace_back();
    set_applying(run, 0);
    keys_released = false;
    standin::reset();
}

// One pass's reading of the sticks and of the first hat of the profile
// that applies, with its trace line, as the pass takes them.
inline void getstatus(DWORD& hat, int& but) {
    read_sticks(run);
    const hat_settings& first = hat_at(*run.applying, 0);
    bool up_button = false;
    hat_reading(run, first, hat, up_button);
    but = up_button;
    trace_hat(run, first, run.holds[0], hat, up_button);
}

// Passes and waits as the loop makes them (a save read in the wait), for
// `ms` of the stand-in's clock (at least one pass); what they wrote.
inline captured loop_passes(DWORD ms) {
    DWORD until = standin::state.now_ms + ms;
    return capture([&] {
        do {
            poll_pass(run);
            wait_between_passes(run);
        } while (static_cast<LONG>(standin::state.now_ms - until) < 0);
        poll_pass(run);
    });
}

// The profile of the test's run: what a test sets in it applies.
inline profile_settings& test_profile() { return run.profiles.front().settings; }

// Reads a profile into the test's profile, printing the message of a bad
// line on standard error as start-up does: 1, or 0 after the message.
inline int load_test_profile(std::istream& in) {
    std::string error;
    if (load_profile(in, test_profile(), error)) return 1;
    std::cerr << error << std::endl;
    return 0;
}

class program_test : public testing::Test {
protected:
    void SetUp() override { reset_program(); }
    void TearDown() override { reset_program(); }
};

// A stick of the stand-in's joystick service: its capability bits (16: a
// hat), buttons and name.
inline standin::device stick(UINT caps, UINT buttons, std::string name) {
    standin::device d;
    d.caps = caps;
    d.buttons = buttons;
    d.name = std::move(name);
    return d;
}

// The stand-in's joystick service with one stick, "Stick": a hat and
// `buttons` buttons.
inline void one_stick(UINT buttons = 4) {
    standin::state.num_devs = 1;
    standin::device d;
    d.caps = JOYCAPS_HASPOV;
    d.buttons = buttons;
    d.name = "Stick";
    standin::state.devices = {d};
}

// The stand-in's joystick service with a stick of 8 buttons and a throttle
// of 40, each with two hats read from its own reports.
inline void stick_and_throttle() {
    standin::state.num_devs = 2;
    standin::state.devices = {stick(JOYCAPS_HASPOV, 8, "Stick"), stick(JOYCAPS_HASPOV, 40, "Throttle")};
    for (standin::device& d : standin::state.devices) d.report_hats = 2;
    standin::state.devices[1].pid = 2;
}

// A test whose current folder is a scratch folder of its own while it runs,
// removed with all it holds afterwards.
class scratch_folder_test : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        char pattern[] = "/tmp/hatkeys_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd_), 0);
        ASSERT_EQ(std::system(("rm -rf " + dir_).c_str()), 0);
        program_test::TearDown();
    }
    // Writes `text` to `name`, after making the folder that it names, if any.
    static void write(const std::string& name, const std::string& text) {
        std::size_t slash = name.rfind('/');
        if (slash != std::string::npos) mkdir(name.substr(0, slash).c_str(), 0755);
        std::ofstream(name, std::ios::binary) << text;
    }
    std::string dir_;  // the scratch folder's path

private:
    char old_cwd_[4096];
};

// The key events recorded by the stand-in, one word pair each: "down L" or
// "up Home" for the keys of the letters and the Home tap (in either mode),
// "down KeyA" for a named key.
inline std::vector<std::string> sent_events() {
    static const struct {
        int vk;
        const char* name;
    } keys[] = {{VK_LEFT, "L"}, {VK_RIGHT, "R"}, {VK_PRIOR, "U"}, {VK_NEXT, "D"},
                {VK_UP, "F"},   {VK_DOWN, "B"},  {VK_HOME, "Home"}};
    std::vector<std::string> events;
    for (const standin::key_sent& e : standin::state.sent) {
        std::string name = e.key->name;
        if (e.form != key_form::named) {
            name = "?";
            for (const auto& k : keys)
                if (e.key->virtual_key == k.vk) name = k.name;
        }
        events.push_back(std::string(e.down ? "down " : "up ") + name);
    }
    return events;
}
