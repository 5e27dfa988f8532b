// The lobby knows its player by the file sshd names in SSH_USER_AUTH, and by no other: a
// link to such a file, a file that others may write and a FIFO are refused before the
// screen is touched.
#include <csignal>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

const std::string binary = X7_BINARY;
// A key's line as sshd writes it for the session.
const std::string auth_info =
    "publickey ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl\n";

TEST(HostLogin, OnlySshdsFileNamesTheKey) {
    ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.path("host").c_str(), 0755), 0);
    const std::string real = scratch.path("sshauth");
    write_file(real, auth_info);
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(real.c_str(), scratch.path("link").c_str()), 0);
    write_file(scratch.path("shared"), auth_info);
    ASSERT_EQ(::chmod(scratch.path("shared").c_str(), 0662), 0);
    ASSERT_EQ(::mkfifo(scratch.path("fifo").c_str(), 0600), 0);
    const struct {
        const char* file;
        std::string told;  // empty: the lobby asks the new key's name
    } cases[] = {
        {"sshauth", ""},
        {"link", "x7bomber: cannot read SSH_USER_AUTH: Too many levels of symbolic links"},
        {"shared", "x7bomber: SSH_USER_AUTH names no file that sshd made for this session"},
        {"fifo", "x7bomber: SSH_USER_AUTH names no file that sshd made for this session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PtyChild lobby({"/usr/bin/env", "SSH_USER_AUTH=" + scratch.path(c.file), binary, "--host",
                        scratch.path("host")});
        if (c.told.empty()) {
            EXPECT_TRUE(lobby.read_until("Your name? "));
            lobby.kill(SIGTERM);
            lobby.wait_end();
            continue;
        }
        EXPECT_EQ(lobby.wait_end().exit_code, 2);
        EXPECT_NE(lobby.output().find(c.told), std::string::npos) << lobby.output();
        EXPECT_EQ(lobby.output().find("Your name?"), std::string::npos);
    }
}

}  // namespace
}  // namespace x7::test
