// The hints beside a refused line's message and the notes of a profile
// taken: what the reader hands back for each mistake of a player, read
// through load_profile as the program reads a file.
#include "profile/hints.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ascii_case.h"
#include "core/key_names.h"
#include "profile/profile.h"

namespace {

// A profile's text read as the program reads a file.
struct reading {
    bool good = false;
    profile_settings p;
    std::string error;
    reading_notes notes;
};

reading read(const std::string& text) {
    std::istringstream in(text);
    reading r;
    int line = 0;
    r.good = load_profile(in, r.p, r.error, line, r.notes);
    return r;
}

TEST(hints, edit_distance_counts_bytes_inserted_removed_or_changed) {
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"", "", 0},          {"bck", "bck", 0},  {"back", "bck", 1},      {"center", "centre", 2},
        {"", "fwd", 3},       {"Numpda8", "Numpad8", 2}, {"f1", "F1", 1}, {"kitten", "sitting", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
    }
}

// Each refused line: the message stays the reader's, the hint its own.
TEST(hints, a_refused_line_hands_back_what_was_meant) {
    const std::string bom_hint =
        "The file begins with a UTF-8 byte-order mark, which hatkeys does not read: save it as \"UTF-8\", not "
        "\"UTF-8 with BOM\"";
    const struct {
        std::string text;
        std::string error;
        std::string hint;  // "" for none
    } cases[] = {
        // key names in the wrong case or near their spelling
        {"fwd ctrl+f1\n", "Invalid position for fwd=c", "Did you mean \"Ctrl+F1\"?"},
        {"fwd numpad8\n", "Invalid position for fwd=n", "Did you mean \"Numpad8\"?"},
        {"fwd Numpda8\n", "Invalid value Numpda8 of a key fwd", "Did you mean \"Numpad8\"?"},
        {"up-left ShiftLeft+Keyq\n", "Invalid value Keyq of a key up-left", "Did you mean \"ShiftLeft+KeyQ\"?"},
        {"centre end\n", "Invalid value end of a key centre", "Did you mean \"End\"?"},
        {"fwd f\n", "Invalid position for fwd=f", "Direction letters are capitals: \"F\""},
        {"a45 fR\n", "Invalid position for a45=f", "Direction letters are capitals: \"FR\""},
        // capitals that are no letters are letters still, and far from a name
        {"fwd FX\n", "Invalid position for fwd=X", ""},
        {"fwd Qwertyuiop\n", "Invalid value Qwertyuiop of a key fwd", ""},
        {"right Ctrl+ F1\n", "Invalid value Ctrl+ of a key right",
         "Key names are joined by \"+\" without blanks: \"Ctrl+F1\""},
        {"centre Home+ End # a remark\n", "Invalid value Home+ of a key centre",
         "Key names are joined by \"+\" without blanks: \"Home+End\""},
        // near keys
        {"center Home\n", "Invalid key center", "Did you mean \"centre\"?"},
        {"back B\n", "Invalid key back", "Did you mean \"bck\"?"},
        {"Mode numpad\n", "Invalid key Mode", "Did you mean \"mode\"?"},
        {"up-fwd-rigth UR\n", "Invalid key up-fwd-rigth", "Did you mean \"up-fwd-right\"?"},
        {"zoom F\n", "Invalid key zoom", ""},
        // a key and its value joined, a key alone, an indented line
        {"fwd=F\n", "Invalid Entry fwd=F", "A key and its value are parted by blanks: \"fwd F\""},
        {"mode:numpad\n", "Invalid Entry mode:numpad", "A key and its value are parted by blanks: \"mode numpad\""},
        {"debug\n", "Invalid Entry debug", "The key debug needs a value after it, parted by a blank"},
        {" [Coolie]\n", "Invalid Entry  [Coolie]", "A section's line begins with its \"[\": no blank before it"},
        {"  # a remark\n", "Invalid key #", "A remark's line begins with its \"#\": no blank before it"},
        {"fwd F\n=F\n", "Invalid Entry =F", ""},
        // a byte-order mark before the first line, whatever the line
        {"\xEF\xBB\xBFmode normal\n", "Invalid key \xEF\xBB\xBFmode", bom_hint},
        {"\xEF\xBB\xBF# remark\nfwd F\n", "Invalid key \xEF\xBB\xBF#", bom_hint},
        {"fwd F\n\xEF\xBB\xBFmode normal\n", "Invalid key \xEF\xBB\xBFmode", ""},
        // other refusals have none
        {"fwd LR\n", "Invalid combination of L and R for fwd", ""},
        {"mode Normal\n", "Invalid value Normal of a key mode", ""},
    };
    for (const auto& c : cases) {
        reading r = read(c.text);
        EXPECT_FALSE(r.good) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.notes.hint, c.hint) << c.text;
        EXPECT_TRUE(r.notes.notes.empty()) << c.text;
    }
}

// What a profile taken passes over, by its line; and "program" takes the
// whole rest of its line up to a remark.
TEST(hints, a_profile_taken_notes_what_it_passes_over) {
    const struct {
        std::string text;
        std::vector<profile_note> notes;
        std::vector<std::string> programs;
    } cases[] = {
        {"fwd F R\n", {{1, "\"R\" after fwd F is ignored"}}, {}},
        {"right Ctrl + F1\n",
         {{1, "\"+ F1\" after right Ctrl is ignored: key names are joined by \"+\" without blanks (\"Ctrl+F1\")"}}, {}},
        {"fwd F\nbutton 2a\n", {{2, "\"a\" of button 2a is ignored: the up button is 2"}}, {}},
        {"fwd F\nbutton -\n", {{2, "button - holds no number: the hat has no up button"}}, {}},
        {"fwd F\nbutton +3\nbutton -1\n", {}, {}},
        // a remark is no word passed over
        {"fwd F # forward\nmode normal #numpad\nhat buttons 1 2 3 4 # castle\n", {}, {}},
        {"fwd F\nmode normal numpad\n", {{2, "\"numpad\" after mode normal is ignored"}}, {}},
        // no key at all, in any hat
        {"joystick Stick\nbutton 2\n[Coolie]\nhat 2\n", {{0, "holds no key at all: it sends nothing"}}, {}},
        {"", {{0, "holds no key at all: it sends nothing"}}, {}},
        {"[Coolie]\nhat 2\nup-fwd U\n", {}, {}},
        // program
        {"program Digital Combat Simulator.exe\nfwd F\n", {}, {"Digital Combat Simulator.exe"}},
        {"program  My  Game.exe \t # the one\nfwd F\n", {}, {"My  Game.exe"}},
        {"program DCS.exe # remark\nprogram C#Game.exe\nfwd F\n", {}, {"DCS.exe", "C#Game.exe"}},
    };
    for (const auto& c : cases) {
        reading r = read(c.text);
        ASSERT_TRUE(r.good) << c.text << ": " << r.error;
        ASSERT_EQ(r.notes.notes.size(), c.notes.size()) << c.text;
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(r.notes.notes[i].line, c.notes[i].line) << c.text;
            EXPECT_EQ(r.notes.notes[i].text, c.notes[i].text) << c.text;
        }
        EXPECT_EQ(r.p.programs, c.programs) << c.text;
        EXPECT_EQ(r.notes.hint, "") << c.text;
    }
}

// A profile refused at any line hands back no notes of the lines before
// it, whichever check refuses it (the fuzzer found the times' refusals
// keeping them).
TEST(hints, a_refused_profile_hands_back_no_notes) {
    for (const char* text : {"fwd F R\n[Throttle]\nlong-time 250\n", "fwd F R\ntap-time 5\n",
                             "fwd F R\nfwd tapp F1\n", "fwd F R\nfoo 1\n", "fwd F R\n[ ]\n"}) {
        reading r = read(text);
        EXPECT_FALSE(r.good) << text;
        EXPECT_TRUE(r.notes.notes.empty()) << text << ": " << r.error;
    }
}

// Every key name and every key of a profile, typed in small letters, is
// named back in its own case: none is too long to be looked for.
TEST(hints, every_name_in_small_letters_is_named_back) {
    for (std::size_t i = 0; i < key_count; ++i) {
        std::string name = key_table[i].name;
        EXPECT_EQ(keys_hint(ascii_lowered(name) + "+" + ascii_lowered(name)), "Did you mean \"" + name + "+" + name + "\"?")
            << name;
    }
    for (const std::string& key : profile_keys()) {
        std::string upper = key;
        for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        EXPECT_EQ(nearest_name(upper, profile_keys()), key);
    }
}

// Passed-over words are quoted up to 80 bytes: a line may be of any length.
TEST(hints, a_long_run_of_words_passed_over_is_cut) {
    std::string note = ignored_words_note("fwd", "F", std::string(200, 'x'));
    EXPECT_EQ(note, "\"" + std::string(80, 'x') + "...\" after fwd F is ignored");
}

}  // namespace
