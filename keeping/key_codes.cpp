/*
 * Makes short codes and exchanges them for a place among a player's keys. The files in the codes
 * folder are all that the two sides share: make_key_code writes a hash under the player's name,
 * and redeem_key_code hashes the typed code with one file name after another until a stored text
 * matches. Both must hash the same form, eight upper-case characters without the dash. The file is
 * removed before add_key is called, so a code is spent even when the key is then not added.
 */
#include "keeping/key_codes.hpp"

// Hosts are POSIX systems: Windows and the web edition build none of this.
#if !defined(_WIN32) && !defined(__wasi__)

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "devices/posix_io.hpp"
#include "keeping/sha256.hpp"

namespace x7 {

namespace {

// The length of 32 divides 256 evenly, so a random byte taken modulo the length favours no
// character. Another length would lose that.
constexpr std::string_view code_alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // 32

std::string codes_folder(const std::string& dir) { return dir + "/codes"; }

// With the name in the hash, the same code gives different texts for two players, and a file moved
// to another name no longer matches.
std::string code_hash(std::string_view name, std::string_view code) {
    return hex_of(sha256(std::string(name) + ":" + std::string(code)));
}

// The code as it is kept: its 8 characters in upper case, without the dash; nullopt for an
// entry that is not a code.
std::optional<std::string> normal_code(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    if (typed.size() != 9 || typed[4] != '-') return std::nullopt;
    std::string code;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (i == 4) continue;
        // In ASCII a small letter lies 32 above its capital, so "7kq2-mx4p" is kept as "7KQ2MX4P".
        const char c =
            typed[i] >= 'a' && typed[i] <= 'z' ? static_cast<char>(typed[i] - 32) : typed[i];
        // I, O, 0 and 1 are not in the alphabet and refuse the entry; they are not read as a
        // character that looks like them.
        if (code_alphabet.find(c) == code_alphabet.npos) return std::nullopt;
        code += c;
    }
    return code;
}

}  // namespace

KeyCode make_key_code(const std::string& dir, const std::string& name) {
    KeyCode made;
    // A folder that is already there is the usual case after the first code, not an error.
    if (const int error = posix_io::make_folder(codes_folder(dir).c_str(), true);
        error != 0 && error != EEXIST) {
        made.problem =
            "cannot make the folder '" + codes_folder(dir) + "': " + std::strerror(error);
        return made;
    }
    std::uint8_t random[8];
    if (const int error = posix_io::random_bytes(random, sizeof random); error != 0) {
        made.problem = std::string("no random bytes for a code: ") + std::strerror(error);
        return made;
    }
    std::string code;
    // One byte makes one character: 200 % 32 is 8, which is 'A'.
    for (std::uint8_t byte : random) code += code_alphabet[byte % code_alphabet.size()];
    const std::string path = codes_folder(dir) + "/" + name;
    // The process number keeps two sessions that make a code for the same name at once from
    // writing into one draft.
    const std::string draft = path + ".new-" + std::to_string(posix_io::process_id());
    posix_io::remove_file(draft.c_str());
    // A new file only, so never one that a link of that name points to.
    const int fd = posix_io::open_file(draft.c_str(), posix_io::Opening::create, 0600);
    int error = fd < 0 ? errno : posix_io::write_all(fd, code_hash(name, code) + "\n");
    if (fd >= 0) posix_io::close_file(fd);
    // Until this rename the name's earlier code still stands, so a failure before it costs the
    // player nothing.
    if (error == 0) error = posix_io::rename_file(draft.c_str(), path.c_str());
    if (error != 0) {
        made.problem = "cannot keep a code in '" + path + "': " + std::strerror(error);
        posix_io::remove_file(draft.c_str());
        return made;
    }
    // The code is handed out only once its hash is in place; the dash is for show and is not part
    // of what was hashed.
    made.code = code.substr(0, 4) + "-" + code.substr(4);
    return made;
}

CodeRedeeming redeem_key_code(const std::string& dir, std::string_view typed,
                              const PublicKey& key) {
    CodeRedeeming redeeming;
    const std::optional<std::string> code = normal_code(typed);
    // The status starts as refused, so this and the other early returns need not set it.
    if (!code) return redeeming;
    std::vector<std::string> names;
    if (posix_io::folder_names(codes_folder(dir).c_str(), names) != 0) return redeeming;
    const std::time_t now = std::time(nullptr);
    std::optional<std::string> owner;
    for (const std::string& entry : names) {
        const std::optional<std::string> name = player_name(entry);
        if (!name || *name != entry) continue;  // drafts, and anything else
        const std::string path = codes_folder(dir) + "/" + *name;
        posix_io::FileStatus status;
        if (posix_io::path_status(path.c_str(), status, false) != 0 ||
            status.kind != posix_io::FileStatus::Kind::regular) {
            continue;
        }
        // The file's time is cut to whole seconds first. An age of exactly 600 seconds still
        // passes, 601 does not.
        if (now - status.modified_ns / 1'000'000'000 > key_code_seconds) {
            posix_io::remove_file(path.c_str());  // too old: it goes now, whoever asks
            continue;
        }
        char stored[65] = {};
        const int fd = posix_io::open_file(path.c_str(), posix_io::Opening::read_not_linked);
        if (fd < 0) continue;
        // Reads the 64 hex digits of a SHA-256 and leaves the line end; a shorter file is passed
        // over below.
        const posix_io::ReadResult read = posix_io::read_some(fd, stored, 64, 0);
        posix_io::close_file(fd);
        if (read.status != posix_io::ReadResult::Status::data || read.size != 64) continue;
        if (std::string_view(stored, 64) != code_hash(*name, *code)) continue;
        // Only one session removes the file: the code is that one's.
        if (posix_io::remove_file(path.c_str()) == 0) owner = *name;
        break;
    }
    if (!owner) return redeeming;
    const KeyAdding adding = add_key(dir, *owner, key);
    switch (adding.status) {
        case KeyAdding::Status::added:
        // A key that already belongs to this name counts as success.
        case KeyAdding::Status::theirs:
            redeeming.status = CodeRedeeming::Status::added;
            redeeming.name = *owner;
            break;
        case KeyAdding::Status::another_player:
        // Leaves the status at refused, although the code is used up by now.
        case KeyAdding::Status::too_many: break;
        case KeyAdding::Status::failed:
            redeeming.status = CodeRedeeming::Status::failed;
            redeeming.problem = adding.problem;
            break;
    }
    return redeeming;
}

}  // namespace x7

#endif
