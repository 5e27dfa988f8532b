// The Windows console device: the ANSI screen's accounting (devices/ansi_screen) on a
// console, its text written as UTF-8 and its controls done with the console's own calls, and
// keys read as the console's key events.
//
// Console settings while the device lives: input without line editing, echo, mouse events or
// terminal sequences, and without Ctrl-C's signal (Ctrl-C is the key 3), but with the events
// of a resized buffer, whose width is the one the console wraps at; output as UTF-8 (code
// page 65001), with ENABLE_VIRTUAL_TERMINAL_PROCESSING where the console has it, for its
// wrap: the cursor stays in the last column after a character there until the next one, as
// the screen's accounting assumes (DISABLE_NEWLINE_AUTO_RETURN asks the same of a console
// without it). The modes, both code pages and the cursor's size are saved once and put back
// on every way out: the destructor, exit(), a failed write, and the console's close, logoff
// and shutdown events (SetConsoleCtrlHandler). Ctrl-C and Ctrl-Break sent as signals
// (Ctrl-Break always is; some consoles send Ctrl-C so too) come back as the key Ctrl-C, which
// is what the PC's line entry makes of both.
//
// Bytes written: text, CR, LF and BEL, which every console's processed output takes, and no
// terminal sequence, since a console may take those only in part (wine's console does the
// cursor moves and the erasing of a line entry's echo wrongly). The cursor moves, the erasing,
// the clearing and the cursor's shape are console calls (SetConsoleCursorPosition,
// FillConsoleOutputCharacterW, SetConsoleCursorInfo), each made once the text before it is
// written. Keys come as key events, never as sequences, so there is no Esc to tell from the
// start of one: Esc is the key 27 at once.
#include "devices/windows_console_device.hpp"

#include <atomic>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/key_event.hpp"
#include "devices/posix_io.hpp"

namespace x7 {

namespace {

namespace vk = virtual_key;
static_assert(vk::back == VK_BACK && vk::tab == VK_TAB && vk::enter == VK_RETURN &&
              vk::shift == VK_SHIFT && vk::control == VK_CONTROL && vk::menu == VK_MENU &&
              vk::escape == VK_ESCAPE && vk::page_up == VK_PRIOR && vk::page_down == VK_NEXT &&
              vk::end == VK_END && vk::home == VK_HOME && vk::left == VK_LEFT && vk::up == VK_UP &&
              vk::right == VK_RIGHT && vk::down == VK_DOWN && vk::insert == VK_INSERT &&
              vk::del == VK_DELETE && vk::digit_2 == '2' && vk::digit_6 == '6' &&
              vk::letter_a == 'A' && vk::letter_z == 'Z' && vk::f1 == VK_F1 && vk::f10 == VK_F10 &&
              vk::f11 == VK_F11 && vk::f12 == VK_F12 && vk::oem_minus == VK_OEM_MINUS);
static_assert(key_state::right_alt == RIGHT_ALT_PRESSED &&
              key_state::left_alt == LEFT_ALT_PRESSED &&
              key_state::right_ctrl == RIGHT_CTRL_PRESSED &&
              key_state::left_ctrl == LEFT_CTRL_PRESSED && key_state::shift == SHIFT_PRESSED &&
              key_state::enhanced == ENHANCED_KEY);

// What the control handler and the exit hook need; set before they are installed.
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
UINT saved_input_code_page = 0;
UINT saved_output_code_page = 0;
CONSOLE_CURSOR_INFO saved_cursor{};
std::atomic<bool> settings_changed{false};  // the device's settings are on the console
std::atomic<bool> shape_written{false};

constexpr DWORD block_cursor = 100;  // percent of the cell the cursor fills
constexpr DWORD underline_cursor = 25;

// Safe from the control handler's thread: only console calls, once.
void restore_console() {
    if (!settings_changed.exchange(false)) return;
    if (shape_written) ::SetConsoleCursorInfo(output, &saved_cursor);
    ::SetConsoleMode(input, saved_input_mode);
    ::SetConsoleMode(output, saved_output_mode);
    ::SetConsoleCP(saved_input_code_page);
    ::SetConsoleOutputCP(saved_output_code_page);
}

void restore_at_exit() { restore_console(); }

// Ctrl-C as the key it is on a PC: the event a Ctrl-C key gives without its signal.
void queue_ctrl_c() {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = 'C';
    record.Event.KeyEvent.wVirtualScanCode = 0x2E;
    record.Event.KeyEvent.uChar.UnicodeChar = 3;
    record.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    ::WriteConsoleInputW(input, &record, 1, &written);
}

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: queue_ctrl_c(); return TRUE;
        default:
            // The window closes, or the user logs off, or the system shuts down: the
            // process ends after this, by the next handler.
            restore_console();
            return FALSE;
    }
}

// Fills `count` cells from `from` with blanks of the current colours.
void blank_cells(const CONSOLE_SCREEN_BUFFER_INFO& screen, COORD from, long count) {
    if (count <= 0) return;
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(count), from, &done);
    ::FillConsoleOutputAttribute(output, screen.wAttributes, static_cast<DWORD>(count), from,
                                 &done);
}

SHORT clamped(long value, SHORT limit) {
    return static_cast<SHORT>(value < 0 ? 0 : value >= limit ? limit - 1 : value);
}

KeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
    return KeyEvent{record.bKeyDown != FALSE, record.wVirtualKeyCode, record.wVirtualScanCode,
                    static_cast<char16_t>(record.uChar.UnicodeChar),
                    static_cast<std::uint32_t>(record.dwControlKeyState)};
}

}  // namespace

bool WindowsConsoleDevice::available() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) &&
           ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

WindowsConsoleDevice::WindowsConsoleDevice() : AnsiScreen(1) {
    ::_setmode(1, _O_BINARY);  // the C runtime's text mode would recode the UTF-8
    input = ::GetStdHandle(STD_INPUT_HANDLE);
    output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!::GetConsoleMode(input, &saved_input_mode) ||
        !::GetConsoleMode(output, &saved_output_mode)) {
        input_ended_ = true;
        return;
    }
    saved_input_code_page = ::GetConsoleCP();
    saved_output_code_page = ::GetConsoleOutputCP();
    if (!::GetConsoleCursorInfo(output, &saved_cursor)) saved_cursor = {underline_cursor, TRUE};

    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(restore_at_exit) == 0;
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
    settings_changed = true;
    const DWORD raw_input =
        saved_input_mode &
        ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    ::SetConsoleMode(input, raw_input | ENABLE_WINDOW_INPUT);
    const DWORD wrapping = saved_output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    if (!::SetConsoleMode(output, wrapping | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        !::SetConsoleMode(output, wrapping | DISABLE_NEWLINE_AUTO_RETURN)) {
        ::SetConsoleMode(output, wrapping);
    }
    ::SetConsoleCP(CP_UTF8);
    ::SetConsoleOutputCP(CP_UTF8);
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (::GetConsoleScreenBufferInfo(output, &screen)) set_width(screen.dwSize.X);
}

WindowsConsoleDevice::~WindowsConsoleDevice() {
    finish_output();
    restore_console();
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
}

void WindowsConsoleDevice::set_cursor_shape(CursorShape shape) {
    AnsiScreen::set_cursor_shape(shape);
    if (cursor_shape_written()) shape_written = true;
}

void WindowsConsoleDevice::flush() {
    if (flush_output()) return;
    restore_console();  // the console is gone
}

// --- the screen's controls ---------------------------------------------------------------

void WindowsConsoleDevice::move_cursor(int rows, int columns) {
    flush();
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!::GetConsoleScreenBufferInfo(output, &screen)) return;
    const COORD to{clamped(long{screen.dwCursorPosition.X} + columns, screen.dwSize.X),
                   clamped(long{screen.dwCursorPosition.Y} + rows, screen.dwSize.Y)};
    ::SetConsoleCursorPosition(output, to);
}

void WindowsConsoleDevice::move_rows(int rows) { move_cursor(rows, 0); }

void WindowsConsoleDevice::move_right(int columns) { move_cursor(0, columns); }

void WindowsConsoleDevice::erase_below() {
    flush();
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!::GetConsoleScreenBufferInfo(output, &screen)) return;
    const COORD at = screen.dwCursorPosition;
    blank_cells(screen, at, (long{screen.srWindow.Bottom} - at.Y + 1) * screen.dwSize.X - at.X);
}

void WindowsConsoleDevice::home_and_clear() {
    flush();
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!::GetConsoleScreenBufferInfo(output, &screen)) return;
    const COORD top_left{0, screen.srWindow.Top};
    blank_cells(screen, top_left,
                (long{screen.srWindow.Bottom} - screen.srWindow.Top + 1) * screen.dwSize.X);
    ::SetConsoleCursorPosition(output, top_left);
}

void WindowsConsoleDevice::show_cursor_shape(CursorShape shape) {
    flush();
    const CONSOLE_CURSOR_INFO cursor{shape == CursorShape::block ? block_cursor : underline_cursor,
                                     TRUE};
    ::SetConsoleCursorInfo(output, &cursor);
}

// --- keys --------------------------------------------------------------------------------

bool WindowsConsoleDevice::take_events() {
    bool pressed = false;
    while (!keys_.full()) {
        DWORD waiting = 0;
        if (!::GetNumberOfConsoleInputEvents(input, &waiting)) {
            input_ended_ = true;
            return pressed;
        }
        if (waiting == 0) return pressed;
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!::ReadConsoleInputW(input, records, waiting < 64 ? waiting : 64, &got)) {
            input_ended_ = true;
            return pressed;
        }
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
                set_width(records[i].Event.WindowBufferSizeEvent.dwSize.X);
            }
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
            const KeyEventMeaning meaning = map_key_event(key_event_of(record));
            const int repeats = record.wRepeatCount > 0 ? record.wRepeatCount : 1;
            switch (meaning.kind) {
                case KeyEventMeaning::Kind::key:
                    for (int n = 0; n < repeats; ++n) keys_.push(meaning.key);
                    break;
                case KeyEventMeaning::Kind::unmappable: bell(); break;
                case KeyEventMeaning::Kind::press:
                case KeyEventMeaning::Kind::nothing: break;
            }
            if (meaning.kind != KeyEventMeaning::Kind::nothing) pressed = true;
        }
    }
    return pressed;
}

bool WindowsConsoleDevice::wait_for_event(long milliseconds) {
    if (input_ended_) return false;
    flush();
    // A long is 32 bits here: every wait it holds is shorter than INFINITE.
    const DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    switch (::WaitForSingleObject(input, timeout)) {
        case WAIT_OBJECT_0: return true;
        case WAIT_TIMEOUT: return false;
        default: input_ended_ = true; return false;
    }
}

KeyPoll WindowsConsoleDevice::poll_key() {
    if (keys_.empty()) take_events();
    return keys_.take(input_ended_);
}

KeyPoll WindowsConsoleDevice::wait_key() {
    while (keys_.empty() && !input_ended_) {
        if (wait_for_event(-1)) take_events();
    }
    return keys_.take(input_ended_);
}

void WindowsConsoleDevice::pause(long milliseconds) {
    take_events();  // keys already typed do not end the pause
    const std::int64_t start = posix_io::monotonic_ms();
    for (;;) {
        long left = -1;
        if (milliseconds >= 0) {
            const std::int64_t passed = posix_io::monotonic_ms() - start;
            if (passed >= milliseconds) return;
            left = static_cast<long>(milliseconds - passed);
        }
        if (!wait_for_event(left)) return;
        if (take_events()) return;
    }
}

void WindowsConsoleDevice::delay(long milliseconds) {
    flush();
    posix_io::sleep_ms(milliseconds);
}

long WindowsConsoleDevice::hundredths_since_midnight() {
    return posix_io::local_hundredths_since_midnight();
}

Utf8ConsoleOutput::Utf8ConsoleOutput() {
    DWORD mode = 0;
    if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
    saved_code_page_ = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    if (saved_code_page_ != 0) ::SetConsoleOutputCP(saved_code_page_);
}

}  // namespace x7
