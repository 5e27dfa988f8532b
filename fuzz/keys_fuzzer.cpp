// A fuzz target for what a terminal sends: the bytes are decoded by the terminal's key rules
// (escape sequences, the lone-Esc timeout, UTF-8, 127 as Backspace) and typed into a line
// entry; every finished entry is then read by both field rules and as a number.
//
// The byte 0xFE never starts or continues a UTF-8 character, so it stands for a pause in
// the typing: where the decoder waits for the rest of a sequence it is "nothing came in
// time"; anywhere else it is passed over.
//
// Besides what the sanitizers catch, it checks what the entry must keep: at most 255
// characters, the cursor within the text, and Enter or Ctrl-C ending the entry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/key_decoder.hpp"
#include "console/line_entry.hpp"
#include "console/number_parse.hpp"
#include "fuzz/fuzz_failure.hpp"

namespace {

constexpr int pause_marker = 0xFE;

class FuzzBytes final : public x7::ByteSource {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    int next_byte(bool continuation) override {
        while (next_ < size_) {
            const int byte = data_[next_++];
            if (byte != pause_marker) return byte;
            if (continuation) return no_byte;
        }
        return end_of_input;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

using x7::fuzz::fail;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes bytes(data, size);
    x7::KeyDecoder decoder(x7::KeyRules::terminal);
    x7::LineEntry entry;
    // A source with bytes left always gives something; only the end stops the loop, and
    // each decoded item takes at least one byte.
    for (std::size_t items = 0;; ++items) {
        if (items > size + 1) fail("the decoder returned more items than there were bytes");
        const x7::DecodedKey decoded = decoder.next(bytes);
        if (decoded.kind == x7::DecodedKey::Kind::end) break;
        if (decoded.kind != x7::DecodedKey::Kind::key) continue;
        const x7::LineEntry::Effect effect = entry.press(decoded.key);
        if (entry.text().size() > x7::LineEntry::max_length) fail("an entry past 255 characters");
        if (entry.cursor() > entry.text().size()) fail("the cursor beyond the text");
        if (effect == x7::LineEntry::Effect::enter || effect == x7::LineEntry::Effect::interrupt) {
            (void)x7::text_field(entry.text());
            (void)x7::number_field(entry.text());
            (void)x7::parse_number(entry.text());
            entry = x7::LineEntry();
        }
    }
    return 0;
}
