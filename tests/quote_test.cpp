// How a message quotes a profile's text: whole up to 80 characters, else
// cut after the 80th with "...", never inside a UTF-8 sequence.
#include "core/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(quoted, cuts_after_80_characters_and_never_inside_one) {
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC", clef = "\xF0\x9D\x84\x9E";
    const struct {
        const char* what;
        std::string text, quote;
    } cases[] = {
        {"empty", "", ""},
        {"short", "fwd Qx", "fwd Qx"},
        {"80 bytes", std::string(80, 'x'), std::string(80, 'x')},
        {"81 bytes", std::string(81, 'x'), std::string(80, 'x') + "..."},
        {"a megabyte", std::string(1 << 20, 'k'), std::string(80, 'k') + "..."},
        {"80 characters of two bytes", times(e_acute, 80), times(e_acute, 80)},
        {"81 characters of two bytes", times(e_acute, 81), times(e_acute, 80) + "..."},
        {"a three-byte one across byte 80", std::string(79, 'x') + euro + "y", std::string(79, 'x') + euro + "..."},
        {"a four-byte one as the 81st", std::string(80, 'x') + clef, std::string(80, 'x') + "..."},
        {"four-byte ones", times(clef, 100), times(clef, 80) + "..."},
        // Invalid UTF-8: a stray continuation byte is a character of its own,
        // and a lead byte takes three continuation bytes at most.
        {"stray continuation bytes", std::string(100, '\x80'), std::string(80, '\x80') + "..."},
        {"a lead byte before many continuation bytes", "\xC3" + std::string(400, '\xA9'),
         "\xC3" + std::string(3, '\xA9') + std::string(79, '\xA9') + "..."},
        {"control characters count as any other", std::string(81, '\x1b'), std::string(80, '\x1b') + "..."},
        {"an 80-character text that ends in the mark is whole", std::string(77, 'x') + "...",
         std::string(77, 'x') + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.quote) << c.what;
}

}  // namespace
