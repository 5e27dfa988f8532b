/*
 * Serves scripted keys byte by byte and logs echo states as text.
 */
#include "tests/support/test_device.hpp"

namespace x7::test {

void TestDevice::show_entry(std::string_view text, std::size_t cursor, int /*start_column*/) {
    entry_echoes_.push_back(std::string(text) + "|" + std::to_string(cursor));
}

int TestDevice::next_byte(bool /*continuation*/) {
    if (next_ >= keys_.size()) return end_of_input;
    // Unsigned, so that bytes from 0x80 up do not come out negative.
    return static_cast<unsigned char>(keys_[next_++]);
}

}  // namespace x7::test
