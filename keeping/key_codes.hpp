// The codes that give a player's name to another key of theirs: made in a session of the
// name, typed at the name question of a session of the new key, good once and for
// key_code_seconds. DIR/codes/NAME holds the name's one code, as the SHA-256 of the name and
// the code in hex (never the code itself); the file's modification time is when it was made,
// and a new code replaces it whole (rename). A code is 8 characters of 2-9 and the letters
// without I and O, shown as two groups of four: "7KQ2-MX4P".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keeping/players.hpp"

namespace x7 {

inline constexpr long key_code_seconds = 600;

struct KeyCode {
    std::string code;     // "7KQ2-MX4P"; empty when none was made
    std::string problem;  // why, as a message
};

// A new code for the player `name`, replacing the one before.
KeyCode make_key_code(const std::string& dir, const std::string& name);

struct CodeRedeeming {
    enum class Status {
        added,    // the key is `name`'s now
        refused,  // no such code, or too old (what add_key refuses is refused too)
        failed    // `problem`
    };
    Status status = Status::refused;
    std::string name;
    std::string problem;
};

// Gives `key` the name whose code was typed (in upper or lower case, with its dash), and
// uses the code up.
CodeRedeeming redeem_key_code(const std::string& dir, std::string_view typed, const PublicKey& key);

}  // namespace x7
