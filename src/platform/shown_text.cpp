#include "platform/shown_text.h"

namespace {

// The length of the valid UTF-8 sequence at the start of `rest`, 0 when its
// first byte begins none. The ranges of the second byte rule out the
// overlong forms, the surrogates and what lies past U+10FFFF.
std::size_t utf8_length(std::string_view rest) {
    auto byte = [&](std::size_t i) { return i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0u; };
    auto tail = [&](std::size_t i) { return byte(i) >= 0x80 && byte(i) <= 0xbf; };
    unsigned lead = byte(0);
    unsigned second = byte(1);
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return tail(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        unsigned low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
        return second >= low && second <= high && tail(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        unsigned low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
        return second >= low && second <= high && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

bool is_control(std::string_view sequence) {
    unsigned first = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return first < 0x20 || first == 0x7f;
    return first == 0xc2 && static_cast<unsigned char>(sequence[1]) <= 0x9f;  // C1
}

void append_escaped(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    for (char c : bytes) {
        unsigned b = static_cast<unsigned char>(c);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xf];
    }
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::string_view rest = text.substr(i);
        std::size_t length = utf8_length(rest);
        if (length == 0) {
            append_escaped(out, rest.substr(0, 1));  // the next byte may begin a valid sequence
            ++i;
            continue;
        }
        std::string_view sequence = rest.substr(0, length);
        if (is_control(sequence)) {
            append_escaped(out, sequence);
        } else {
            out += sequence;
        }
        i += length;
    }
    return out;
}
