#include "program/messages.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "program/command_line.hpp"

namespace x7 {

void say(const std::string& message) {
    std::fprintf(stderr, "x7bomber: %s\n", shown(message).c_str());
}

int refuse(const std::string& problem) {
    say(problem);
    return 2;
}

int write_out(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    say(std::string("write error: ") + std::strerror(errno));
    return 1;
}

}  // namespace x7
