// The few text operations the game applies to what was typed. Texts are byte strings.
#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

namespace x7 {

// a-z to A-Z; every other byte unchanged.
std::string to_upper(std::string_view text);
// The first n characters, the whole text when n is at least its length.
std::string first_chars(std::string_view text, std::size_t n);
inline std::size_t text_length(std::string_view text) { return text.size(); }
// The code 0 to 255 of the first character; the text must not be empty.
inline int char_code(std::string_view text) {
    assert(!text.empty());
    return static_cast<unsigned char>(text.front());
}
// The one-character text of a code 0 to 255.
inline std::string char_text(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

}  // namespace x7
