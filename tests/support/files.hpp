// Files, lines and text for tests: golden transcripts, key scripts, manuals, screens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace x7::test {

// A directory for one test's files, removed with everything in it afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// Writes the bytes to the file at `path`, replacing it.
void write_file(const std::string& path, std::string_view bytes);

// The bytes of the file at `path`, as they are; empty when it cannot be read.
std::string read_file(const std::string& path);

// The lines of a text split at "\n"; a text that ends with "\n" ends with an empty line, so
// that the count says whether the last line was ended.
std::vector<std::string> lines_of(std::string_view text);

// How many times `part` stands in the text, counted without overlaps.
std::size_t count_of(std::string_view text, std::string_view part);

// Where the first line longer than `width` bytes begins in the text; npos when every line
// fits. A transcript holds one byte a column.
std::size_t first_line_wider_than(std::string_view text, std::size_t width);

}  // namespace x7::test
