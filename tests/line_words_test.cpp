// The words of a profile's line: every blank of the C locale but the line
// feed parts them, a word that begins with "#" begins a remark, quotes are
// no part of the syntax, and a "[NAME]" line is a section's.
#include "profile/line_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row is read three times: as it stands, with "first" passed as a second argument, and once
// more after joined() has made one text of the words. A new row therefore has to hold under all
// three readings.
TEST(line_words, every_blank_parts_words_and_a_remark_begins_only_a_word) {
    const struct {
        const char* what;
        std::string rest;
        std::vector<std::string> words;
    } cases[] = {
        {"no words", "", {}},
        {"blanks alone", " \t\v\f\r", {}},
        {"each blank parts", "a\tb\vc\fd\re f", {"a", "b", "c", "d", "e", "f"}},
        {"a remark ends them", "a b # c d", {"a", "b"}},
        {"a remark without a blank after its #", "a #b c", {"a"}},
        {"a # inside a word is the word's", "a#b c#", {"a#b", "c#"}},
        {"a remark first", "#a b", {}},
        {"quotes are letters like any other", "\"a b\" 'c'", {"\"a", "b\"", "'c'"}},
        {"a line feed is no blank", "a\nb c", {"a\nb", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words_before_remark(c.rest), c.words) << c.what;
        // The word given as second argument leads the list even when the text has no words of its
        // own: the rest "#a b" gives just {"first"}.
        std::vector<std::string> after_first = {"first"};
        after_first.insert(after_first.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(words_before_remark(c.rest, "first"), after_first) << c.what;
        // Joined, the words read back as themselves.
        EXPECT_EQ(words_before_remark(joined(c.words)), c.words) << c.what;
    }
}

// rest_at is the index just past the value, so the blanks behind it are kept. In "repeat-time
// 400\t 100 # x" the key fills 0 to 10, the value 12 to 14, and rest_at is 15.
TEST(line_words, an_entry_is_its_first_two_words_and_the_rest_after_them) {
    const struct {
        const char* what;
        std::string line;
        bool entry;
        std::string key, value, rest;
    } cases[] = {
        {"a key and a value", "fwd F", true, "fwd", "F", ""},
        {"blanks before and between", "\t fwd\t\tF", true, "fwd", "F", ""},
        {"the rest keeps its blanks", "repeat-time 400\t 100 # x", true, "repeat-time", "400", "\t 100 # x"},
        {"a remark as the value is a word", "fwd #", true, "fwd", "#", ""},
        {"one word", "fwd", false, "", "", ""},
        {"one word and blanks", "fwd \t\r", false, "", "", ""},
        {"blanks alone", " \t", false, "", "", ""},
    };
    for (const auto& c : cases) {
        std::string key, value;
        std::size_t rest_at = 0;
        // A wrong answer ends the test at once, because the checks below, substr(rest_at) among
        // them, mean something only when both words were found.
        ASSERT_EQ(split_entry(c.line, key, value, rest_at), c.entry) << c.what;
        // With fewer than two words nothing is asked of key, value and rest_at, so their contents
        // after a false result are not fixed here.
        if (!c.entry) continue;
        EXPECT_EQ(key, c.key) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(c.line.substr(rest_at), c.rest) << c.what;
    }
}

// The last bracket closes the name, not the first: "[a]b]" gives "a]b". Only blanks may follow it,
// so even a remark makes the line no section.
TEST(line_words, a_section_line_is_bracketed_from_its_first_character_to_its_last_word) {
    const struct {
        const char* what;
        std::string line;
        bool section;
        std::string name;
    } cases[] = {
        {"a name", "[Coolie]", true, "Coolie"},
        {"blanks inside are trimmed", "[\t Coolie \v]", true, "Coolie"},
        {"blanks within the name stay", "[Left  hat]", true, "Left  hat"},
        {"blanks after the bracket", "[Coolie] \t\r", true, "Coolie"},
        {"a bracket inside the name", "[a]b]", true, "a]b"},
        {"brackets alone", "[]", true, ""},
        {"a bracket alone", "[", false, ""},
        {"a blank before it", "\t[Coolie]", false, ""},
        {"a word after it", "[Coolie] # x", false, ""},
        {"no closing bracket", "[Coolie", false, ""},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        // The preset text shows that a refused line leaves the caller's name alone, while "[]" is
        // accepted and sets it to empty.
        std::string name = "unchanged";
        ASSERT_EQ(section_line(c.line, name), c.section) << c.what;
        EXPECT_EQ(name, c.section ? c.name : "unchanged") << c.what;
    }
}

TEST(line_words, trimmed_drops_the_blanks_around_a_text_alone) {
    const struct {
        std::string text, trimmed;
        // For a text of blanks alone this is its size, as in the row of five blanks.
        std::size_t first_not_blank;
    } cases[] = {
        {"", "", 0},          {" \t\v\f\r", "", 5},   {"a", "a", 0},
        {"\ta b\r", "a b", 1}, {"a\n", "a\n", 0}, {" a\t\tb ", "a\t\tb", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmed(c.text), c.trimmed) << c.text;
        EXPECT_EQ(after_blanks(c.text, 0), c.first_not_blank) << c.text;
        // Starting at the very end is allowed and gives the end back, so a scan may call it there.
        EXPECT_EQ(after_blanks(c.text, c.text.size()), c.text.size()) << c.text;
    }
}

}  // namespace
