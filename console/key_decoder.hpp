// Bytes to keys: the escape sequences of terminals decoded into the PC's two-character keys.
//
// Decoded, for both rule sets (anything else that is a complete sequence names no key and
// is dropped whole; a sequence cut off by a byte outside its grammar is dropped and that
// byte is read as a key; one cut off by the end of the input is dropped):
//   ESC [ A / B / C / D / H / F     Up, Down, Right, Left, Home, End (no parameter, or 1)
//   ESC [ 1 ; 5 C / D / F / H       Ctrl-Right, Ctrl-Left, Ctrl-End, Ctrl-Home
//   ESC [ n ~                       1 Home, 2 Ins, 3 Del, 4 End, 5 PgUp, 6 PgDn, 7 Home,
//                                   8 End, 11-15 F1-F5, 17-21 F6-F10, 23 F11, 24 F12
//   ESC O A / B / C / D / H / F     as ESC [ with the same final byte
//   ESC O P / Q / R / S             F1 to F4
//   ESC [ [ A .. E                  F1 to F5 (the Linux console)
// A sequence runs over parameter bytes (0x30-0x3F), then intermediate bytes (0x20-0x2F), to
// one final byte (0x40-0x7E).
//
// Stream rules (a file or a pipe): every other byte is the key of that code, except that LF,
// a bare CR and CR LF are each one Enter (13). An ESC not followed by [ or O is the key 27.
//
// Terminal rules: an ESC with nothing after it within the source's continuation timeout is
// the key 27; 127 is Backspace (8); CR is Enter (13), LF is Ctrl-Enter (10); a UTF-8
// character is its byte of the PC character set, and one that set lacks is `unmappable`.
#pragma once

#include <optional>

#include "console/key.hpp"

namespace x7 {

// Where the decoder takes its bytes from.
class ByteSource {
public:
    static constexpr int no_byte = -1;       // a continuation byte did not come in time
    static constexpr int end_of_input = -2;  // the input is exhausted or closed

    virtual ~ByteSource() = default;
    // The next byte, 0 to 255. `continuation` is true inside a sequence, where a terminal
    // waits only briefly (no_byte when nothing came); otherwise the call may block.
    virtual int next_byte(bool continuation) = 0;
};

enum class KeyRules { stream, terminal };

struct DecodedKey {
    enum class Kind {
        key,         // `key` holds the key
        dropped,     // a sequence that names no key: nothing happened
        unmappable,  // a typed character outside the PC character set: the device beeps
        end          // the input ended
    };
    Kind kind = Kind::end;
    Key key;
};

class KeyDecoder {
public:
    explicit KeyDecoder(KeyRules rules) : rules_(rules) {}

    // Reads bytes until one key, one dropped sequence or the end of the input.
    DecodedKey next(ByteSource& source);
    // The next key, passing over dropped sequences and unmappable characters; nullopt at the
    // end of the input.
    std::optional<Key> next_key(ByteSource& source);

    // True while a byte read ahead waits to be decoded, so a caller that polls its own
    // input knows a key is ready without reading.
    bool has_pending() const { return pending_ >= 0; }

private:
    int take(ByteSource& source, bool continuation);

    KeyRules rules_;
    int pending_ = -1;       // a byte read ahead, to be decoded next
    bool after_cr_ = false;  // stream rules: an LF right after CR belongs to it
};

}  // namespace x7
