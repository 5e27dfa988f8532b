// The players' registry: keys read as sshd and ssh-keygen write them, the name rule, a name
// taken once however many sessions race for it, a second key, and files that do not hold
// what they should.
#include "keeping/players.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/file_faults.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

const std::string key1 =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDqLL/zP414gnGaD1a66a8T9SuRXWIP0l7roI8Z89Zo/";
const std::string key2 =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDT3Bb/scHxQUKd94RROeGjdwT8El9kSWgaVWMSndVB4";
const std::string key3 =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAMg3cd9UtAQkIqqUDlatC1v4mYVd4cEHjJWVn67mrEM";
const std::string rsa_key =
    "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAAgQDPtShpNZ5JX16sT+yjB9FL1DSuu0E0MO1IBGsBoK5Ukup/"
    "RaUNTvmdGvFS5OQ57qajYspTpXnnJFdbP+/CjdYmWE9mFVoqxuplodG64eK2QzVtp8QCnA+8UC5DvriRExymmRTsNkjj"
    "aijQTaNLUbVEMGuVmyVwEeYQ7djx/0b0BQ==";

PublicKey key(const std::string& line) {
    std::optional<PublicKey> parsed = parse_public_key(line);
    EXPECT_TRUE(parsed) << line;
    return parsed.value_or(PublicKey{});
}

TEST(PublicKeys, ReadAsOpenSshWritesThem) {
    // The digest is the one `ssh-keygen -l` gives these keys (there in base64).
    const PublicKey ed25519 = key(key1 + " p1@example");
    EXPECT_EQ(ed25519.type, "ssh-ed25519");
    EXPECT_EQ(key_id(ed25519), "1c2c8573af19cacd230a3742c8a8af3bbd722e08b4a273de100819440afff3cb");
    EXPECT_EQ(key_id(key(rsa_key + " rsa")),
              "22700c1ce132aab663b2fcde51eabe2c7d318242d4ed70a6c230fda11ee88172");
    EXPECT_EQ(key_id(key(key1)), key_id(ed25519));  // the comment is no part of the key

    const std::string blob1 = key1.substr(key1.find(' ') + 1);
    const std::string refused[] = {
        "",
        "ssh-ed25519",
        "ssh-rsa " + blob1,                          // the blob names another type
        "ssh-ed25519 " + blob1.substr(0, 40),        // cut short
        "ssh-ed25519 " + blob1.substr(0, 67) + "=",  // padding where a digit belongs
        "ssh-ed25519 " + blob1.substr(0, 67) + "!",
        "SSH-ED25519 " + blob1,
        "restrict " + key1,                  // authorized_keys options are no key
        "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5",  // the type alone
    };
    for (const std::string& line : refused) EXPECT_FALSE(parse_public_key(line)) << line;
}

TEST(PublicKeys, TheSessionKeyIsTheOneSshdTook) {
    const struct {
        std::string auth_info;
        std::optional<std::string> key;
    } cases[] = {
        {"publickey " + key1 + "\n", key1},
        {"publickey " + key2, key2},
        {"password\n", std::nullopt},
        {"keyboard-interactive\n", std::nullopt},
        {"", std::nullopt},
        {"password\npublickey " + key3 + "\n", key3},
        {"publickey " + key1 + "\npublickey " + key2 + "\n", key1},
        {"publickeyx " + key1 + "\n", std::nullopt},
    };
    for (const auto& [auth_info, expected] : cases) {
        const std::optional<PublicKey> found = session_key(auth_info);
        ASSERT_EQ(found.has_value(), expected.has_value()) << auth_info;
        if (expected) {
            EXPECT_EQ(found->type + " " + found->base64, *expected);
        }
    }
}

TEST(PlayerNames, LettersAndDigitsFoldedToLowerCase) {
    const struct {
        const char* typed;
        std::optional<std::string> name;
    } cases[] = {
        {"ace", "ace"},
        {"Ace", "ace"},
        {"ACE7", "ace7"},
        {"ab", "ab"},
        {"a", std::nullopt},
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklm", std::nullopt},
        {"7ace", std::nullopt},
        {"ace ", std::nullopt},
        {"a.b", std::nullopt},
        {"../x", std::nullopt},
        {"guest", std::nullopt},
        {"Guest", std::nullopt},
        {"", std::nullopt},
        {"\xc3\xa9t\xc3\xa9", std::nullopt},
        {"ab\ncd", std::nullopt},
    };
    for (const auto& [typed, name] : cases) EXPECT_EQ(player_name(typed), name) << typed;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prepare_players(dir.path()), ""); }
    ScratchFolder dir;
};

TEST_F(Registry, ANameIsTakenOnceAndKnownByItsKey) {
    EXPECT_EQ(name_of_key(dir.path(), key(key1)), std::nullopt);
    const NameTaking first = take_name(dir.path(), key(key1), "Ace");
    EXPECT_EQ(first.status, NameTaking::Status::taken) << first.problem;
    EXPECT_EQ(first.name, "ace");
    EXPECT_EQ(name_of_key(dir.path(), key(key1 + " another comment")), "ace");
    EXPECT_EQ(read_file(dir.path("keys/" + key_id(key(key1)))), key1 + " ace\n");

    EXPECT_EQ(take_name(dir.path(), key(key2), "ace").status, NameTaking::Status::name_in_use);
    EXPECT_EQ(take_name(dir.path(), key(key2), "ACE").status, NameTaking::Status::name_in_use);
    EXPECT_EQ(take_name(dir.path(), key(key2), "a/b").status, NameTaking::Status::not_a_name);
    EXPECT_EQ(name_of_key(dir.path(), key(key2)), std::nullopt);

    // The same key, from another session that asked before the first one answered.
    const NameTaking again = take_name(dir.path(), key(key1), "bob");
    EXPECT_EQ(again.status, NameTaking::Status::key_has_name);
    EXPECT_EQ(again.name, "ace");
    EXPECT_EQ(files_in(dir.path("players")), std::vector<std::string>{"ace"});
}

// Processes racing: for one name, each with a key of its own; for one key, each with a
// name of its own; for one key and one name, as the sessions of a player who typed the
// same name in each. One name each way, every session of the key told it, and no folder
// left over.
TEST_F(Registry, RacingSessionsGetOneNameEach) {
    using Status = NameTaking::Status;
    // Each child's outcome: its status, and whether the name it was given is the key's.
    const auto race = [](const std::string& folder,
                         const std::vector<std::pair<std::string, std::string>>& sessions) {
        std::vector<pid_t> children;
        for (const auto& [line, name] : sessions) {
            const pid_t child = ::fork();
            if (child == 0) {
                const NameTaking taking = take_name(folder, key(line), name);
                const bool told = taking.name == name_of_key(folder, key(line)).value_or("-");
                ::_exit(static_cast<int>(taking.status) * 2 + (told ? 1 : 0));
            }
            children.push_back(child);
        }
        std::vector<std::pair<Status, bool>> outcomes;
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status));
            outcomes.emplace_back(static_cast<Status>(WEXITSTATUS(status) / 2),
                                  WEXITSTATUS(status) % 2 == 1);
        }
        return outcomes;
    };
    const auto count = [](const std::vector<std::pair<Status, bool>>& outcomes, Status status) {
        return std::count_if(outcomes.begin(), outcomes.end(),
                             [&](const auto& o) { return o.first == status && o.second; });
    };

    const auto one_name =
        race(dir.path(), {{key1, "ace"}, {key2, "ace"}, {key3, "ace"}, {rsa_key, "ace"}});
    EXPECT_EQ(count(one_name, Status::taken), 1);
    EXPECT_EQ(std::count_if(one_name.begin(), one_name.end(),
                            [](const auto& o) { return o.first == Status::name_in_use; }),
              3);
    const int named = (name_of_key(dir.path(), key(key1)) == "ace") +
                      (name_of_key(dir.path(), key(key2)) == "ace") +
                      (name_of_key(dir.path(), key(key3)) == "ace") +
                      (name_of_key(dir.path(), key(rsa_key)) == "ace");
    EXPECT_EQ(named, 1);

    for (const bool same_name : {false, true}) {
        SCOPED_TRACE(same_name ? "one key, one name" : "one key, a name each");
        ScratchFolder other;
        ASSERT_EQ(prepare_players(other.path()), "");
        const std::string names[] = {"bob", "cy", "dee", "eve", "flo", "gus"};
        std::vector<std::pair<std::string, std::string>> sessions;
        for (const std::string& name : names) sessions.emplace_back(key2, same_name ? "bob" : name);
        const auto outcomes = race(other.path(), sessions);
        EXPECT_EQ(count(outcomes, Status::taken), 1);
        EXPECT_EQ(count(outcomes, Status::key_has_name), 5);
        const std::optional<std::string> name = name_of_key(other.path(), key(key2));
        ASSERT_TRUE(name);
        EXPECT_EQ(files_in(other.path() + "/players"), std::vector<std::string>{*name});
        EXPECT_EQ(files_in(other.path() + "/keys"),
                  (std::vector<std::string>{".lock", key_id(key(key2))}));
    }
}

TEST_F(Registry, ASecondKeyFromASessionOfTheName) {
    ASSERT_EQ(take_name(dir.path(), key(key1), "ace").status, NameTaking::Status::taken);
    ASSERT_EQ(take_name(dir.path(), key(key3), "cy").status, NameTaking::Status::taken);
    EXPECT_EQ(add_key(dir.path(), "ace", key(key2)).status, KeyAdding::Status::added);
    EXPECT_EQ(name_of_key(dir.path(), key(key2)), "ace");
    EXPECT_EQ(add_key(dir.path(), "ace", key(key2)).status, KeyAdding::Status::theirs);
    EXPECT_EQ(add_key(dir.path(), "ace", key(key3)).status, KeyAdding::Status::another_player);
    EXPECT_EQ(name_of_key(dir.path(), key(key3)), "cy");
}

TEST_F(Registry, AtMostSoManyKeysAName) {
    ASSERT_EQ(take_name(dir.path(), key(key1), "ace").status, NameTaking::Status::taken);
    // Keys of the right shape, each its own: the type's blob with a different tail.
    const std::string base = key2.substr(0, key2.size() - 2);
    const char tails[] = "ABCDEFGHIJKLMNOP";
    int added = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string line = base + tails[i] + "4";
        added += add_key(dir.path(), "ace", key(line)).status == KeyAdding::Status::added;
    }
    EXPECT_EQ(added, static_cast<int>(keys_per_player) - 1);
}

// A key file that cannot be written through to disk, or put in place, gives the name up
// again: its folder goes, no draft stays, the reason is said, and the name can be taken
// once the disk is well. A removal of the folder cut short by a signal is made again.
TEST_F(Registry, ANameWhoseKeyFileFailsIsFreeAgain) {
    using Call = CallFaults::Call;
    const std::string keys = dir.path("keys");
    const std::string placed = keys + "/" + key_id(key(key1));
    const std::string draft =
        keys + "/." + key_id(key(key1)) + "-" + std::to_string(static_cast<long>(::getpid()));
    const struct {
        const char* name;
        Call call;
        std::deque<int> errors;
        std::string problem;
    } cases[] = {
        {"the sync",
         Call::fsync,
         {EIO},
         "cannot write the key file '" + draft + "': " + std::strerror(EIO)},
        {"the link",
         Call::link,
         {EMLINK},
         "cannot put the key file in place '" + placed + "': " + std::strerror(EMLINK)},
        {"a link in the way, its folder's removal interrupted", Call::rmdir, {EINTR}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NameTaking taking;
        CallFaults faults{c.call, c.errors};
        if (c.call == Call::rmdir) {
            // Its name taken by what is no key file: the link finds it in the way.
            ASSERT_EQ(::mkdir(placed.c_str(), 0700), 0);
            {
                const FaultedCall faulted(faults);
                taking = take_name(dir.path(), key(key1), "ace");
            }
            ASSERT_EQ(::rmdir(placed.c_str()), 0);
            EXPECT_EQ(faults.calls, 2);
            EXPECT_EQ(taking.problem, "the key file of this key is damaged: " + placed);
        } else {
            const FaultedCall faulted(faults);
            taking = take_name(dir.path(), key(key1), "ace");
            EXPECT_EQ(faults.calls, 1);
            EXPECT_EQ(taking.problem, c.problem);
        }
        EXPECT_EQ(taking.status, NameTaking::Status::failed);
        EXPECT_EQ(files_in(dir.path("players")), std::vector<std::string>{});
        EXPECT_EQ(files_in(keys), std::vector<std::string>{".lock"});
        EXPECT_EQ(name_of_key(dir.path(), key(key1)), std::nullopt);
        EXPECT_EQ(take_name(dir.path(), key(key2), "ace").status, NameTaking::Status::taken);
        // Free for the next case again.
        ASSERT_EQ(::unlink(dir.path("keys/" + key_id(key(key2))).c_str()), 0);
        ASSERT_EQ(::rmdir(dir.path("players/ace").c_str()), 0);
    }
}

// A second key whose file cannot be put in place is not added, and says why.
TEST_F(Registry, ASecondKeyThatCannotBeLinkedIsNotAdded) {
    ASSERT_EQ(take_name(dir.path(), key(key1), "ace").status, NameTaking::Status::taken);
    CallFaults faults{CallFaults::Call::link, {EIO}};
    KeyAdding adding;
    {
        const FaultedCall faulted(faults);
        adding = add_key(dir.path(), "ace", key(key2));
    }
    EXPECT_EQ(adding.status, KeyAdding::Status::failed);
    EXPECT_EQ(adding.problem, "cannot put the key file in place '" +
                                  dir.path("keys/" + key_id(key(key2))) +
                                  "': " + std::strerror(EIO));
    EXPECT_EQ(name_of_key(dir.path(), key(key2)), std::nullopt);
    EXPECT_EQ(files_in(dir.path("keys")), (std::vector<std::string>{".lock", key_id(key(key1))}));
    EXPECT_EQ(add_key(dir.path(), "ace", key(key2)).status, KeyAdding::Status::added);
}

// The registry's folders: one that cannot be made is said, by its reason.
TEST(RegistryFolders, AFolderThatCannotBeMadeIsSaid) {
    ScratchFolder dir;
    CallFaults faults{CallFaults::Call::mkdir, {0, EACCES}};
    const FaultedCall faulted(faults);
    EXPECT_EQ(prepare_players(dir.path()),
              "cannot make the folder '" + dir.path("players") + "': " + std::strerror(EACCES));
}

// A key file that holds another key, or a name without its folder, names nobody.
TEST_F(Registry, AKeyFileMustHoldItsKeyAndAName) {
    ASSERT_EQ(take_name(dir.path(), key(key1), "ace").status, NameTaking::Status::taken);
    const std::string file = dir.path("keys/" + key_id(key(key1)));
    const std::string contents[] = {key2 + " ace\n", key1 + " ace",      key1 + " Ace\n",
                                    key1 + " bob\n", key1 + " ../ace\n", ""};
    for (const std::string& text : contents) {
        write_file(file, text);
        EXPECT_EQ(name_of_key(dir.path(), key(key1)), std::nullopt) << text;
    }
    write_file(file, key1 + " ace\n");
    EXPECT_EQ(name_of_key(dir.path(), key(key1)), "ace");
}

// A FIFO in a key file's place names nobody, and is not waited on for a writer that never
// comes: the lobby goes on.
TEST_F(Registry, AFifoInAKeyFilesPlaceIsNoKeyFile) {
    ASSERT_EQ(take_name(dir.path(), key(key1), "ace").status, NameTaking::Status::taken);
    const std::string file = dir.path("keys/" + key_id(key(key1)));
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(name_of_key(dir.path(), key(key1)), std::nullopt);
    EXPECT_EQ(add_key(dir.path(), "ace", key(key2)).status, KeyAdding::Status::added);
}

}  // namespace
}  // namespace x7::test
