// Rounding to a whole number: the nearest, halves to the even neighbour, within 16 bits.
#include "console/arith.hpp"

namespace x7 {

int round_int(Ext x) {
    if (x != x) return 0;
    // Clamping first keeps every result in range: 32767.5 would otherwise go to 32768.
    if (x < -32768) x = -32768;
    if (x > 32767) x = 32767;
    const Ext below = std::floor(x);
    const Ext fraction = x - below;  // exact: both lie within 2^16 of each other
    int whole = static_cast<int>(below);
    if (fraction > 0.5L || (fraction == 0.5L && whole % 2 != 0)) ++whole;
    return whole;
}

}  // namespace x7
