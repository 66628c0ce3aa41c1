#include "core/model.h"

#include "test_support.h"

namespace {

// The run as main finds it. This is the first test of the program and no
// fixture touched the run before it (ctest also runs it in a process of
// its own).
TEST(model, initial_values_before_main) {
    const run_state& at_start = run;
    EXPECT_EQ(at_start.sticks[0].joyid, -1);
    EXPECT_FALSE(at_start.sticks[0].lost);
    EXPECT_EQ(at_start.followed_count, 1);
    EXPECT_EQ(at_start.holds[0].prev_hat, 65535u);
    EXPECT_EQ(at_start.holds[0].prev_but, 0);
    EXPECT_FALSE(at_start.wait_at_start);
    EXPECT_EQ(at_start.holds[0].state, 0);
    EXPECT_EQ(at_start.poll_interval, 100);
    EXPECT_TRUE(at_start.profiles.empty());
    EXPECT_EQ(at_start.applying, &no_profile);
    EXPECT_EQ(at_start.sticks[0].rule.value, "");
}

// What a profile holds before its first line: the values every entry that
// it lacks keeps.
TEST(model, a_fresh_profile_holds_the_initial_values) {
    const profile_settings fresh;
    for (const profile_settings* p : {&fresh, &no_profile}) {
        int cells = 0;
        for (auto& row : p->profile)
            for (int cell : row) cells += cell != 0;
        EXPECT_EQ(cells, 0);
        EXPECT_EQ(p->profile_up, 0);
        EXPECT_EQ(p->use_extended, 1);
        EXPECT_EQ(p->button_no, -1);
        EXPECT_EQ(p->print_log, 0);
        EXPECT_EQ(p->poll_interval, 100);
        EXPECT_FALSE(p->poll_set);
        EXPECT_FALSE(p->joystick_set);
        EXPECT_TRUE(p->programs.empty());
    }
}

TEST(model, directions_have_their_letters_keys_and_pairs) {
    EXPECT_EQ(std::string(direction_letters), "LRUDFB");
    EXPECT_EQ(sizeof direction_letters, 7u);
    const int keys[6] = {0x25, 0x27, 0x21, 0x22, 0x26, 0x28};
    for (int i = 0; i < total_directions; ++i) EXPECT_EQ(direction_keys[i], keys[i]) << direction_letters[i];
    EXPECT_EQ(VK_HOME, 0x24);
}

TEST(model, platform_records_have_the_platform_layout) {
    EXPECT_EQ(sizeof(JOYCAPSA), 404u);
    EXPECT_EQ(sizeof(JOYINFOEX), 52u);
    EXPECT_EQ(sizeof(JOYINFO), 16u);
    EXPECT_EQ(sizeof(INPUT), sizeof(void*) == 8 ? 40u : 28u);
    EXPECT_EQ(offsetof(JOYCAPSA, wNumButtons), 60u);
    EXPECT_EQ(offsetof(JOYCAPSA, wCaps), 96u);
    EXPECT_EQ(offsetof(JOYINFOEX, dwPOV), 40u);
    EXPECT_EQ(offsetof(JOYINFO, wButtons), 12u);
}

}  // namespace
