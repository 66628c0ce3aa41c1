// The hats and buttons of a joystick's HID input report, read the way the
// joystick service reads a hat: each hat-switch value's logical range laid
// round the circle from forward, clockwise, and a value outside the range
// (the null state) centred. Pure: the system's report parser (HidP) finds
// the fields and cuts the values out of a report; this part says what they
// mean, so the unit tests feed it descriptions and values of their own.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace hid_report {

const int most_hats = 4;
const int most_buttons = 128;
const std::uint32_t centred = 65535;

// One hat-switch usage of an input report, as the parser describes it: a
// usage may carry several hats (Wine puts every hat of a stick in one).
struct hat_field {
    unsigned report_id = 0;
    long logical_min = 0, logical_max = 0;
    unsigned bit_size = 0;  // of each value
    unsigned count = 1;     // values, one a hat, in report order
};

// The stick as one report shows it.
struct reading {
    std::uint32_t hat[most_hats] = {centred, centred, centred, centred};
    std::bitset<most_buttons> buttons;  // bit i: button i + 1 held
};

inline bool operator==(const reading& a, const reading& b) {
    for (int i = 0; i < most_hats; ++i)
        if (a.hat[i] != b.hat[i]) return false;
    return a.buttons == b.buttons;
}
inline bool operator!=(const reading& a, const reading& b) { return !(a == b); }

// A hat's value in hundredths of a degree clockwise from forward: the
// logical minimum is forward, each step 36000 / (max - min + 1) further;
// outside the range, centred.
std::uint32_t hat_hundredths(long value, long logical_min, long logical_max);

// Value `index` of a usage-value array (values of bit_size bits one after
// the other, the lowest bit first, as the parser hands them out), as the
// field's range reads it: sign-extended when the range goes below zero. A
// value the parser gives alone is the array of its bytes, the lowest first.
long array_value(const unsigned char* array, std::size_t array_bytes, const hat_field& field, unsigned index);

// The bytes a field's usage-value array takes.
inline std::size_t array_bytes(const hat_field& f) { return (static_cast<std::size_t>(f.bit_size) * f.count + 7) / 8; }

// How many hats `fields` describe, up to most_hats.
int hat_count(const hat_field* fields, std::size_t count);
// The number (from 0) of the first hat of fields[index]: the values of the
// fields before it come first.
int first_hat_of(const hat_field* fields, std::size_t index);

// A field's hats from its usage-value array, into out.hat from `first_hat`
// on; a hat past most_hats has no place.
void read_field(const hat_field& field, int first_hat, const unsigned char* array, std::size_t array_bytes,
                reading& out);

// The buttons held, from the usages of the button page that the report
// lists (usage n is button n); usages past most_buttons have no place.
void read_buttons(const unsigned short* usages, std::size_t count, reading& out);

}  // namespace hid_report
