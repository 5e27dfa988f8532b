#include "keeping/key_codes.hpp"

// Hosts are POSIX systems: Windows and the web edition build none of this.
#if !defined(_WIN32) && !defined(__wasi__)

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/posix_io.hpp"
#include "keeping/sha256.hpp"

namespace x7 {

namespace {

constexpr std::string_view code_alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // 32

std::string codes_folder(const std::string& dir) { return dir + "/codes"; }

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
        const char c =
            typed[i] >= 'a' && typed[i] <= 'z' ? static_cast<char>(typed[i] - 32) : typed[i];
        if (code_alphabet.find(c) == code_alphabet.npos) return std::nullopt;
        code += c;
    }
    return code;
}

}  // namespace

KeyCode make_key_code(const std::string& dir, const std::string& name) {
    KeyCode made;
    if (::mkdir(codes_folder(dir).c_str(), 0700) != 0 && errno != EEXIST) {
        made.problem =
            "cannot make the folder '" + codes_folder(dir) + "': " + std::strerror(errno);
        return made;
    }
    std::uint8_t random[8];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        made.problem = std::string("no random bytes for a code: ") + std::strerror(errno);
        return made;
    }
    std::string code;
    for (std::uint8_t byte : random) code += code_alphabet[byte % code_alphabet.size()];
    const std::string path = codes_folder(dir) + "/" + name;
    const std::string draft = path + ".new-" + std::to_string(static_cast<long>(::getpid()));
    ::unlink(draft.c_str());
    const int fd = posix_io::open_file(draft.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW, 0600);
    const int error = fd < 0 ? errno : posix_io::write_all(fd, code_hash(name, code) + "\n");
    if (fd >= 0) ::close(fd);
    if (error != 0 || ::rename(draft.c_str(), path.c_str()) != 0) {
        made.problem =
            "cannot keep a code in '" + path + "': " + std::strerror(error != 0 ? error : errno);
        ::unlink(draft.c_str());
        return made;
    }
    made.code = code.substr(0, 4) + "-" + code.substr(4);
    return made;
}

CodeRedeeming redeem_key_code(const std::string& dir, std::string_view typed,
                              const PublicKey& key) {
    CodeRedeeming redeeming;
    const std::optional<std::string> code = normal_code(typed);
    if (!code) return redeeming;
    DIR* folder = ::opendir(codes_folder(dir).c_str());
    if (folder == nullptr) return redeeming;
    const std::time_t now = std::time(nullptr);
    std::optional<std::string> owner;
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<std::string> name = player_name(entry->d_name);
        if (!name || *name != entry->d_name) continue;  // drafts, and anything else
        const std::string path = codes_folder(dir) + "/" + *name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (now - status.st_mtime > key_code_seconds) {
            ::unlink(path.c_str());  // too old: it goes now, whoever asks
            continue;
        }
        char stored[65] = {};
        const int fd = posix_io::open_file(path.c_str(), O_RDONLY | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0) continue;
        const posix_io::ReadResult read = posix_io::read_some(fd, stored, 64, 0);
        ::close(fd);
        if (read.status != posix_io::ReadResult::Status::data || read.size != 64) continue;
        if (std::string_view(stored, 64) != code_hash(*name, *code)) continue;
        // Only one session removes the file: the code is that one's.
        if (::unlink(path.c_str()) == 0) owner = *name;
        break;
    }
    ::closedir(folder);
    if (!owner) return redeeming;
    const KeyAdding adding = add_key(dir, *owner, key);
    switch (adding.status) {
        case KeyAdding::Status::added:
        case KeyAdding::Status::theirs:
            redeeming.status = CodeRedeeming::Status::added;
            redeeming.name = *owner;
            break;
        case KeyAdding::Status::another_player:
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
