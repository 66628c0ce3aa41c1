// Several profiles at start: the files and folders of the command line,
// read and checked together, each message naming its file.
#include "profile/profile_set.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "test_support.h"

namespace {

// Bits that the letters L and R put into a table cell, so fwd L is expected as 1 in sector 0 and
// fwd R as 2.
const int L = 1, R = 2;

// A scratch folder as the current one, and one stick of four buttons.
class profile_set_start : public scratch_folder_test {
protected:
    void SetUp() override {
        scratch_folder_test::SetUp();
        one_stick();
    }
    // Reads the paths back from the global run after a start, in the order the profiles are held
    // there.
    static std::vector<std::string> paths() {
        std::vector<std::string> got;
        for (const loaded_profile& p : ::run.profiles) got.push_back(p.path);
        return got;
    }
};

struct start_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // made before the start; "dir/" alone: a folder
    std::vector<std::string> args;                           // after the program's name
    int result;
    std::string err;                       // before the stick's capability line when the profiles were good
    std::vector<std::string> profiles;     // the order they are matched in, when good
};

const std::string caps = "16 16\n";

const start_case start_cases[] = {
    {"two_files_in_the_order_given",
     {{"b.ini", "program game.exe\nfwd L\n"}, {"a.ini", "fwd R\n"}},
     {"b.ini", "a.ini"}, 1, "", {"b.ini", "a.ini"}},
    {"two_without_a_program_line",
     {{"a.ini", "fwd L\n"}, {"b.ini", "program x.exe\n"}, {"c.ini", "fwd R\n"}},
     {"a.ini", "b.ini", "c.ini"}, 0,
     "a.ini and c.ini both have no program line: only one profile may apply to every program\n", {}},
    {"poll_set_differently",
     {{"a.ini", "program a\npoll 10\n"}, {"b.ini", "poll 20\n"}},
     {"a.ini", "b.ini"}, 0,
     "a.ini and b.ini set poll differently: it is one for the whole run, so set it alike or in one of "
     "them only\n", {}},
    {"run_settings_alike_or_in_one",
     {{"a.ini", "program a\npoll 10\njoystick Stick\n"}, {"b.ini", "poll 10\n"}, {"c.ini", "program c\njoystick Stick\n"}},
     {"a.ini", "b.ini", "c.ini"}, 1, "", {"a.ini", "b.ini", "c.ini"}},
    {"each_bad_file_named_with_its_line",
     {{"a.ini", "program a\n# fine\n\nfoo F\n"}, {"b.ini", "fwd F\n"}, {"c.ini", "program c\nbck LR\n"}},
     {"a.ini", "b.ini", "c.ini"}, 0,
     "a.ini:4: Invalid key foo\nc.ini:2: Invalid combination of L and R for bck\n", {}},
    {"a_missing_file_among_several",
     {{"a.ini", "fwd F\n"}},
     {"a.ini", "missing.ini"}, 0, "Failed to read file missing.ini\n", {}},
    {"a_folder_in_name_order_of_its_ini_files",
     {{"p/b.ini", "program b\n"}, {"p/A.ini", "program a\n"}, {"p/notes.txt", "not a profile\n"},
      {"p/d.INI", "fwd F\n"}, {"p/sub.ini/", ""}, {"p/.ini", "x\n"}},
     {"p"}, 1, "", {"p/A.ini", "p/b.ini", "p/d.INI"}},
    {"a_folder_and_files_in_command_line_order",
     {{"p/b.ini", "program b\n"}, {"first.ini", "program f\n"}, {"last.ini", "fwd F\n"}},
     {"first.ini", "p/", "last.ini"}, 1, "", {"first.ini", "p/b.ini", "last.ini"}},
    {"a_folder_without_profiles",
     {{"p/readme.txt", "hello\n"}},
     {"p"}, 0, "No profiles (*.ini files) in folder p\n", {}},
    {"a_folder_alone_names_its_files",
     {{"p/x.ini", "fwd F\nbck Q\n"}},
     {"p"}, 0, "p/x.ini:2: Invalid position for bck=Q\n", {}},
    {"one_file_as_always",
     {{"x.ini", "fwd F\nbck Q\n"}},
     {"x.ini"}, 0, "Invalid position for bck=Q\n", {}},
    {"one_file_with_program_lines",
     {{"x.ini", "program dcs.exe\nfwd F\n"}},
     {"x.ini"}, 1, "", {"x.ini"}},
    // Notepad's "Save as" with the type "Text documents" adds ".txt", and
    // Explorer hides it: told at start, never read.
    {"a_profile_saved_with_txt_in_a_folder",
     {{"p/any.ini", "fwd F\n"}, {"p/game.INI.TXT", "program game.exe\n"}, {"p/b.ini.txt", "x\n"},
      {"p/notes.txt", "x\n"}, {"p/c.ini.txt/", ""}},
     {"p"}, 1,
     "p/b.ini.txt is not read: its name ends in .txt, which Windows hides; rename it to b.ini\n"
     "p/game.INI.TXT is not read: its name ends in .txt, which Windows hides; rename it to game.INI\n",
     {"p/any.ini"}},
    {"a_folder_of_txt_profiles_only",
     {{"p/any.ini.txt", "fwd F\n"}},
     {"p"}, 0,
     "p/any.ini.txt is not read: its name ends in .txt, which Windows hides; rename it to any.ini\n"
     "No profiles (*.ini files) in folder p\n", {}},
    {"a_missing_profile_saved_with_txt",
     {{"x.ini.txt", "fwd F\n"}},
     {"x.ini"}, 0,
     "Failed to read file x.ini\nx.ini.txt is not read: its name ends in .txt, which Windows hides; rename it to "
     "x.ini\n", {}},
    {"a_missing_profile_beside_another_txt",
     {{"y.ini.txt", "fwd F\n"}, {"x.txt", "fwd F\n"}},
     {"x"}, 0, "Failed to read file x\n", {}},
    {"the_up_button_of_each_profile",
     {{"a.ini", "program a\nbutton 4\n"}, {"b.ini", "button 5\n"}},
     {"a.ini", "b.ini"}, 0, caps + "b.ini: Invalud number of up button 5\nJoystick 0 Stick has 4 buttons: the up button of the first hat is one of "
     "1 to 4 (--watch shows their numbers)\n", {}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// start_case.
void PrintTo(const start_case& c, std::ostream* os) { *os << c.name; }

class several_profiles : public profile_set_start, public testing::WithParamInterface<start_case> {};

TEST_P(several_profiles, are_read_and_checked_at_start) {
    const start_case& c = GetParam();
    for (const auto& file : c.files) {
        if (file.first.back() == '/') {
            ASSERT_EQ(mkdir(file.first.c_str(), 0755), 0);
        } else {
            write(file.first, file.second);
        }
    }
    std::vector<std::string> args = {"hatkeys"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    captured out;
    EXPECT_EQ(run_with_args(start_up, args, out), c.result);
    bool profiles_good = !c.profiles.empty() || c.err.compare(0, caps.size(), caps) == 0;
    EXPECT_EQ(out.err, c.result ? c.err + caps : c.err);
    if (c.result) {
        EXPECT_EQ(paths(), c.profiles);
        EXPECT_EQ(out.out, "Found joystick 0 Stick with 4 buttons and POV\n");
    } else if (!profiles_good) {
        EXPECT_EQ(out.out, "");
        EXPECT_TRUE(standin::state.joy_calls.empty()) << "the joystick was looked at after a bad profile";
    }
    EXPECT_TRUE(standin::state.sent.empty());
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which limits what a row's name may be.
INSTANTIATE_TEST_SUITE_P(start, several_profiles, testing::ValuesIn(start_cases),
                         [](const testing::TestParamInfo<start_case>& p) { return std::string(p.param.name); });

// The run takes poll and joystick from whichever profile sets them, and
// each profile keeps its own tables and settings.
// A folder's *.ini that is a named pipe is named, not passed over, and
// stops the start as a bad profile does; a folder called x.ini is no file.
TEST_F(profile_set_start, a_folders_named_pipe_is_named_and_a_folder_in_it_passed_over) {
    write("p/a.ini", "fwd L\n");
    write("p/sub.ini/inner.ini", "fwd R\n");
    ASSERT_EQ(mkfifo("p/b.ini", 0644), 0);
    captured out;
    EXPECT_EQ(run_with_args(start_up, {"hatkeys", "p"}, out), 0);
    EXPECT_EQ(out.err, "p/b.ini is not read: a profile is a plain file, and this is a named pipe (FIFO)\n");
    EXPECT_EQ(out.out, "");
}

// An editor empties the file, then writes it: an empty profile at start is
// read once more a tenth of a second later, and taken as empty only when
// it still is.
TEST_F(profile_set_start, an_empty_profile_is_read_again_a_moment_later) {
    const struct {
        const char* what;
        const char* written_meanwhile;  // nullptr: nothing
        int forward;                    // the first hat's forward cell after the start
    } cases[] = {{"written meanwhile", "fwd R\n", R}, {"still empty", nullptr, 0}};
    for (const auto& c : cases) {
        write("p.ini", "");
        standin::state.sleeps.clear();
        standin::state.on_sleep = [&](DWORD) {
            if (c.written_meanwhile) write("p.ini", c.written_meanwhile);
        };
        captured out;
        ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, out), 1) << c.what << ": " << out.err;
        standin::state.on_sleep = nullptr;
        EXPECT_EQ(standin::state.sleeps, std::vector<DWORD>{100}) << c.what;
        EXPECT_EQ(::run.profiles.front().settings.profile[0][0], c.forward) << c.what;
        EXPECT_EQ(::run.profiles.front().text, c.written_meanwhile ? c.written_meanwhile : "") << c.what;
        reset_program();
        one_stick();
    }
}

TEST_F(profile_set_start, the_run_settings_come_from_the_profile_that_sets_them) {
    write("a.ini", "program a\nfwd L\nbutton 2\nmode numpad\n");
    write("b.ini", "fwd R\njoystick Stick\npoll 20\n");
    captured out;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "a.ini", "b.ini"}, out), 1) << out.err;
    EXPECT_EQ(::run.sticks[0].rule.value, "Stick");
    EXPECT_EQ(::run.poll_interval, 20);
    ASSERT_EQ(::run.profiles.size(), 2u);
    EXPECT_EQ(::run.profiles[0].settings.profile[0][0], L);
    EXPECT_EQ(::run.profiles[0].settings.button_no, 2);
    EXPECT_EQ(::run.profiles[0].settings.use_extended, 0);
    EXPECT_EQ(::run.profiles[1].settings.profile[0][0], R);
    EXPECT_EQ(::run.profiles[1].settings.button_no, -1);
    EXPECT_EQ(::run.profiles[1].settings.use_extended, 1);
    EXPECT_EQ(::run.profiles[1].text, "fwd R\njoystick Stick\npoll 20\n");
    EXPECT_TRUE(::run.several);
}

}  // namespace
