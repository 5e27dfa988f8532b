/*
 * Small helpers that read and write whole files, cut and measure text by bytes, and keep a
 * temporary folder for as long as its object lives. A file that cannot be opened raises no error
 * here: reading it gives an empty string.
 */
#include "tests/support/files.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>

namespace x7::test {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        lines.emplace_back(text.substr(start, end - start));
    }
    // What follows the last "\n" is added even when empty: "a\n" gives "a" and then "".
    lines.emplace_back(text.substr(start));
    return lines;
}

std::string repeated(std::string_view part, std::size_t n) {
    std::string all;
    all.reserve(part.size() * n);
    for (std::size_t i = 0; i < n; ++i) all += part;
    return all;
}

std::size_t count_of(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    // The search resumes after the whole match, so "aaa" holds "aa" once. `part` must not be
    // empty, or the position would not advance.
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

std::size_t first_line_wider_than(std::string_view text, std::size_t width) {
    // After an unended last line, start becomes size + 1 and ends the loop. For "ab\nabcd" and
    // width 3, the second line spans 3 to 7, so the result is 3.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > width) return start;
        start = end + 1;
    }
    return std::string_view::npos;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "x7test.XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in `pattern`. If it fails, path_ stays
    // empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace x7::test
