/*
 * Holds a run's files, device stack and problems; problems wait until the device has stopped, and
 * end() then says them.
 */
#include "program/session.hpp"

#include "devices/posix_io.hpp"
#include "program/messages.hpp"

namespace x7 {

// Devices go from the top down, as each was made over the one beneath it; the files are closed
// last.
Session::~Session() {
    while (!stack_.empty()) stack_.pop_back();
    play_.device.reset();
    for (int fd : files_) posix_io::close_file(fd);
}

void Session::close_at_end(int fd) {
    if (fd >= 0) files_.push_back(fd);
}

PlayDevice& Session::start(bool plain) {
    play_ = choose_device(plain);
    return play_;
}

void Session::stop_device() {
    // end() calls this again after a caller's own stop, and then there is nothing left to do.
    if (!play_.device) return;
    const std::string streams = top().finish();
    play_.device.reset();  // on a terminal or console, the settings restored
    if (!streams.empty()) report(streams);
}

void Session::report(std::string problem, bool failing) {
    problems_.push_back(std::move(problem));
    failed_ = failed_ || failing;
}

int Session::end() {
    stop_device();
    for (const std::string& problem : problems_) say(problem);
    problems_.clear();
    return failed_ ? 1 : 0;
}

}  // namespace x7
