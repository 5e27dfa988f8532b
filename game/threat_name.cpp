#include "game/threat_name.hpp"

namespace x7 {

void print_threat_name(Console& console, const MissionState& s, int designation) {
    console.print_text(threat_type(s, designation));
    console.print_text("-");
    console.print_number(static_cast<float>(designation));
}

}  // namespace x7
