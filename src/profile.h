// The profile reader: checks every line of a profile and fills the settings
// and mapping tables from it. The first bad line ends the reading with one
// message on standard error.
#pragma once
#include <istream>
#include <string>

// 1 when the stream was read to its end and every line was good; 0 after
// the message of the first bad line (or of a read error).
int load_profile(std::istream& in);

// Sets out to the direction mask of value ("LRUDFB" letters, at most one of
// each axis pair) and returns 1, or prints a message naming key and returns 0.
int read_profile(std::string key, std::string value, int& out);

// The "button" value as atoi reads it (optional sign, digits up to the first
// non-digit, 0 without digits), clamped to the range of int.
int parse_button_number(const std::string& value);
