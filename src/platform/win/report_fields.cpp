/*
 * Turns the raw values of a HID report into a reading, hats as angles and buttons as bits.
 * first_hat_of gives a field its place among the hats; read_field then cuts out each value with
 * array_value and scales it with hat_hundredths. Nothing is kept between calls.
 */
#include "report_fields.h"

namespace hid_report {

std::uint32_t hat_hundredths(long value, long logical_min, long logical_max) {
    if (logical_max < logical_min || value < logical_min || value > logical_max) return centred;
    // In 64 bits: a range as wide as a long would overflow a long.
    long long positions = static_cast<long long>(logical_max) - logical_min + 1;
    // A range of 0 to 7 has 8 positions, so a step is 4500 and value 2 reads 9000.
    long long step = 36000 / positions;
    return static_cast<std::uint32_t>((static_cast<long long>(value) - logical_min) * step);
}

long array_value(const unsigned char* array, std::size_t array_bytes, const hat_field& field, unsigned index) {
    unsigned bits = field.bit_size > 32 ? 32 : field.bit_size;
    if (bits == 0) return 0;
    // Values lie a full bit_size apart, even where only the low 32 bits are kept.
    std::size_t first_bit = static_cast<std::size_t>(index) * field.bit_size;
    std::uint64_t raw = 0;
    for (unsigned b = 0; b < bits; ++b) {
        std::size_t at = first_bit + b;
        if (at / 8 >= array_bytes) break;
        if ((array[at / 8] >> (at % 8)) & 1) raw |= std::uint64_t{1} << b;
    }
    // A range below zero is a signed field: its top bit is the sign.
    if (field.logical_min < 0 && ((raw >> (bits - 1)) & 1)) raw |= ~std::uint64_t{0} << bits;
    // With a range from -1, four bits 1111 have become -1 by now.
    return static_cast<long>(static_cast<std::int64_t>(raw));
}

int hat_count(const hat_field* fields, std::size_t count) {
    int hats = first_hat_of(fields, count);
    return hats < most_hats ? hats : most_hats;
}

int first_hat_of(const hat_field* fields, std::size_t index) {
    long hats = 0;
    for (std::size_t i = 0; i < index && hats < most_hats; ++i) hats += fields[i].count;
    return hats < most_hats ? static_cast<int>(hats) : most_hats;
}

void read_field(const hat_field& field, int first_hat, const unsigned char* array, std::size_t array_bytes,
                reading& out) {
    // With first_hat 3 and two values, only hat[3] is written; other hats keep what out held.
    for (unsigned i = 0; i < field.count && first_hat + static_cast<long>(i) < most_hats; ++i)
        out.hat[first_hat + i] =
            hat_hundredths(array_value(array, array_bytes, field, i), field.logical_min, field.logical_max);
}

void read_buttons(const unsigned short* usages, std::size_t count, reading& out) {
    // The usages list held buttons only, so one left out must read as released.
    out.buttons.reset();
    for (std::size_t i = 0; i < count; ++i)
        if (usages[i] >= 1 && usages[i] <= most_buttons) out.buttons.set(usages[i] - 1);
}

}  // namespace hid_report
