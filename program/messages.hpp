// What the program says to the shell: a line on standard error, a refused run, and the text
// of --help and --version on standard output.
#pragma once

#include <string>

namespace x7 {

// "x7bomber: MESSAGE" on standard error, the user's text in it escaped (shown).
void say(const std::string& message);

// Says why the run is refused, before anything was played: exit status 2.
int refuse(const std::string& problem);

// Writes `text` to standard output: 0, or for a failed write the error said and 1.
int write_out(const char* text);

}  // namespace x7
