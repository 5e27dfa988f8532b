// The escape lines around every prompt: the escape character and a parenthesis, as a line of
// its own. The escape-41 line ends the briefing and comes before every COMMAND prompt; the
// escape-40 line follows an entry of two or more characters.
#pragma once

#include "console/console.hpp"

namespace x7 {

// `parenthesis` is the character code that follows the escape: 41 ")" or 40 "(".
void print_escape_line(Console& console, int parenthesis);

}  // namespace x7
