/*
 * Says things on the program's streams and turns a refusal into exit status 2. The problem goes to
 * standard error first, then as one line to the file a host may have named; failing to open that
 * file changes neither message nor status.
 */
#include "program/messages.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/posix_io.hpp"
#include "program/command_line.hpp"

namespace x7 {

namespace {

void tell_host(const Refusal& refusal) {
    const char* path = std::getenv("X7_REFUSAL_FILE");
    if (path == nullptr || *path == '\0') return;
    const int fd = posix_io::open_file(path, posix_io::Opening::create, 0600);
    if (fd < 0) return;
    posix_io::write_all(fd, refusal_line(refusal));
    posix_io::close_file(fd);
}

}  // namespace

std::string refusal_line(const Refusal& refusal) {
    // In the order of Refusal::Of, whose value is the index here: a new kind needs its name at the
    // same place.
    constexpr std::string_view names[] = {"option", "recording", "run"};
    const std::string line = refusal.line == 0 ? "" : std::to_string(refusal.line);
    return std::string(names[static_cast<int>(refusal.of)]) + "\t" + line + "\t" +
           shown(refusal.why) + "\n";
}

void say(const std::string& message) {
    std::fprintf(stderr, "x7bomber: %s\n", shown(message).c_str());
}

int refuse(const std::string& problem, const Refusal& refusal) {
    say(problem);
    tell_host(refusal);
    return 2;
}

int refuse(const std::string& problem) { return refuse(problem, {Refusal::Of::run, 0, problem}); }

int write_out(const char* text) {
    // fputs may only fill the buffer, so a full disk can first show at the flush.
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    say(std::string("write error: ") + std::strerror(errno));
    return 1;
}

}  // namespace x7
