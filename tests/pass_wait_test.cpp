// The wait between two passes on its own, handed the due work's time: what
// ends it, how long each of its waits lasts, what the platform is told,
// and the fine timer.
#include "run/pass_wait.h"

#include <vector>

#include "test_support.h"

namespace {

class pass_wait_test : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        run.sticks[0].joyid = 0;
    }
};

TEST_F(pass_wait_test, ends_at_its_time_its_cause_or_its_due_work_and_goes_on_after) {
    const struct {
        const char* what;
        bool due;
        LONG due_in;  // from the wait's start
        std::vector<standin::early_wake> wakes;
        std::vector<wait_end> ends;  // of each wait_on, the due work done after work_due
        std::vector<DWORD> waits;
        std::vector<DWORD> told;  // wake_within
        DWORD ended_at;           // from the wait's start
        bool woken_by_input;
    } cases[] = {
        {"nothing due", false, 0, {}, {wait_end::over}, {100}, {}, 100, false},
        {"due within the interval", true, 30, {}, {wait_end::work_due, wait_end::over}, {30, 70}, {30}, 100, false},
        {"due after the interval", true, 150, {}, {wait_end::over}, {100}, {150}, 100, false},
        {"due already", true, -10, {}, {wait_end::work_due, wait_end::over}, {0, 100}, {0}, 100, false},
        {"a folder's change", false, 0, {{20, wake_cause::files_changed}},
         {wait_end::files_changed, wait_end::over}, {100, 80}, {}, 100, false},
        {"a folder's change before the due work", true, 50, {{20, wake_cause::files_changed}},
         {wait_end::files_changed, wait_end::work_due, wait_end::over}, {50, 30, 50}, {50, 30}, 100, false},
        {"a report", true, 50, {{20, wake_cause::joystick_input}}, {wait_end::over}, {50}, {50}, 20, true},
        {"the focus", false, 0, {{20, wake_cause::focus_changed}}, {wait_end::over}, {100}, {}, 20, false},
    };
    for (const auto& c : cases) {
        reset_program();
        run.sticks[0].joyid = 0;
        for (const standin::early_wake& w : c.wakes) standin::state.early_wakes.push_back(w);
        due_work due;
        due.pending = c.due;
        due.at = standin::state.now_ms + static_cast<DWORD>(c.due_in);
        const DWORD started = standin::state.now_ms;
        pass_wait wait = begin_wait(run, due);
        // The opposite of what the wait should say of its end.
        run.woken_by_input = !c.woken_by_input;
        std::vector<wait_end> ends;
        do {
            ends.push_back(wait_on(run, wait, due));
            // The caller did the work: nothing is due after it.
            if (ends.back() == wait_end::work_due) due.pending = false;
        } while (ends.back() != wait_end::over && ends.size() < 10);
        EXPECT_EQ(ends, c.ends) << c.what;
        std::vector<DWORD> waits;
        for (const standin::wait_call& w : standin::state.waits) waits.push_back(w.max_ms);
        EXPECT_EQ(waits, c.waits) << c.what;
        EXPECT_EQ(standin::state.wake_withins, c.told) << c.what;
        EXPECT_EQ(standin::state.now_ms - started, c.ended_at) << c.what;
        EXPECT_EQ(run.woken_by_input, c.woken_by_input) << c.what;
    }
}

// Due work that keeps to the millisecond holds the fine timer from the
// wait's start until a wait without it; below the default interval the
// loop holds one already, and the wait takes none.
TEST_F(pass_wait_test, holds_the_fine_timer_for_due_work_that_keeps_to_the_millisecond) {
    const struct {
        int interval;
        std::vector<bool> fine;  // of each wait's due work
        std::vector<int> periods;
    } cases[] = {
        {100, {false, false}, {}},
        {100, {true, true, false}, {1, -1}},
        {100, {false, true, false, true}, {1, -1, 1}},
        {1000, {true, false}, {1, -1}},
        {10, {true, false}, {}},
    };
    for (const auto& c : cases) {
        reset_program();
        run.sticks[0].joyid = 0;
        run.poll_interval = c.interval;
        for (bool fine : c.fine) {
            due_work due;
            due.pending = fine;
            due.at = standin::state.now_ms + 5;
            due.fine = fine;
            begin_wait(run, due);
        }
        EXPECT_EQ(standin::state.timer_periods, c.periods) << c.interval;
    }
}

}  // namespace
