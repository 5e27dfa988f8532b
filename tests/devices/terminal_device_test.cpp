// The terminal device, through the probe program on a pseudo-terminal: raw mode and its
// restoration on every way out, the live echo of a line entry, keys and the pause.
#include <csignal>
#include <string>

#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/screen_model.hpp"
#include "tests/support/terminal_checks.hpp"

namespace x7::test {
namespace {

const std::string probe = X7_DEVICE_PROBE;

// Raw, but for the suspend key: Ctrl-C and Ctrl-\ are keys, Ctrl-Z makes a SIGTSTP.
void expect_raw(const termios& t) {
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_NE(t.c_lflag & ISIG, 0u);
    EXPECT_EQ(t.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(t.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(t.c_cc[VSUSP], 26);
}

TEST(TerminalDevice, RawWhileRunningAndRestoredAtANormalEnd) {
    // A key that arrives before the pause has begun counts as already waiting and does not
    // end it, so the pause has a limit: the test must not depend on who is faster.
    PtyChild child({probe, "--pause", "1"});
    ASSERT_TRUE(child.read_until("NAME? "));
    expect_raw(child.settings());
    child.send("abc\r");
    ASSERT_TRUE(child.read_until("ENTRY [abc]"));
    child.send("p");  // ends the pause (or waits it out) and is read as the key
    EXPECT_TRUE(exited_cleanly(child));
    const ScreenModel model = screen_of(child);
    EXPECT_EQ(model.row(0), "PROBE");
    EXPECT_EQ(model.row(1), "GLYPHS \u2190( \u2588\u263a\u2302");
    EXPECT_EQ(model.row(2), "NAME? abc");
    EXPECT_EQ(model.row(3), "ENTRY [abc]");
    EXPECT_EQ(model.row(4), "PAUSED");
    EXPECT_EQ(model.row(5), "KEY 112");
    EXPECT_EQ(model.cursor_row(), 6);  // the fresh line after the last text
    EXPECT_EQ(model.cursor_column(), 1);
    EXPECT_EQ(model.cursor_shape(), 0);
}

TEST(TerminalDevice, CtrlCAtAnEntryBreaks) {
    PtyChild child({probe});
    ASSERT_TRUE(child.read_until("NAME? "));
    child.send("ab\x03");
    EXPECT_TRUE(exited_cleanly(child));
    const std::string& out = child.output();
    EXPECT_TRUE(out.ends_with("\x1b[Jab*Break*\r\n\x1b[0 q")) << out;
    EXPECT_EQ(screen_of(child).row(2), "NAME? ab*Break*");
}

TEST(TerminalDevice, SignalsRestoreTheSettings) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(sig);
        PtyChild child({probe});
        ASSERT_TRUE(child.read_until("NAME? "));
        expect_raw(child.settings());
        child.kill(sig);
        const Ending ending = child.wait_end();
        EXPECT_EQ(ending.signal, sig);
        EXPECT_TRUE(same_settings(child.settings(), child.initial_settings()));
        EXPECT_TRUE(child.output().ends_with("\x1b[0 q"));
    }
}

// A stop leaves the entry on the screen with the cursor on a fresh line below it, the
// settings and the cursor shape as they were; the continue writes the line anew there.
TEST(TerminalDevice, StopRestoresAndContinueRepaintsTheLine) {
    PtyChild child({probe}, false);
    ASSERT_TRUE(child.read_until("NAME? "));
    child.send("ab\x1b[2~");  // insert mode: the block cursor
    ASSERT_TRUE(child.read_until("\x1b[1 q"));
    ASSERT_TRUE(child.read_until("\x1b[8C", child.output().find("\x1b[1 q")));
    child.kill(SIGTSTP);
    ASSERT_TRUE(child.wait_stopped());
    EXPECT_TRUE(same_settings(child.settings(), child.initial_settings()));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(2), "NAME? ab");
        EXPECT_EQ(model.cursor_row(), 3);
        EXPECT_EQ(model.cursor_column(), 1);
        EXPECT_EQ(model.cursor_shape(), 0);
    }
    const std::size_t stopped = child.output().size();
    child.kill(SIGCONT);
    ASSERT_TRUE(
        child.wait_for_settings([](const termios& t) { return (t.c_lflag & ICANON) == 0; }));
    expect_raw(child.settings());
    ASSERT_TRUE(child.read_until("NAME? \r\x1b[6C\x1b[Jab\r\x1b[8C", stopped));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(3), "NAME? ab");
        EXPECT_EQ(model.cursor_row(), 3);
        EXPECT_EQ(model.cursor_column(), 9);
        EXPECT_EQ(model.cursor_shape(), 1);
    }
    child.send("x\r");
    ASSERT_TRUE(child.read_until("ENTRY [abx]"));
}

// Ctrl-Z is the stop of job control, not a key. Here the probe leads a session of its own,
// where the kernel lets no stop signal stop it, so it goes on at once: the line written anew
// below, and the typing goes on.
TEST(TerminalDevice, CtrlZStopsInsteadOfBeingAKey) {
    PtyChild child({probe, "--pause", "0"});
    ASSERT_TRUE(child.read_until("NAME? "));
    child.send("ab");
    ASSERT_TRUE(child.read_until("ab\r\x1b[8C"));
    const std::size_t before = child.output().size();
    child.send("\x1a");
    ASSERT_TRUE(child.read_until("\r\x1b[JNAME? \r\x1b[6C\x1b[Jab\r\x1b[8C", before));
    child.send("c\r");
    ASSERT_TRUE(child.read_until("ENTRY [abc]"));
    const ScreenModel model = screen_of(child);
    EXPECT_EQ(model.row(2), "NAME? ab");
    EXPECT_EQ(model.row(3), "NAME? abc");
    EXPECT_EQ(model.row(4), "ENTRY [abc]");
}

TEST(TerminalDevice, EditingKeysChangeTheEcho) {
    PtyChild child({probe, "--pause", "0"});
    ASSERT_TRUE(child.read_until("NAME? "));
    // Left twice, Backspace (DEL), Home, then an overwrite; Ins, a character inserted.
    child.send("abcd\x1b[D\x1b[D\x7f\x1b[HX\x1b[2~Y");
    child.send("\r");
    ASSERT_TRUE(child.read_until("ENTRY [XYcd]"));
    EXPECT_EQ(screen_of(child).row(2), "NAME? XYcd");
}

TEST(TerminalDevice, EchoWrapsAfterColumn80) {
    PtyChild child({probe, "--pause", "1"});  // limited: the key may come before the pause
    ASSERT_TRUE(child.read_until("NAME? "));
    child.send(std::string(75, 'a') + "bcdef");
    ASSERT_TRUE(child.read_until("bcdef\r\x1b[6C"));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(2), "NAME? " + std::string(74, 'a'));
        EXPECT_EQ(model.row(3), "abcdef");
        EXPECT_EQ(model.cursor_row(), 3);
        EXPECT_EQ(model.cursor_column(), 7);
    }
    const std::size_t mark = child.output().size();
    child.send("\x1b[H");  // Home: back to the first row
    ASSERT_TRUE(child.read_until("bcdef\r\x1b[1A\x1b[6C", mark));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.cursor_row(), 2);
        EXPECT_EQ(model.cursor_column(), 7);
        EXPECT_EQ(model.cursor_shape(), 3);
    }
    // End, three Backspaces, four Lefts across the wrap, one more Backspace, Ins.
    child.send("\x1b[F\x7f\x7f\x7f\x1b[D\x1b[D\x1b[D\x1b[D\x7f\x1b[2~");
    ASSERT_TRUE(child.read_until("\x1b[1 q", mark));
    ASSERT_TRUE(child.read_until("\x1b[78C", child.output().find("\x1b[1 q", mark)));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(2), "NAME? " + std::string(74, 'a'));
        EXPECT_EQ(model.row(3), "bc");
        EXPECT_EQ(model.row(4), "");
        EXPECT_EQ(model.cursor_row(), 2);
        EXPECT_EQ(model.cursor_column(), 79);
        EXPECT_EQ(model.cursor_shape(), 1);
    }
    child.send("\r");
    ASSERT_TRUE(child.read_until("abc]"));
    child.send("p");
    EXPECT_EQ(child.wait_end().exit_code, 0);
    const ScreenModel model = screen_of(child);
    EXPECT_EQ(model.row(3), "bc");
    EXPECT_EQ(model.row(4), "ENTRY [" + std::string(73, 'a'));
    EXPECT_EQ(model.row(5), "abc]");
    EXPECT_EQ(model.row(6), "PAUSED");
}

TEST(TerminalDevice, EntryAtColumn81StartsOnTheNextRow) {
    PtyChild child({probe, "--pause", "1", "--indent", "74"});  // limited, as above
    ASSERT_TRUE(child.read_until("NAME? "));
    child.send("xyz");
    ASSERT_TRUE(child.read_until("xyz\r\x1b[3C"));
    {
        const ScreenModel model = screen_of(child);
        EXPECT_EQ(model.row(2), std::string(74, '.') + "NAME?");
        EXPECT_EQ(model.row(3), "xyz");
        EXPECT_EQ(model.cursor_row(), 3);
        EXPECT_EQ(model.cursor_column(), 4);
    }
    child.send("\r");
    ASSERT_TRUE(child.read_until("ENTRY [xyz]"));
    child.send("p");
    EXPECT_EQ(child.wait_end().exit_code, 0);
    const ScreenModel model = screen_of(child);
    EXPECT_EQ(model.row(3), "xyz");
    EXPECT_EQ(model.row(4), "ENTRY [xyz]");
    EXPECT_EQ(model.row(5), "PAUSED");
}

TEST(TerminalDevice, TypedUtf8IsThePcCharacterOrABeep) {
    PtyChild child({probe, "--pause", "0"});
    ASSERT_TRUE(child.read_until("NAME? "));
    child.send("a\u20ac");  // the euro sign is not in the set: a beep, heard at once
    ASSERT_TRUE(child.read_until("\a"));
    child.send("\u00e9\u2588\r");
    ASSERT_TRUE(child.read_until("\u2588]"));
    const ScreenModel model = screen_of(child);
    EXPECT_EQ(model.row(3), "ENTRY [a\u00e9\u2588]");
    EXPECT_EQ(model.bells(), 1);
}

TEST(TerminalDevice, KeysAfterTheEntry) {
    struct KeyCase {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    const KeyCase cases[] = {
        {"lone Esc", "\x1b", "KEY 27"},   {"Left", "\x1b[D", "KEY 0 75"},
        {"F12", "\x1b[24~", "KEY 0 134"}, {"Backspace", "\x7f", "KEY 8"},
        {"Ctrl-Enter", "\n", "KEY 10"},   {"Ctrl-\\", "\x1c", "KEY 28"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child({probe, "--pause", "1"});  // limited, as above
        ASSERT_TRUE(child.read_until("NAME? "));
        child.send("\r");
        ASSERT_TRUE(child.read_until("ENTRY []"));
        child.send(c.bytes);  // ends the pause (or waits it out), then is read as the key
        EXPECT_EQ(child.wait_end().exit_code, 0);
        EXPECT_TRUE(child.output().ends_with("PAUSED\r\n" + c.shown + "\r\n\x1b[0 q"))
            << child.output();
    }
}

}  // namespace
}  // namespace x7::test
