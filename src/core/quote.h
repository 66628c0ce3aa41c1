// How a message quotes text of a profile (a line, a key, a value, a
// section's name): whole when short, else its beginning and a mark, so that
// a line of a megabyte gives a message of one terminal line.
#pragma once
#include <cstddef>
#include <string>

// The most characters a message quotes of one text. A character is a byte
// that is no UTF-8 continuation byte (0x80 to 0xBF) with the continuation
// bytes after it, three at most, so that a cut never splits a UTF-8
// sequence; a continuation byte with no such byte before it is a character
// of its own.
const std::size_t max_quoted_characters = 80;

// What stands after a quote that was cut.
extern const char quote_cut_mark[];  // "..."

// `text` as a message quotes it: the whole text when it has at most
// max_quoted_characters characters, else its first max_quoted_characters
// characters followed by quote_cut_mark.
std::string quoted(const std::string& text);
