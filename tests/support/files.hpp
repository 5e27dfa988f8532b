// Files and lines for tests: golden transcripts, key scripts, manuals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace x7::test {

// The bytes of the file at `path`, as they are; empty when it cannot be read.
std::string read_file(const std::string& path);

// The lines of a text split at "\n"; a text that ends with "\n" ends with an empty line, so
// that the count says whether the last line was ended.
std::vector<std::string> lines_of(std::string_view text);

}  // namespace x7::test
