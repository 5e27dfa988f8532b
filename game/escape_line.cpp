/*
 * Prints character 27 and the given character as one line.
 */
#include "game/escape_line.hpp"

#include "console/text_ops.hpp"

namespace x7 {

void print_escape_line(Console& console, int parenthesis) {
    console.print_line(char_text(27) + char_text(parenthesis));
}

}  // namespace x7
