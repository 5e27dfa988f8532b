// A fuzz target for the reader of recordings: any bytes are either a whole recording or
// refused with a line that exists in them.
//
// Besides what the sanitizers catch, it checks what the reader and writer promise: a refusal
// names a line of the text and keeps no events; what is read has every value in its range
// and its times in order; written out again, it reads back as the same events, and writing
// those gives the same text (the writer's form is a fixed point).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_failure.hpp"
#include "recordings/recording_format.hpp"

namespace {

using x7::fuzz::fail;

std::string written(const x7::ParsedRecording& parsed) {
    std::string text = x7::recording_header();
    for (const x7::RecordedEvent& event : parsed.events) text += x7::format_event(event);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const x7::ParsedRecording parsed = x7::parse_recording(text);
    if (parsed.error) {
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n';
        if (parsed.error->line < 1 || parsed.error->line > lines) fail("a refusal names no line");
        if (parsed.error->problem.empty()) fail("a refusal without its problem");
        if (!parsed.events.empty()) fail("a refused text kept events");
        return 0;
    }
    long long earliest = 0;
    for (const x7::RecordedEvent& event : parsed.events) {
        if (event.milliseconds < earliest || event.milliseconds > x7::recording_max_milliseconds) {
            fail("a time out of order or out of range");
        }
        earliest = event.milliseconds;
        if (event.kind == x7::RecordedEvent::Kind::clock &&
            (event.hundredths < 0 || event.hundredths >= x7::hundredths_per_day)) {
            fail("a clock reading beyond the day");
        }
    }
    const std::string once = written(parsed);
    const x7::ParsedRecording again = x7::parse_recording(once);
    if (again.error) fail("the writer's text is refused");
    if (again.events != parsed.events) fail("the writer's text reads as other events");
    if (written(again) != once) fail("writing the events again gives another text");
    return 0;
}
