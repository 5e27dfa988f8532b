// Files, lines and text for tests: golden transcripts, key scripts, manuals, screens, and
// folders of their own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace x7::test {

// The bytes of the file at `path`, as they are; empty when it cannot be read.
std::string read_file(const std::string& path);

// Writes the bytes to the file at `path`, replacing what it held.
void write_file(const std::string& path, std::string_view bytes);

// The lines of a text split at "\n"; a text that ends with "\n" ends with an empty line, so
// that the count says whether the last line was ended.
std::vector<std::string> lines_of(std::string_view text);

// `part` n times over.
std::string repeated(std::string_view part, std::size_t n);

// How many times `part` stands in the text, counted without overlaps.
std::size_t count_of(std::string_view text, std::string_view part);

// Where the first line longer than `width` bytes begins in the text; npos when every line
// fits. A transcript holds one byte a column.
std::size_t first_line_wider_than(std::string_view text, std::size_t width);

// A new folder under the system's temporary folder, removed with all it holds at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};
using Scratch = ScratchFolder;

// The names of the files in a folder, sorted; empty when it cannot be read.
std::vector<std::string> files_in(const std::string& folder);

}  // namespace x7::test
