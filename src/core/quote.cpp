/*
 * Steps through the bytes one UTF-8 character at a time to find where a long quote must end.
 */
#include "core/quote.h"

const char quote_cut_mark[] = "...";

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string quoted(const std::string& text) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size(); ++characters) {
        // Tested only while bytes remain, so a text of exactly 80 characters comes back whole,
        // without the mark.
        if (characters == max_quoted_characters) return text.substr(0, at) + quote_cut_mark;
        std::size_t end = at + 1;
        while (end < text.size() && end - at < 4 && is_continuation(text[end]) && !is_continuation(text[at])) ++end;
        at = end;
    }
    return text;
}
