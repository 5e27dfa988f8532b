// The escape lines around every prompt: the escape character and a parenthesis, as a line of
// its own. The escape-41 line ends the briefing and comes before every COMMAND prompt; the
// escape-40 line follows an entry of two or more characters.
#pragma once

#include "console/console.hpp"

namespace x7 {

// Which line: the character that follows the escape.
enum class EscapeLine : unsigned char {
    before_prompt = ')',  // the escape-41 line
    after_entry = '(',    // the escape-40 line
};

void print_escape_line(Console& console, EscapeLine line);

}  // namespace x7
