#include "core/shown_text.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

TEST(shown_text, control_characters_and_bytes_that_are_no_utf8_are_escaped) {
    const struct {
        const char* what;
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
        if (b >= 0x20 && b < 0x7f) {
            EXPECT_EQ(shown, text) << b;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            EXPECT_EQ(shown, hex) << b;
        }
    }
}

}  // namespace
