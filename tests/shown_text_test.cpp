/*
 * Checks that shown_text leaves printable text and valid UTF-8 as they are and turns each byte of
 * anything else into a visible escape. A table fixes the exact output for chosen edge cases, a
 * loop covers the 256 single bytes, and random byte strings are judged by terminal_safe, a UTF-8
 * decoder written here so that the verdict does not rest on shown_text itself. Showing a text
 * twice must give the same as showing it once.
 */
#include "platform/shown_text.h"

#include <cstdio>
#include <random>

#include <gtest/gtest.h>

namespace {

TEST(shown_text, control_characters_and_bytes_that_are_no_utf8_are_escaped) {
    // An escape is a backslash, an x and two lowercase hex digits for one byte, so the C1
    // character c2 9b takes two of them. A backslash in the text is not escaped, which keeps the
    // Windows path whole and lets shown text pass a second time unchanged.
    const struct {
        const char* what;
        // A std::string can hold a NUL. That case passes its length, 6, because a bare literal
        // would end after the first letter.
        std::string text;
        std::string shown;
    } cases[] = {
        // Plain text and UTF-8 as they are.
        {"plain", "Found joystick 0 Stick with 4 buttons", "Found joystick 0 Stick with 4 buttons"},
        {"empty", "", ""},
        {"UTF-8 of two, three and four bytes", "JEU_\xc3\x89T\xc3\x89.EXE \xe2\x82\xac \xf0\x9f\x95\xb9",
         "JEU_\xc3\x89T\xc3\x89.EXE \xe2\x82\xac \xf0\x9f\x95\xb9"},
        {"the last of each length", "\x7e \xc2\xa0 \xdf\xbf \xef\xbf\xbf \xf4\x8f\xbf\xbf",
         "\x7e \xc2\xa0 \xdf\xbf \xef\xbf\xbf \xf4\x8f\xbf\xbf"},
        {"a Windows path", "profiles\\x56.ini", "profiles\\x56.ini"},
        // C0, DEL and C1.
        {"ESC of a title", "Stick\x1b]0;owned\x07", "Stick\\x1b]0;owned\\x07"},
        {"clear and home", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"a forged line", "Stick\nLost joystick 0 Stick, looking for it again\r",
         "Stick\\x0aLost joystick 0 Stick, looking for it again\\x0d"},
        {"NUL, tab and the last C0", std::string("a\0b\tc\x1f", 6), "a\\x00b\\x09c\\x1f"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 in UTF-8, each byte", "\xc2\x80 \xc2\x9b[2J \xc2\x9d", "\\xc2\\x80 \\xc2\\x9b[2J \\xc2\\x9d"},
        // What is no UTF-8.
        {"a C1 byte alone", "\x9b" "31m", "\\x9b31m"},
        {"Latin-1", "caf\xe9", "caf\\xe9"},
        {"a stray continuation", "a\x80z", "a\\x80z"},
        {"a cut sequence", "\xe2\x82", "\\xe2\\x82"},
        {"a cut sequence before ASCII", "\xe2\x82z", "\\xe2\\x82z"},
        {"a cut sequence before a good one", "\xf0\x9f\xc3\xa9", "\\xf0\\x9f\xc3\xa9"},
        {"overlong NUL", "\xc0\x80", "\\xc0\\x80"},
        {"overlong slash", "\xc1\xaf", "\\xc1\\xaf"},
        {"overlong of three", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"overlong of four", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"no lead byte at all", "\xf5\xff\xfe", "\\xf5\\xff\\xfe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_text(c.text), c.shown) << c.what;
        // What is shown shows again as it is: nothing is escaped twice.
        EXPECT_EQ(shown_text(c.shown), c.shown) << c.what;
    }
}

TEST(shown_text, every_byte_alone_is_printable_or_escaped) {
    for (int b = 0; b < 256; ++b) {
        std::string text(1, static_cast<char>(b));
        std::string shown = shown_text(text);
        // From 0x80 up a byte alone is never valid UTF-8, so only 0x20 to 0x7e stay as they are.
        if (b >= 0x20 && b < 0x7f) {
            EXPECT_EQ(shown, text) << b;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            EXPECT_EQ(shown, hex) << b;
        }
    }
}

// Whether `text` is valid UTF-8 without a control character: what a
// terminal may be given.
bool terminal_safe(const std::string& text, std::string& why) {
    for (std::size_t i = 0; i < text.size();) {
        // Through unsigned char, so that a byte from 0x80 up does not turn negative where char is
        // signed.
        unsigned b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length. 0xc0 and 0xc1 could only begin overlong forms, and those
        // from 0xf5 lie past the last character, so they get 0 like a stray continuation.
        std::size_t length = b < 0x80 ? 1 : b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
        // The test against the end comes first, so the loop below cannot read past the text. The
        // comma sets why and then returns false.
        if (length == 0 || i + length > text.size()) return why = "a bad lead byte at " + std::to_string(i), false;
        // Strips the length bits of the lead byte: the mask is 0x1f, 0x0f or 0x07 for two, three
        // or four bytes. For e2 82 ac this leaves 2, and the loop adds six bits a byte to reach
        // 0x20ac.
        unsigned code = length == 1 ? b : b & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            unsigned c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xc0) != 0x80) return why = "a bad continuation at " + std::to_string(i + k), false;
            code = code << 6 | (c & 0x3f);
        }
        // The smallest code that needs each length, indexed by length. e0 80 af decodes to 0x2f,
        // below 0x800, and is refused as overlong.
        static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return why = "no character at " + std::to_string(i), false;
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) return why = "a control character at " + std::to_string(i), false;
        i += length;
    }
    return true;
}

TEST(shown_text, any_bytes_at_all_are_shown_safe_and_a_second_time_unchanged) {
    // Bytes drawn to hit the edges: controls, ASCII, lead and continuation
    // bytes and the ones around the forbidden ranges.
    const unsigned char pool[] = {0x00, 0x07, 0x0a, 0x0d, 0x1b, 0x1f, 0x20, '[', '\\', 'x', '1', 'b', 0x7e, 0x7f,
                                  0x80, 0x8f, 0x90, 0x9b, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xc3, 0xdf, 0xe0,
                                  0xe2, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        // One generator per seed, so a failure can be repeated from the seed it prints.
        std::mt19937 random(seed);
        std::string text(random() % 24, '\0');
        // The pool's elements are single bytes, so sizeof is also their count.
        for (char& c : text) c = static_cast<char>(pool[random() % sizeof pool]);
        std::string shown = shown_text(text), why;
        EXPECT_TRUE(terminal_safe(shown, why)) << "seed " << seed << ": " << why;
        EXPECT_EQ(shown_text(shown), shown) << "seed " << seed;
        // Only what is escaped grows: a text that is safe already stays.
        if (terminal_safe(text, why)) {
            EXPECT_EQ(shown, text) << "seed " << seed;
        }
    }
}

}  // namespace
