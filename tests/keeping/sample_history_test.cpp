// The sample log of tests/formats, which the page reads too: each of its lines read as a
// mission, or not, as the .reading file says.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keeping/history_format.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

const std::filesystem::path samples =
    std::filesystem::path(X7_SOURCE_DIR) / "tests/formats/history";

// A number's digits without their leading zeros, as the reading writes them.
std::string_view without_leading_zeros(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

// A line's reading in the form of a line of the .reading file.
std::string reading_of(std::string_view line) {
    const std::optional<HistoryEntry> entry = read_history_line(line);
    if (!entry) return "not a mission";
    return std::string(entry->target) + "\t" + std::string(entry->ending) + "\t" +
           std::string(without_leading_zeros(entry->seconds)) + "\t" +
           std::string(entry->destroyed) + "\t" +
           std::string(without_leading_zeros(entry->complexes)) + "\t" +
           std::string(entry->recording);
}

TEST(SampleHistory, EachLineReadsAsItsReadingSays) {
    std::size_t logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() != ".tsv") continue;
        ++logs;
        std::filesystem::path reading = entry.path();
        reading.replace_extension(".reading");
        std::vector<std::string> lines = lines_of(read_file(entry.path().string()));
        std::vector<std::string> expected = lines_of(read_file(reading.string()));
        ASSERT_EQ(lines.back(), "") << entry.path() << " ends with a line end";
        ASSERT_EQ(lines.size(), expected.size()) << entry.path();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(reading_of(lines[i]), expected[i]) << entry.path() << ":" << i + 1;
        }
    }
    EXPECT_GE(logs, 1u);
}

}  // namespace
}  // namespace x7::test
