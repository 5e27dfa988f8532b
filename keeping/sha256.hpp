// SHA-256 (FIPS 180-4) of a byte string: what names a player's key in the registry, as
// OpenSSH's own fingerprints do (`ssh-keygen -l` shows the same digest in base64).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace x7 {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string hex_of(const Sha256Digest& digest);

}  // namespace x7
