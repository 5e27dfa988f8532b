// The generator: state' = (state * 16598013 + 12820163) mod 2^24, read as state' / 2^24.
// A seed replaces bits 8 to 23 with a fold of the high half of the seed as a double.
#include "console/random.hpp"

#include <cstring>

namespace x7 {

float RandomGenerator::random_unit() {
    const std::uint64_t next = std::uint64_t{state_} * 16598013u + 12820163u;
    state_ = static_cast<std::uint32_t>(next & 0xFFFFFFu);
    return static_cast<float>(state_) / 16777216.0f;  // exact: 24 bits fit a single
}

void RandomGenerator::seed_random(float seed) {
    const double widened = seed;  // exact
    std::uint64_t bits = 0;
    std::memcpy(&bits, &widened, sizeof bits);
    const std::uint32_t w3 = static_cast<std::uint32_t>(bits >> 48) & 0xFFFFu;
    const std::uint32_t w2 = static_cast<std::uint32_t>(bits >> 32) & 0xFFFFu;
    state_ = ((w2 ^ w3) << 8) | (state_ & 0xFFu);
}

}  // namespace x7
