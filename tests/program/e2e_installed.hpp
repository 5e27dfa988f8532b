// The program as installed: `cmake --install` of the build under test into a fresh prefix,
// once per test program, removed again at its exit.
#pragma once

#include <string>

namespace x7::test {

struct Installed {
    std::string prefix;   // empty when the installation failed
    std::string program;  // prefix/bin/x7bomber
    std::string manual;   // prefix/share/man/man6/x7bomber.6
};

const Installed& installed();

}  // namespace x7::test
