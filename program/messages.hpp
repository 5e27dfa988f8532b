// What the program says to the shell: a line on standard error, a refused run, and the text
// of --help and --version on standard output.
//
// A host that runs the program for a person of its own (the web page) may ask to be told why
// a run is refused in a form meant for it, to say it in its own words: it names a file in
// the environment's X7_REFUSAL_FILE, and a refused run writes one line there, three fields
// separated by tabs:
//
//   recording<TAB>3<TAB>an empty line
//
// what was refused (`option`: the command line; `recording`: the recording to replay; `run`:
// anything else), the number of the recording's bad line (empty for none), and why, without
// the program's name or the hint to --help. The file is made new: one that exists (or a
// link) is left as it is, and nothing is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace x7 {

struct Refusal {
    enum class Of { option, recording, run };
    Of of = Of::run;
    std::size_t line = 0;  // the recording's bad line, 1 for its first; 0 for none
    std::string why;
};

// The line the host is told, with its line end; `why` as shown(), so that it holds no tab
// and no line end.
std::string refusal_line(const Refusal& refusal);

// "x7bomber: MESSAGE" on standard error, the user's text in it escaped (shown).
void say(const std::string& message);

// Says why the run is refused, before anything was played, and tells the host that asks:
// exit status 2. Without a Refusal the host is told the problem as a refused run.
int refuse(const std::string& problem, const Refusal& refusal);
int refuse(const std::string& problem);

// Writes `text` to standard output: 0, or for a failed write the error said and 1.
int write_out(const char* text);

}  // namespace x7
