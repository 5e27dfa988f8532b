// The players of a host, each known by the public key sshd took for the session, never by
// anything the player types. In the host's folder DIR:
//
//   DIR/keys/HEX           one file a key, named by the SHA-256 of the key in hex; its one
//                          line is the key and its player's name, as authorized_keys has it:
//                          "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI... ace"
//   DIR/players/NAME/      the player's folder (their games and log of missions), made when
//                          the name is taken: only one mkdir of a name succeeds
//   DIR/guests/            the games of players who came without a key
//
// A name is 2 to 12 ASCII letters and digits, the first a letter, folded to lower case
// ("Ace" is "ace"); "guest" is no player's. A key file is written whole under another name
// and linked into place, which fails when the key has a name already: a reader never sees
// half a file, and two sessions of one new key cannot give it two names. Names are given
// one at a time, under a lock on DIR/keys/.lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace x7 {

struct PublicKey {
    std::string type;    // "ssh-ed25519", as the key itself names its kind
    std::string base64;  // the key as authorized_keys writes it
    std::string blob;    // the key's bytes
};

// A public key as authorized_keys or a .pub file has it ("TYPE BASE64 [comment]"): the type,
// then the base64 of a blob of length-prefixed fields that names the same type first;
// nullopt for anything else (a certificate too, whose blob has fields of fixed size).
std::optional<PublicKey> parse_public_key(std::string_view line);

// The key of the session, from the text of the file that sshd names in SSH_USER_AUTH
// (ExposeAuthInfo): its first "publickey" line; nullopt for a login without a key (a
// password, an empty one, keyboard-interactive), which is a guest's.
std::optional<PublicKey> session_key(std::string_view auth_info);

// The key's name in DIR/keys: its SHA-256 in hex.
std::string key_id(const PublicKey& key);

inline constexpr std::size_t name_length_min = 2;
inline constexpr std::size_t name_length_max = 12;
inline constexpr std::size_t keys_per_player = 8;  // the most keys one name has

// The name as the registry keeps it (folded to lower case) when `typed` follows the rule;
// nullopt when it does not, or is "guest".
std::optional<std::string> player_name(std::string_view typed);

std::string player_folder(const std::string& dir, const std::string& name);
std::string guests_folder(const std::string& dir);

// Makes the registry's folders in DIR where they are missing; the problem as a message,
// empty when they stand.
std::string prepare_players(const std::string& dir);

// The name that owns the key; nullopt for a key no player has (yet), and for a key file
// that does not hold this very key and a name with its folder.
std::optional<std::string> name_of_key(const std::string& dir, const PublicKey& key);

struct NameTaking {
    enum class Status {
        taken,         // the name is the key's now
        name_in_use,   // another player has the name
        key_has_name,  // the key got a name meanwhile (another session of it): `name`
        not_a_name,    // what was typed does not follow the rule
        failed         // the files could not be written: `problem`
    };
    Status status = Status::failed;
    std::string name;
    std::string problem;
};

// Gives a key that has no name the name typed.
NameTaking take_name(const std::string& dir, const PublicKey& key, std::string_view typed);

struct KeyAdding {
    enum class Status {
        added,           // the key is the player's too
        theirs,          // it was the player's already
        another_player,  // it is another player's
        too_many,        // the player has keys_per_player keys
        failed           // `problem`
    };
    Status status = Status::failed;
    std::string problem;
};

// Gives the player `name` one more key (from a session of that name).
KeyAdding add_key(const std::string& dir, const std::string& name, const PublicKey& key);

}  // namespace x7
