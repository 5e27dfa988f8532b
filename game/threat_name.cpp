/*
 * Writes a threat's name in three consecutive pieces, after asserting that the designation isn't
 * the free-slot marker.
 */
#include "game/threat_name.hpp"

#include <cassert>

namespace x7 {

void print_threat_name(Console& console, int designation) {
    assert(designation != free_slot);
    console.print_text(threat_type(designation));
    console.print_text("-");
    console.print_number(static_cast<float>(designation));
}

}  // namespace x7
