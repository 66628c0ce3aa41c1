// The words of a profile's line: blanks part them, a word that begins with
// "#" begins a remark that runs to the line's end, a line's first two words
// are a key and its value, and a "[NAME]" line begins a section. Pure: the
// reader, its hints and its value handlers all read a line through these.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The C locale's white space, less the line feed that ends every line.
bool is_blank(char c);

// Where the text from `pos` on is no longer blank: the first character at
// or after `pos` that is no blank, or the text's size.
std::size_t after_blanks(const std::string& text, std::size_t pos);

// `text` without the blanks around it.
std::string trimmed(const std::string& text);

// Whether a word begins a remark ("# ..."), which the reader passes over
// to the end of the line.
bool begins_remark(const std::string& word);

// The next token of line from `pos` on, into `token`; false when only
// blanks are left. `pos` moves past it.
bool next_token(const std::string& line, std::size_t& pos, std::string& token);

// The words of `rest` up to a remark ("# ..."), after `first` when it is
// given: a value of several words as a line writes it.
std::vector<std::string> words_before_remark(const std::string& rest, const std::string& first = "");

// The words again, as one text parted by blanks, for a message.
std::string joined(const std::vector<std::string>& words);

// The first two tokens of line, a key and its value; false when the line
// holds fewer. `rest_at` is where the text after them begins.
bool split_entry(const std::string& line, std::string& key, std::string& value, std::size_t& rest_at);

// A "[NAME]" line: its first character "[", its last non-blank one "]".
// The name between them, without blanks around it, into `name`.
bool section_line(const std::string& line, std::string& name);
