// The example profiles that ship with hatkeys, read from the source tree as
// the program reads them, and on Linux also the copies that are installed
// there (their start-up comment speaks of Linux): each must be accepted and
// hold its layout.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/key_names.h"
#include "profile/profile.h"
#include "test_support.h"

namespace {

const int L = 1, R = 2, U = 4, D = 8, F = 16, B = 32;

struct shipped_profile {
    const char* name;  // of the case
    const char* path;
    int use_extended;
    int button_no;
    int hat[8];       // up button released, sectors a0 (fwd) to a315 (fwd-left)
    int hat_up[8];    // up button held
    int centred_up;   // the "up" entry
};

// Forward holds forward and each diagonal both of its directions; with the
// up button held, forward and back look up and down instead, left and right
// stay, and the button alone looks up. The macro gives both layouts, as the
// profile folder and the examples folder of one installation hold them.
#define SHIPPED_LAYOUTS(prefix, folder, examples)                \
    {prefix "default", folder "/default.ini", 1, 2,              \
     {F, F | R, R, B | R, B, B | L, L, F | L},                   \
     {U, U | R, R, D | R, D, D | L, L, U | L},                   \
     U},                                                         \
    {prefix "numpad", examples "/numpad.ini", 0, 2,              \
     {F, F | R, R, B | R, B, B | L, L, F | L},                   \
     {U, U | R, R, D | R, D, D | L, L, U | L},                   \
     U},
const shipped_profile shipped_profiles[] = {
    SHIPPED_LAYOUTS("", HATKEYS_SOURCE_DIR "/profiles", HATKEYS_SOURCE_DIR "/examples")
#ifdef HATKEYS_LINUX_PROFILES_DIR
    SHIPPED_LAYOUTS("linux_", HATKEYS_LINUX_PROFILES_DIR "/profiles", HATKEYS_LINUX_PROFILES_DIR "/examples")
#endif
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const shipped_profile& p, std::ostream* os) { *os << p.path; }

class example_profile : public program_test,
                        public testing::WithParamInterface<shipped_profile> {
protected:
    // Reads the profile as hatkeys does; its result and what it printed.
    int load_shipped(captured& output) {
        std::ifstream in(GetParam().path);
        EXPECT_TRUE(in.is_open()) << GetParam().path;
        int result = -1;
        output = capture([&] { result = load_test_profile(in); });
        return result;
    }
};

TEST_P(example_profile, is_accepted_and_holds_its_layout) {
    const shipped_profile& p = GetParam();
    captured output;
    ASSERT_EQ(load_shipped(output), 1) << output.err;
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(output.out, "");
    for (int sector = 0; sector < total_sectors; ++sector) {
        EXPECT_EQ(test_profile().profile[0][sector], p.hat[sector]) << "sector " << sector;
        EXPECT_EQ(test_profile().profile[1][sector], p.hat_up[sector]) << "up-sector " << sector;
    }
    EXPECT_EQ(test_profile().profile_up, p.centred_up);
    EXPECT_EQ(test_profile().use_extended, p.use_extended);
    EXPECT_EQ(test_profile().button_no, p.button_no);
    EXPECT_EQ(test_profile().print_log, 0);
}

// Each diagonal holds exactly the keys of the two directions beside it, in
// both layers, so that sweeping the hat round never drops a key.
TEST_P(example_profile, diagonals_combine_their_neighbours) {
    captured output;
    ASSERT_EQ(load_shipped(output), 1) << output.err;
    for (int row = 0; row < 2; ++row)
        for (int diagonal = 1; diagonal < total_sectors; diagonal += 2)
            EXPECT_EQ(test_profile().profile[row][diagonal],
                      test_profile().profile[row][diagonal - 1] | test_profile().profile[row][(diagonal + 1) % total_sectors])
                << "row " << row << " sector " << diagonal;
}

// The joystick and poll lines shown as comments work once their # is
// removed, and leave the layout as it was.
TEST_P(example_profile, its_commented_out_settings_work_when_switched_on) {
    std::ifstream in(GetParam().path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int switched = 0;
    std::size_t at = 0;
    for (const char* key : {"\n#joystick ", "\n#poll "}) {
        while ((at = text.find(key, at)) != std::string::npos) {
            std::string on = text;
            on.erase(at + 1, 1);
            std::istringstream profile_text(on);
            reset_program();
            int result = -1;
            captured c = capture([&] { result = load_test_profile(profile_text); });
            EXPECT_EQ(result, 1) << c.err;
            EXPECT_EQ(test_profile().profile[0][0], GetParam().hat[0]);
            EXPECT_TRUE(test_profile().joystick_set || test_profile().poll_set);
            ++switched;
            ++at;
        }
        at = 0;
    }
    EXPECT_GE(switched, 2);
}

INSTANTIATE_TEST_SUITE_P(shipped, example_profile, testing::ValuesIn(shipped_profiles),
                         [](const testing::TestParamInfo<shipped_profile>& info) {
                             return std::string(info.param.name);
                         });

// The cockpit example, in the sources and (on Linux) as installed: for its
// game alone, the stick's POV hat of letters, the throttle's second hat with
// an up button, and a castle of four of the throttle's buttons; the keys
// that the README and its comments promise.
class cockpit_profile : public testing::TestWithParam<const char*> {};

TEST_P(cockpit_profile, is_three_hats_of_two_sticks_for_its_game) {
    std::ifstream in(GetParam());
    ASSERT_TRUE(in.is_open()) << GetParam();
    profile_settings p;
    std::string error;
    int line = 0;
    ASSERT_TRUE(load_profile(in, p, error, line)) << line << ": " << error;
    EXPECT_EQ(p.programs, (std::vector<std::string>{"DCS.exe"}));
    ASSERT_EQ(hat_count(p), 3);
    const hat_settings& stick = hat_at(p, 0);
    const hat_settings& coolie = hat_at(p, 1);
    const hat_settings& castle = hat_at(p, 2);
    EXPECT_EQ(stick.joystick_choice, "T.16000M");
    EXPECT_EQ(stick.hat, 1);
    EXPECT_EQ(stick.profile[0][0], F);
    EXPECT_EQ(stick.profile[0][7], F | L);
    EXPECT_EQ(stick.centre, centre_tap::home);
    EXPECT_EQ(coolie.name, "Coolie");
    EXPECT_EQ(coolie.joystick_choice, "Throttle");
    EXPECT_EQ(coolie.hat, 2);
    EXPECT_EQ(coolie.button_no, 3);
    EXPECT_EQ(chord_text(coolie.named[0][0]), "Numpad8");
    EXPECT_EQ(chord_text(coolie.named[1][6]), "F4");
    EXPECT_EQ(coolie.centre, centre_tap::none);
    EXPECT_EQ(castle.name, "Castle");
    EXPECT_EQ(castle.joystick_choice, "Throttle");
    EXPECT_EQ(castle.hat, 0);
    EXPECT_EQ(castle.hat_buttons, (hat_button_numbers{5, 6, 7, 8}));
    EXPECT_EQ(chord_text(castle.named[0][4]), "ControlLeft+F3");
    EXPECT_EQ(castle.button_no, -1);
}

const char* const cockpit_files[] = {
    HATKEYS_SOURCE_DIR "/examples/cockpit.ini",
#ifdef HATKEYS_LINUX_PROFILES_DIR
    HATKEYS_LINUX_PROFILES_DIR "/examples/cockpit.ini",
#endif
};
INSTANTIATE_TEST_SUITE_P(shipped, cockpit_profile, testing::ValuesIn(cockpit_files));

}  // namespace
