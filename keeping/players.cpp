#include "keeping/players.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "keeping/sha256.hpp"

// The registry's files are a host's, and hosts are POSIX systems: Windows and the web
// edition read keys and names only.
#if !defined(_WIN32) && !defined(__wasi__)
#include "devices/posix_io.hpp"
#endif

namespace x7 {

namespace {

constexpr std::size_t base64_length_max = 16384;  // far beyond a 16384-bit RSA key
constexpr std::size_t type_length_max = 64;

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64 with its padding, as OpenSSH writes keys; nullopt for anything else.
std::optional<std::string> base64_decoded(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0 || text.size() > base64_length_max) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const int value = base64_value(text[i]);
        if (value < 0) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            bytes += static_cast<char>(bits >> 16);
            bytes += static_cast<char>(bits >> 8);
            bytes += static_cast<char>(bits);
            bits = 0, count = 0;
        }
    }
    if (count == 3) {
        if ((bits & 0x3) != 0) return std::nullopt;
        bytes += static_cast<char>(bits >> 10);
        bytes += static_cast<char>(bits >> 2);
    } else if (count == 2) {
        if ((bits & 0xf) != 0) return std::nullopt;
        bytes += static_cast<char>(bits >> 4);
    }
    return bytes;
}

bool is_type_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '@' || c == '.';
}

// The first word of `text` after blanks; `text` keeps what follows it.
std::string_view next_word(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::string in(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name);
}

std::string players_folder(const std::string& dir) { return in(dir, "players"); }

#if !defined(_WIN32) && !defined(__wasi__)
constexpr std::size_t key_file_size_max = base64_length_max + type_length_max + 64;

std::string keys_folder(const std::string& dir) { return in(dir, "keys"); }

std::string failure(const std::string& what, const std::string& path, int error = errno) {
    return what + " '" + path + "': " + std::strerror(error);
}

// The whole of a small file; nullopt when it cannot be read or is larger than `most`.
std::optional<std::string> small_file(const std::string& path, std::size_t most) {
    const int fd = posix_io::open_file(path.c_str(), posix_io::Opening::read_not_linked);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const posix_io::ReadResult read = posix_io::read_some(fd, buffer, sizeof buffer);
        if (read.status != posix_io::ReadResult::Status::data) {
            posix_io::close_file(fd);
            if (read.status != posix_io::ReadResult::Status::ended) return std::nullopt;
            return text;
        }
        text.append(buffer, read.size);
        if (text.size() > most) {
            posix_io::close_file(fd);
            return std::nullopt;
        }
    }
}

bool is_folder(const std::string& path) {
    posix_io::FileStatus status;
    return posix_io::path_status(path.c_str(), status, false) == 0 &&
           status.kind == posix_io::FileStatus::Kind::folder;
}

struct KeyFile {
    PublicKey key;
    std::string name;
};

// A key file's line: the key, then a name that follows the rule.
std::optional<KeyFile> parse_key_file(std::string_view text) {
    if (!text.ends_with('\n')) return std::nullopt;
    text.remove_suffix(1);
    const std::size_t last_blank = text.rfind(' ');
    if (last_blank == text.npos) return std::nullopt;
    std::optional<PublicKey> key = parse_public_key(text.substr(0, last_blank));
    const std::string_view stored = text.substr(last_blank + 1);
    const std::optional<std::string> name = player_name(stored);
    if (!key || !name || *name != stored) return std::nullopt;
    return KeyFile{std::move(*key), *name};
}

std::optional<KeyFile> read_key_file(const std::string& path) {
    const std::optional<std::string> text = small_file(path, key_file_size_max);
    if (!text) return std::nullopt;
    return parse_key_file(*text);
}

// Names are given one at a time on a host, by a lock on keys/.lock (flock, which NFSv4 and
// cluster filesystems give every client): a key's second session then finds the name its
// first one took, whole, and a name's folder and its key file are made together. The
// mkdir and the link below keep names unique even where locks do not reach.
class RegistryLock {
public:
    explicit RegistryLock(const std::string& dir)
        : fd_(posix_io::open_file(in(keys_folder(dir), ".lock").c_str(), posix_io::Opening::lock,
                                  0600)) {
        if (fd_ >= 0) posix_io::lock_file(fd_, posix_io::lock_patience_unlimited);
    }
    ~RegistryLock() {
        if (fd_ >= 0) posix_io::close_file(fd_);
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int fd_;
};

enum class Linked { linked, taken, failed };

// Writes the key file for `key` and `name` whole under a name of its own, then links it into
// place, which only one writer of a key can do.
Linked publish_key(const std::string& dir, const PublicKey& key, const std::string& name,
                   std::string& problem) {
    const std::string id = key_id(key);
    const std::string path = in(keys_folder(dir), id);
    const std::string draft =
        in(keys_folder(dir), "." + id + "-" + std::to_string(posix_io::process_id()));
    posix_io::remove_file(draft.c_str());  // left by a process of this number that was killed
    const int fd = posix_io::open_file(draft.c_str(), posix_io::Opening::create, 0640);
    if (fd < 0) {
        problem = failure("cannot write the key file", draft);
        return Linked::failed;
    }
    int error = posix_io::write_all(fd, key.type + " " + key.base64 + " " + name + "\n");
    if (error == 0) error = posix_io::sync_file(fd);
    posix_io::close_file(fd);
    if (error != 0) {
        problem = failure("cannot write the key file", draft, error);
        posix_io::remove_file(draft.c_str());
        return Linked::failed;
    }
    const int link_error = posix_io::link_file(draft.c_str(), path.c_str());
    posix_io::remove_file(draft.c_str());
    if (link_error == 0) return Linked::linked;
    if (link_error == EEXIST) return Linked::taken;
    problem = failure("cannot put the key file in place", path, link_error);
    return Linked::failed;
}

#endif

}  // namespace

std::optional<PublicKey> parse_public_key(std::string_view line) {
    std::string_view rest = line;
    const std::string_view type = next_word(rest);
    const std::string_view base64 = next_word(rest);
    if (type.empty() || type.size() > type_length_max) return std::nullopt;
    for (char c : type) {
        if (!is_type_char(c)) return std::nullopt;
    }
    std::optional<std::string> blob = base64_decoded(base64);
    if (!blob) return std::nullopt;
    // The blob is fields of a length (4 bytes, most significant first) and that many bytes,
    // to its very end: the name of its type, which must be the one written before it, and
    // at least one more.
    const std::string_view bytes = *blob;
    std::size_t at = 0, fields = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) return std::nullopt;
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at++]);
        if (length > bytes.size() - at) return std::nullopt;
        if (fields++ == 0 && bytes.substr(at, length) != type) return std::nullopt;
        at += length;
    }
    if (fields < 2) return std::nullopt;
    return PublicKey{std::string(type), std::string(base64), std::move(*blob)};
}

std::optional<PublicKey> session_key(std::string_view auth_info) {
    while (!auth_info.empty()) {
        const std::size_t end = auth_info.find('\n');
        std::string_view line = auth_info.substr(0, end);
        auth_info.remove_prefix(end == auth_info.npos ? auth_info.size() : end + 1);
        if (next_word(line) == "publickey") return parse_public_key(line);
    }
    return std::nullopt;
}

std::string key_id(const PublicKey& key) { return hex_of(sha256(key.blob)); }

std::optional<std::string> player_name(std::string_view typed) {
    if (typed.size() < name_length_min || typed.size() > name_length_max) return std::nullopt;
    std::string name;
    for (char c : typed) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && !name.empty())) return std::nullopt;
        name += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (name == "guest") return std::nullopt;
    return name;
}

std::string player_folder(const std::string& dir, const std::string& name) {
    return in(players_folder(dir), name);
}

std::string guests_folder(const std::string& dir) { return in(dir, "guests"); }

#if !defined(_WIN32) && !defined(__wasi__)
std::string prepare_players(const std::string& dir) {
    // The keys are for the program alone; the games are for the watchers too (the umask of
    // the host's forced command decides how far).
    const std::pair<std::string, bool> folders[] = {
        {keys_folder(dir), true}, {players_folder(dir), false}, {guests_folder(dir), false}};
    for (const auto& [path, own] : folders) {
        const int error = own ? posix_io::make_folder(path.c_str(), true)
                              : posix_io::make_folder_for_all(path.c_str());
        if (error != 0 && error != EEXIST) return failure("cannot make the folder", path, error);
        if (!is_folder(path)) return "'" + path + "' is not a folder";
    }
    return {};
}

std::optional<std::string> name_of_key(const std::string& dir, const PublicKey& key) {
    const std::optional<KeyFile> file = read_key_file(in(keys_folder(dir), key_id(key)));
    if (!file || file->key.blob != key.blob) return std::nullopt;
    if (!is_folder(player_folder(dir, file->name))) return std::nullopt;
    return file->name;
}

NameTaking take_name(const std::string& dir, const PublicKey& key, std::string_view typed) {
    NameTaking taking;
    const std::optional<std::string> name = player_name(typed);
    if (!name) {
        taking.status = NameTaking::Status::not_a_name;
        return taking;
    }
    const RegistryLock lock(dir);
    if (std::optional<std::string> own = name_of_key(dir, key)) {
        taking.status = NameTaking::Status::key_has_name;
        taking.name = std::move(*own);
        return taking;
    }
    const std::string folder = player_folder(dir, *name);
    if (const int error = posix_io::make_folder_for_all(folder.c_str()); error != 0) {
        if (error == EEXIST) {
            // The name may be this key's already, given by another session of it.
            std::optional<std::string> own = name_of_key(dir, key);
            taking.status =
                own ? NameTaking::Status::key_has_name : NameTaking::Status::name_in_use;
            if (own) taking.name = std::move(*own);
        } else {
            taking.problem = failure("cannot make the folder", folder, error);
        }
        return taking;
    }
    switch (publish_key(dir, key, *name, taking.problem)) {
        case Linked::linked:
            taking.status = NameTaking::Status::taken;
            taking.name = *name;
            break;
        case Linked::taken:
            // Another session of this key named it first: its name stands, and this one,
            // still empty, is free again.
            posix_io::remove_folder(folder.c_str());
            if (std::optional<std::string> other = name_of_key(dir, key)) {
                taking.status = NameTaking::Status::key_has_name;
                taking.name = std::move(*other);
            } else {
                taking.problem =
                    "the key file of this key is damaged: " + in(keys_folder(dir), key_id(key));
            }
            break;
        case Linked::failed: posix_io::remove_folder(folder.c_str()); break;
    }
    return taking;
}

KeyAdding add_key(const std::string& dir, const std::string& name, const PublicKey& key) {
    KeyAdding adding;
    const RegistryLock lock(dir);
    if (std::optional<std::string> owner = name_of_key(dir, key)) {
        adding.status =
            *owner == name ? KeyAdding::Status::theirs : KeyAdding::Status::another_player;
        return adding;
    }
    std::size_t keys = 0;
    std::vector<std::string> names;
    posix_io::folder_names(keys_folder(dir).c_str(), names);
    for (const std::string& entry : names) {
        if (entry.starts_with('.')) continue;
        const std::optional<KeyFile> file = read_key_file(in(keys_folder(dir), entry));
        keys += file && file->name == name;
    }
    if (keys >= keys_per_player) {
        adding.status = KeyAdding::Status::too_many;
        return adding;
    }
    switch (publish_key(dir, key, name, adding.problem)) {
        case Linked::linked: adding.status = KeyAdding::Status::added; break;
        case Linked::taken:
            adding.status = name_of_key(dir, key) == name ? KeyAdding::Status::theirs
                                                          : KeyAdding::Status::another_player;
            break;
        case Linked::failed: break;
    }
    return adding;
}

#endif

}  // namespace x7
