// The codes that add a player's other key: good once, for a while, for the name that made
// them, and never kept as they are shown.
#include "keeping/key_codes.hpp"

#include <cctype>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace x7::test {
namespace {

// Takes only the base64 part of a key line; text that does not parse gives an empty PublicKey
// without failing here, since the constants below are built before any test runs.
PublicKey key(const std::string& base64) {
    return parse_public_key("ssh-ed25519 " + base64).value_or(PublicKey{});
}
const PublicKey first = key("AAAAC3NzaC1lZDI1NTE5AAAAIDqLL/zP414gnGaD1a66a8T9SuRXWIP0l7roI8Z89Zo/");
const PublicKey second =
    key("AAAAC3NzaC1lZDI1NTE5AAAAIDT3Bb/scHxQUKd94RROeGjdwT8El9kSWgaVWMSndVB4");
const PublicKey third = key("AAAAC3NzaC1lZDI1NTE5AAAAIAMg3cd9UtAQkIqqUDlatC1v4mYVd4cEHjJWVn67mrEM");

class KeyCodes : public ::testing::Test {
protected:
    // The folders must be there before a name can be taken, so each test starts in a fresh
    // registry where "ace" belongs to `first`.
    void SetUp() override {
        ASSERT_EQ(prepare_players(dir.path()), "");
        ASSERT_EQ(take_name(dir.path(), first, "ace").status, NameTaking::Status::taken);
    }
    ScratchFolder dir;
};

TEST_F(KeyCodes, ACodeAddsTheOtherKeyOnce) {
    const KeyCode made = make_key_code(dir.path(), "ace");
    ASSERT_EQ(made.problem, "");
    ASSERT_EQ(made.code.size(), 9u);
    EXPECT_EQ(made.code[4], '-');
    // The file holds a digest (64 hexadecimal digits), not the code.
    const std::string kept = read_file(dir.path("codes/ace"));
    // The 64 digits and one byte more; the next check puts the first character that is no digit at
    // index 64, so that byte comes last.
    EXPECT_EQ(kept.size(), 65u);
    EXPECT_EQ(kept.find_first_not_of("0123456789abcdef"), 64u);

    std::string lower = made.code;
    // The cast keeps a negative char out of std::tolower, where it would be undefined.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const CodeRedeeming used = redeem_key_code(dir.path(), " " + lower + " ", second);
    EXPECT_EQ(used.status, CodeRedeeming::Status::added);
    EXPECT_EQ(used.name, "ace");
    EXPECT_EQ(name_of_key(dir.path(), second), "ace");
    // `third` has no name yet, so the refusal comes from the code being spent, not from the key.
    EXPECT_EQ(redeem_key_code(dir.path(), made.code, third).status, CodeRedeeming::Status::refused);
    EXPECT_EQ(name_of_key(dir.path(), third), std::nullopt);
}

TEST_F(KeyCodes, AWrongOldOrReplacedCodeIsRefused) {
    const KeyCode made = make_key_code(dir.path(), "ace");
    std::string wrong = made.code;
    // Changes the first character whatever it is: '2' becomes '3', anything else becomes '2'.
    wrong[0] = wrong[0] == '2' ? '3' : '2';
    for (const std::string& typed :
         {wrong, made.code.substr(0, 4) + made.code.substr(5), std::string()}) {
        EXPECT_EQ(redeem_key_code(dir.path(), typed, second).status, CodeRedeeming::Status::refused)
            << typed;
    }
    // A new code replaces the one before.
    const KeyCode again = make_key_code(dir.path(), "ace");
    // Were the two codes equal, the refusal of the first one below would prove nothing.
    ASSERT_NE(again.code, made.code);
    EXPECT_EQ(redeem_key_code(dir.path(), made.code, second).status,
              CodeRedeeming::Status::refused);
    // Made longer ago than a code lasts.
    const std::time_t old = std::time(nullptr) - key_code_seconds - 5;
    // A code's age is told by its file's modification time, set here five seconds past the limit.
    // The file must still be there, so the refusal just above did not remove it.
    const utimbuf times{old, old};
    ASSERT_EQ(::utime(dir.path("codes/ace").c_str(), &times), 0);
    EXPECT_EQ(redeem_key_code(dir.path(), again.code, second).status,
              CodeRedeeming::Status::refused);
    EXPECT_EQ(name_of_key(dir.path(), second), std::nullopt);
    // The refused old code leaves no file behind.
    EXPECT_EQ(files_in(dir.path("codes")), std::vector<std::string>{});
}

// A code gives no key that is another player's already.
TEST_F(KeyCodes, AKeyOfAnotherPlayerStaysTheirs) {
    ASSERT_EQ(take_name(dir.path(), third, "cy").status, NameTaking::Status::taken);
    const KeyCode made = make_key_code(dir.path(), "ace");
    // The code is fresh and unused, so only the key's owner can be the ground for refusal.
    EXPECT_EQ(redeem_key_code(dir.path(), made.code, third).status, CodeRedeeming::Status::refused);
    EXPECT_EQ(name_of_key(dir.path(), third), "cy");
}

}  // namespace
}  // namespace x7::test
