/*
 * Turns the enumerator's own value into the character sent, so no lookup is needed.
 */
#include "game/escape_line.hpp"

#include "console/key.hpp"
#include "console/text_ops.hpp"

namespace x7 {

void print_escape_line(Console& console, EscapeLine line) {
    console.print_line(char_text(code::escape) + char_text(static_cast<unsigned char>(line)));
}

}  // namespace x7
