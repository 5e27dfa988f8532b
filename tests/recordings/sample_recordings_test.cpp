// The sample recordings of tests/formats, which the page reads too: each read as its
// .reading file says, good ones to their events, times and last clock reading, bad ones to
// the number of their first bad line.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recordings/recording_format.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

const std::filesystem::path samples =
    std::filesystem::path(X7_SOURCE_DIR) / "tests/formats/recordings";

// A recording's reading in the form of its .reading file.
std::string reading_of(const std::string& text) {
    const ParsedRecording parsed = parse_recording(text);
    if (parsed.error) return "refused " + std::to_string(parsed.error->line) + "\n";
    std::string times;
    std::string seed = "none";
    for (const RecordedEvent& event : parsed.events) {
        times += " " + std::to_string(event.milliseconds);
        if (event.kind != RecordedEvent::Kind::clock) continue;
        const std::string line = format_event(event);  // "MS clock S\n"
        seed = line.substr(line.find("clock ") + 6);
        seed.pop_back();
    }
    return "events " + std::to_string(parsed.events.size()) + "\ntimes" + times + "\nseed " + seed +
           "\n";
}

TEST(SampleRecordings, EachReadsAsItsReadingSays) {
    std::vector<std::filesystem::path> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() == ".x7rec") recordings.push_back(entry.path());
    }
    std::size_t refused = 0;
    for (const std::filesystem::path& recording : recordings) {
        std::filesystem::path reading = recording;
        reading.replace_extension(".reading");
        const std::string expected = read_file(reading.string());
        ASSERT_FALSE(expected.empty()) << reading;
        EXPECT_EQ(reading_of(read_file(recording.string())), expected) << recording;
        if (expected.starts_with("refused")) ++refused;
    }
    EXPECT_GE(refused, 10u);
    EXPECT_GE(recordings.size() - refused, 5u);
}

}  // namespace
}  // namespace x7::test
