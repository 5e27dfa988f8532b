// The random generator: 24 bits of state, a linear congruence, and a seed taken from the
// bits of a double.
#pragma once

#include <cstdint>

namespace x7 {

class RandomGenerator {
public:
    static constexpr std::uint32_t start_state = 327680;

    // Advances the state and returns state / 2^24, a single in [0, 1).
    float random_unit();
    // Bits 8 to 23 of the state become the xor of bits 32-47 and 48-63 of the seed as a
    // double; bits 0 to 7 stay.
    void seed_random(float seed);

    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t state) { state_ = state & 0xFFFFFFu; }

private:
    std::uint32_t state_ = start_state;
};

}  // namespace x7
