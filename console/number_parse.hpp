// Typed text to numbers and fields: the reading of a number, and the two field rules by
// which the prompts accept or refuse an entry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace x7 {

// How many characters of a text parse_number reads, after its leading blanks.
inline constexpr std::size_t number_window = 128;
// The blanks that parse_number skips before a number: space, tab and LF.
inline bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The number at the start of `text` (the autopilot's reading): leading blanks skipped, inner
// blanks ignored, reading stops at the first character that cannot continue it; no number
// gives 0. Works on a window of 128 characters. A value beyond the single range reads as
// the largest single with its sign.
float parse_number(std::string_view text);

// The number field rule of prompt_number: the number must be all the entry holds, blanks
// aside; nullopt refuses the entry. An empty entry or a lone sign gives 0.
std::optional<float> number_field(std::string_view entry);

// The text field rule of prompt_line: one field, unquoted (trailing spaces trimmed) or in
// double quotes; nullopt refuses the entry (a comma and more, text after a closing quote).
std::optional<std::string> text_field(std::string_view entry);

}  // namespace x7
