// The hats and buttons of a HID report: each hat-switch range laid round the
// circle as the joystick service lays it, the null state centred, several
// hats in one usage or one a usage in report order, and buttons by usage.
// The descriptions are our own, of hats that Wine cannot make (it builds
// every hat as 8-way, 1 to 8).
#include "platform/win/report_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hid_report;

namespace {

// A usage-value array as the parser hands one out: each value in bit_size
// bits, one after the other, the lowest bit first.
std::vector<unsigned char> packed(unsigned bit_size, const std::vector<long>& values) {
    std::vector<unsigned char> bytes((bit_size * values.size() + 7) / 8);
    for (std::size_t v = 0; v < values.size(); ++v)
        for (unsigned b = 0; b < bit_size; ++b)
            if ((static_cast<unsigned long>(values[v]) >> b) & 1) {
                std::size_t at = v * bit_size + b;
                bytes[at / 8] = static_cast<unsigned char>(bytes[at / 8] | (1u << (at % 8)));
            }
    return bytes;
}

hat_field field(long min, long max, unsigned bits, unsigned count = 1) {
    hat_field f;
    f.logical_min = min;
    f.logical_max = max;
    f.bit_size = bits;
    f.count = count;
    return f;
}

// The hats a report shows, from fields and the values of each.
std::vector<std::uint32_t> hats_of(const std::vector<hat_field>& fields, const std::vector<std::vector<long>>& values) {
    reading r;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::vector<unsigned char> array = packed(fields[i].bit_size, values[i]);
        EXPECT_EQ(array.size(), array_bytes(fields[i]));
        read_field(fields[i], first_hat_of(fields.data(), i), array.data(), array.size(), r);
    }
    return std::vector<std::uint32_t>(r.hat, r.hat + most_hats);
}

const std::uint32_t C = centred;

}  // namespace

TEST(report_fields, each_range_is_laid_round_the_circle_from_its_minimum) {
    const struct {
        const char* what;
        std::vector<hat_field> fields;
        std::vector<std::vector<long>> values;
        std::vector<std::uint32_t> hats;
    } cases[] = {
        {"Wine's: 8-way from 1, 0 the null state, two hats in one usage",
         {field(1, 8, 8, 2)}, {{3, 0}}, {9000, C, C, C}},
        {"Wine's, every position", {field(1, 8, 8, 4)}, {{1, 2, 7, 8}}, {0, 4500, 27000, 31500}},
        {"a 4-way hat 0 to 3: quarters", {field(0, 3, 2, 4)}, {{0, 1, 2, 3}}, {0, 9000, 18000, 27000}},
        {"a null value above the maximum (8 and 15 of 0 to 7)",
         {field(0, 7, 4, 3)}, {{8, 15, 7}}, {C, C, 31500, C}},
        {"three hats in one usage, a nibble each, in report order",
         {field(0, 7, 4, 3)}, {{1, 5, 0}}, {4500, 22500, 0, C}},
        {"one hat a usage: the first usage's is hat 1",
         {field(0, 3, 4), field(1, 8, 8), field(0, 7, 4, 2)}, {{1}, {0}, {6, 2}}, {9000, C, 27000, 9000}},
        {"more than four: the fifth has no place",
         {field(0, 7, 4, 3), field(0, 7, 4, 3)}, {{1, 2, 3}, {4, 5, 6}}, {4500, 9000, 13500, 18000}},
        {"a range below zero is signed", {field(-4, 3, 3, 3)}, {{-4, -1, 3}}, {0, 13500, 31500, C}},
        {"a hat in degrees, 0 to 359", {field(0, 359, 9, 2)}, {{90, 359}}, {9000, 35900, C, C}},
        {"six positions of 60 degrees", {field(0, 5, 3)}, {{5}}, {30000, C, C, C}},
        {"a range the wrong way round reads centred", {field(7, 0, 4)}, {{3}}, {C, C, C, C}},
    };
    for (const auto& c : cases) EXPECT_EQ(hats_of(c.fields, c.values), c.hats) << c.what;
}

TEST(report_fields, hats_are_counted_in_report_order_up_to_four) {
    std::vector<hat_field> wine = {field(1, 8, 8, 2)};
    EXPECT_EQ(hat_count(wine.data(), wine.size()), 2);
    std::vector<hat_field> apart = {field(0, 3, 4), field(1, 8, 8), field(0, 7, 4, 2)};
    EXPECT_EQ(hat_count(apart.data(), apart.size()), 4);
    EXPECT_EQ(first_hat_of(apart.data(), 0), 0);
    EXPECT_EQ(first_hat_of(apart.data(), 1), 1);
    EXPECT_EQ(first_hat_of(apart.data(), 2), 2);
    std::vector<hat_field> many = {field(0, 7, 4, 3), field(0, 7, 4, 3)};
    EXPECT_EQ(hat_count(many.data(), many.size()), 4);
    EXPECT_EQ(hat_count(nullptr, 0), 0);
}

TEST(report_fields, a_field_leaves_the_other_fields_hats_as_they_were) {
    // Two usages in reports of their own: a report of the second changes
    // only hat 2.
    std::vector<hat_field> fields = {field(1, 8, 8), field(1, 8, 8)};
    reading r;
    std::vector<unsigned char> first = packed(8, {3}), second = packed(8, {5});
    read_field(fields[0], first_hat_of(fields.data(), 0), first.data(), first.size(), r);
    read_field(fields[1], first_hat_of(fields.data(), 1), second.data(), second.size(), r);
    second = packed(8, {0});
    read_field(fields[1], first_hat_of(fields.data(), 1), second.data(), second.size(), r);
    EXPECT_EQ(r.hat[0], 9000u);
    EXPECT_EQ(r.hat[1], C);
}

TEST(report_fields, a_short_array_reads_its_missing_bits_as_zero) {
    // The parser's array is never shorter than the field, but a value is
    // never read from past the end of what it gave.
    hat_field f = field(0, 255, 8, 2);
    unsigned char one[1] = {7};
    EXPECT_EQ(array_value(one, 1, f, 0), 7);
    EXPECT_EQ(array_value(one, 1, f, 1), 0);
}

TEST(report_fields, buttons_are_their_usages_from_one) {
    const struct {
        std::vector<unsigned short> usages;
        std::vector<int> held;  // buttons, from 1
    } cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{2, 32, 33, 40}, {2, 32, 33, 40}},
        {{128}, {128}},
        {{0, 129, 65535, 5}, {5}},  // usage 0 is no button; past 128 no place
    };
    for (const auto& c : cases) {
        reading r;
        r.buttons.set(99);  // what the report before held
        read_buttons(c.usages.data(), c.usages.size(), r);
        std::vector<int> held;
        for (int i = 0; i < most_buttons; ++i)
            if (r.buttons[i]) held.push_back(i + 1);
        EXPECT_EQ(held, c.held) << "usages " << ::testing::PrintToString(c.usages);
    }
}

TEST(report_fields, readings_compare_by_every_hat_and_button) {
    reading a, b;
    EXPECT_EQ(a, b);
    b.hat[3] = 0;
    EXPECT_NE(a, b);
    b = a;
    b.buttons.set(127);
    EXPECT_NE(a, b);
}
