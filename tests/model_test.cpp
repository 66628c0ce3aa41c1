#include "model.h"

#include "test_support.h"

namespace {

// The values in place before main starts, read before any test runs.
struct initial_values {
    int profile_sum = 0;
    int profile_up, use_extended, button_no, print_log, joyid, state;
    initial_values() {
        for (auto& row : profile)
            for (int cell : row) profile_sum += cell != 0;
        profile_up = ::profile_up;
        use_extended = ::use_extended;
        button_no = ::button_no;
        print_log = ::print_log;
        joyid = ::joyid;
        state = ::state;
    }
};
const initial_values at_start;

TEST(model, initial_values_before_main) {
    EXPECT_EQ(at_start.profile_sum, 0);
    EXPECT_EQ(at_start.profile_up, 0);
    EXPECT_EQ(at_start.use_extended, 1);
    EXPECT_EQ(at_start.button_no, -1);
    EXPECT_EQ(at_start.print_log, 0);
    EXPECT_EQ(at_start.joyid, -1);
    EXPECT_EQ(at_start.state, 0);
}

TEST(model, directions_have_their_letters_keys_and_pairs) {
    EXPECT_EQ(std::string(cdir), "LRUDFB");
    EXPECT_EQ(sizeof cdir, 7u);
    const int keys[6] = {0x25, 0x27, 0x21, 0x22, 0x26, 0x28};
    for (int i = 0; i < total_directions; ++i) EXPECT_EQ(directions[i], keys[i]) << cdir[i];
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
