// One pass of the loop: the road of one event from the stick to the keys.
#include "run/pass.h"

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const int L = 1, R = 2, U = 4, F = 16;

class one_pass : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        run.sticks[0].joyid = 0;
    }
};

TEST_F(one_pass, the_road_of_one_event) {
    test_profile().print_log = 1;
    test_profile().button_no = 2;
    test_profile().profile[1][7] = F | L | U;
    standin::pov = 31500;
    standin::button_word = 2;
    captured c = capture([] { poll_pass(run); });
    EXPECT_EQ(c.err, "Dir  315 up\n");
    EXPECT_EQ(c.out, "LUF\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down L", "down U", "down F"}));
    EXPECT_EQ(run.holds[0].state, 21);

    standin::sent.clear();
    c = capture([] { poll_pass(run); });  // same readings: nothing
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_TRUE(standin::sent.empty());

    standin::pov = 65535;
    standin::button_word = 0;
    c = capture([] { poll_pass(run); });
    EXPECT_EQ(c.err, "Dir  off   \n-R\n-D\n-B\n");
    EXPECT_EQ(c.out, " None\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up L", "up U", "up F", "down R", "up R", "down D",
                                                       "up D", "down B", "up B", "down Home", "up Home"}));
}

TEST_F(one_pass, an_unplugged_stick_releases_the_keys_instead_of_holding_forward) {
    test_profile().profile[0][0] = F;
    test_profile().profile[0][2] = R;
    standin::pov = 9000;
    poll_pass(run);
    EXPECT_EQ(run.holds[0].state, R);
    standin::pos_ex_result = JOYERR_UNPLUGGED;
    standin::pos_result = JOYERR_UNPLUGGED;
    poll_pass(run);
    EXPECT_EQ(run.holds[0].state, 0);
}

TEST_F(one_pass, a_profile_without_entries_never_sends_a_key) {
    test_profile().button_no = 1;
    const DWORD readings[] = {0, 4500, 9000, 31500, 65535};
    for (DWORD pov : readings)
        for (UINT buttons : {0u, 1u}) {
            standin::pov = pov;
            standin::button_word = buttons;
            poll_pass(run);
        }
    EXPECT_TRUE(standin::sent.empty());
}

}  // namespace
