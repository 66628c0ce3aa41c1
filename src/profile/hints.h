// What a player most likely meant where the profile reader refuses a line,
// and what it passes over in a line it takes: pure functions over the one
// key table and the reader's keys (profile_keys(), which the reader passes
// in as `keys`), for the hint and the notes the reader hands back beside its
// result. They print nothing.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/model.h"

// What the reader hands back beside its result for the player: after a
// refused line, a hint of what was most likely meant, which the caller
// prints on the line after the message; in a profile it takes, what it
// passes over, which --check prints (each by its line, 0 for the whole
// profile). Each one line, without its line end.
struct reading_notes {
    std::string hint;  // "" for none
    std::vector<profile_note> notes;
};

// The edit distance of `a` and `b`: how many bytes inserted, removed or
// changed make one the other (a swap of two is two). Case counts.
int edit_distance(const std::string& a, const std::string& b);

// The name of `names` that `word` most likely meant: one that differs from
// it in case alone, else the first at the least edit distance, at most 1 for
// a word of four bytes or fewer and 2 for a longer one; "" for none.
std::string nearest_name(const std::string& word, const std::vector<std::string>& names);

// The hint for a line that is no entry of a key and a value ("Invalid
// Entry"): a key and its value joined by "=" or ":", a section's or a
// remark's line that begins with a blank, a key without its value. "" for
// none.
std::string entry_hint(const std::string& line, const std::vector<std::string>& keys);

// The hint for a key that the reader does not know ("Invalid key"), in the
// line `line`: the key it is near, or a remark's line that begins with a
// blank. "" for none.
std::string key_hint(const std::string& line, const std::string& key, const std::vector<std::string>& keys);

// The hint for a refused value of direction letters or key names (a
// sector's, "up"'s, "centre"'s): the key names it is near, in their case
// ("Ctrl+F1" for "ctrl+f1"), direction letters in small letters, or key
// names parted by blanks ("Ctrl+ F1", where `after` holds the words after
// the value). "" for none.
std::string keys_hint(const std::string& value, const std::string& after = "");

// The hint for a refused first line of a file that begins with a UTF-8
// byte-order mark; "" for another line.
std::string byte_order_mark_hint(const std::string& line);

// What a line taken by the reader passes over: the words of `line` from
// `from` on (the end of its value), up to a remark ("# ..."), without the
// blanks around them; "" for none.
std::string ignored_words(const std::string& line, std::size_t from);

// The note of --check for words that a line's value `value` of `key` is
// followed by and that the reader passes over (`ignored`, from
// ignored_words): which they are, and for key names parted by blanks
// ("Ctrl + F1") the value they make when joined.
std::string ignored_words_note(const std::string& key, const std::string& value, const std::string& ignored);

// The note of --check for a "button" value whose number ends before the
// value does ("2a" reads as 2, "x" as no up button); "" when the whole value
// is the number.
std::string button_value_note(const std::string& value, int number);
