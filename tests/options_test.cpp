/*
 * Checks the command-line options that answer and end the program without polling: the joystick
 * list, the help, the version and the refusal of an unknown option. Each test parses a command
 * line, hands it to run_option and compares the result and both output streams. A result of 0
 * means the option was served, 1 that it is unknown, and -1 that there was no option and the
 * arguments are profiles. The devices to list come from standin::state, whose records also show
 * that no option sends a key or picks a stick.
 */
#include "app/options.h"

#include "profile/profile.h"
#include "test_support.h"

namespace {

class options : public program_test {
protected:
    int run(std::vector<std::string> args, captured& out) {
        return run_with_args([](int argc, char** argv) { return run_option(parse_command_line(argc, argv)); }, args,
                             out);
    }
};

// Builds a device that answers. The bit 0x10 of caps is the one that reports a POV hat: 0x1F and
// 0x10 are listed with POV, 0x0F without.
standin::device device(UINT caps, UINT buttons, const std::string& name, WORD mid, WORD pid) {
    standin::device d;
    d.caps = caps;
    d.buttons = buttons;
    d.name = name;
    d.mid = mid;
    d.pid = pid;
    return d;
}

TEST_F(options, list_shows_every_id_that_answers) {
    standin::state.num_devs = 16;
    standin::device failing;
    // This device takes id 0 and is left out of the list, and the others keep their own ids, so
    // the first line shown starts with 1.
    failing.caps_result = JOYERR_UNPLUGGED;
    standin::device throttle = device(0x1F, 14, "T.16000M", 0x044F, 0xB10A);
    throttle.other_name = "Thrustmaster T.16000M FCS";
    standin::device pad = device(0x10, 0, "Pad", 0xABCD, 0x0001);
    pad.other_name = "Pad";  // the same name twice is shown once
    pad.path = "/dev/input/event4";
    // The last name is MAXPNAMELEN letters long and leaves no room for a closing null in a field
    // of that size, yet it must be shown whole with nothing after it.
    standin::state.devices = {failing, device(0x0F, 3, "Pedals", 0x06A3, 0x0763), throttle, pad,
                        device(0x10, 4, std::string(MAXPNAMELEN, 'N'), 1, 1)};
    test_profile().profile[0][0] = 16;  // a profile plays no part
    captured c;
    EXPECT_EQ(run({"hatkeys", "--list", "ignored.ini"}, c), 0);
    EXPECT_EQ(c.out,
              "1 06A3:0763 3 buttons no POV Pedals\n"
              "2 044F:B10A 14 buttons POV T.16000M (Thrustmaster T.16000M FCS)\n"
              "3 ABCD:0001 0 buttons POV Pad at /dev/input/event4\n"
              "4 0001:0001 4 buttons POV " + std::string(MAXPNAMELEN, 'N') + "\n");
    EXPECT_EQ(c.err, "");
    // Listing asks for the number of devices and their capabilities but reads no position, and
    // joyid stays at -1 because no stick is chosen.
    for (const auto& call : standin::state.joy_calls)
        EXPECT_TRUE(call.function == "joyGetNumDevs" || call.function == "joyGetDevCapsA") << call.function;
    EXPECT_EQ(::run.sticks[0].joyid, -1);
    EXPECT_TRUE(standin::state.sent.empty());
}

TEST_F(options, list_without_joysticks_says_so) {
    standin::state.num_devs = 16;
    captured c;
    // Finding nothing still counts as success. The message goes to the error stream, so the output
    // holds device lines or nothing.
    EXPECT_EQ(run({"hatkeys", "--list"}, c), 0);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "No joysticks found\n");
}

TEST_F(options, help_and_version) {
    captured c;
    EXPECT_EQ(run({"hatkeys", "--help"}, c), 0);
    // rfind with position 0 can match only at the very start, so this tests how the text begins.
    EXPECT_EQ(c.out.rfind("Usage: hatkeys [PROFILE...]", 0), 0u) << c.out;
    for (const char* option : {"--list", "--version", "--wait", "--watch", "FOLDER"})
        EXPECT_NE(c.out.find(option), std::string::npos) << option;
    // Every key the reader takes, as a word of its own; the up layer's
    // sector keys as "up-" and the sector names.
    auto has_word = [&](const std::string& word) {
        // A hit inside a longer word is passed over and the search goes on one character later:
        // "button" within "buttons" is followed by an "s" and does not count.
        for (std::size_t at = c.out.find(word); at != std::string::npos; at = c.out.find(word, at + 1)) {
            // The end of the text counts as a line feed, so a key may be the last word of the
            // help.
            char after = at + word.size() < c.out.size() ? c.out[at + word.size()] : '\n';
            // The test of at > 0 has to come first, since a hit at the start has no character
            // before it.
            if (at > 0 && c.out[at - 1] == ' ' && (after == ' ' || after == '\n' || after == ',')) return true;
        }
        return false;
    };
    for (const std::string& key : profile_keys())
        EXPECT_TRUE(has_word(key.compare(0, 3, "up-") == 0 ? key.substr(3) : key)) << key;
    EXPECT_NE(c.out.find("up-fwd"), std::string::npos);
    EXPECT_NE(c.out.find(readme_place), std::string::npos);
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(run({"hatkeys", "--version"}, c), 0);
    EXPECT_EQ(c.out, "hatkeys " HATKEYS_TEST_VERSION "\n");
    EXPECT_TRUE(standin::state.joy_calls.empty());
}

// Only the first argument can be an option: "my.ini --list" is left to the profile reader. A file
// whose name begins with a dash can still be given as "./--list".
TEST_F(options, anything_else_is_a_profile_path) {
    captured c;
    for (std::vector<std::string> args : {std::vector<std::string>{"hatkeys"}, {"hatkeys", "default.ini"},
                                          {"hatkeys", ""}, {"hatkeys", "my.ini", "--list"},
                                          {"hatkeys", "./--list"}}) {
        EXPECT_EQ(run(args, c), -1) << args.back();
        EXPECT_EQ(c.out + c.err, "");
    }
    EXPECT_TRUE(standin::state.joy_calls.empty());
}

// A first argument that begins with "-" and is no known option is refused with 1, even "-" alone,
// and the arguments after it are not looked at as profiles.
TEST_F(options, a_mistyped_option_is_named_not_read_as_a_profile) {
    for (std::vector<std::string> args : {std::vector<std::string>{"hatkeys", "--LIST"}, {"hatkeys", "-list"},
                                          {"hatkeys", "--list="}, {"hatkeys", "-"},
                                          {"hatkeys", "--wiat", "profiles"}}) {
        captured c;
        EXPECT_EQ(run(args, c), 1) << args[1];
        EXPECT_EQ(c.err, "Unknown option " + args[1] + "; hatkeys --help lists the options\n");
        EXPECT_EQ(c.out, "");
    }
    EXPECT_TRUE(standin::state.joy_calls.empty());
    EXPECT_EQ(standin::state.keyboard_opens, 0);
    // The command line is outside text too.
    captured c;
    EXPECT_EQ(run({"hatkeys", "--\x1b]0;x\x07\nLost"}, c), 1);
    // Each control character becomes visible text, such as \x0a for the line feed, so the message
    // stays on one line.
    EXPECT_EQ(c.err, "Unknown option --\\x1b]0;x\\x07\\x0aLost; hatkeys --help lists the options\n");
}

TEST_F(options, list_shows_the_devices_names_with_control_characters_escaped) {
    standin::state.num_devs = 1;
    standin::device pad = device(0x10, 4, "Pad\x1b[2J", 0xABCD, 0x0001);
    // Unescaped, the line feed in this name would start a second line that reads like another
    // device's entry. The name differs from the first one, so it is shown in parentheses.
    pad.other_name = "Pad\x1b]52;c;b3duZWQ=\x07\n0 0000:0000 9 buttons POV Forged";
    // The path is escaped as the names are: its carriage return comes out as \x0d.
    pad.path = "/dev/input/event4\r";
    standin::state.devices = {pad};
    captured c;
    EXPECT_EQ(run({"hatkeys", "--list"}, c), 0);
    EXPECT_EQ(c.out, "0 ABCD:0001 4 buttons POV Pad\\x1b[2J (Pad\\x1b]52;c;b3duZWQ=\\x07\\x0a0 0000:0000 9 buttons POV "
                     "Forged) at /dev/input/event4\\x0d\n");
}

}  // namespace
