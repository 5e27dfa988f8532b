// One run of the program on its device: the files it opened, the device the game is played
// on with the devices stacked above it, and what went wrong. The files are opened and
// checked before the device is chosen (a refused run leaves the terminal untouched); when
// the game is over the device's run ends and the terminal is the shell's again, and only
// then is anything said on standard error, once, in the order it happened.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/device.hpp"
#include "devices/device_choice.hpp"

namespace x7 {

class Session {
public:
    Session() = default;
    ~Session();  // closes the files
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Closes fd when the session ends (unless it is negative).
    void close_at_end(int fd);

    // Chooses the device (devices/device_choice): from here on the terminal is the game's.
    PlayDevice& start(bool plain);
    PlayDevice& play() { return play_; }

    // Stacks a device made as Wrapper(top(), args...) on the top of the stack.
    template <typename Wrapper, typename... Args>
    Wrapper& wrap(Args&&... args) {
        auto made = std::make_unique<Wrapper>(top(), std::forward<Args>(args)...);
        Wrapper& wrapper = *made;
        stack_.push_back(std::move(made));
        return wrapper;
    }
    // The device the game talks to: the top of the stack.
    Device& top() { return stack_.empty() ? *play_.device : *stack_.back(); }

    // The game is over: the device's last output (on a terminal a fresh line), then its
    // settings restored. A stream that failed is a problem, reported here.
    void stop_device();

    // A problem to say once the device has stopped; a failing one makes the exit status 1.
    void report(std::string problem, bool failing = true);

    // Says every problem, in the order reported; the exit status: 1 when one failed it.
    int end();

private:
    std::vector<int> files_;
    PlayDevice play_;
    std::vector<std::unique_ptr<Device>> stack_;  // the lowest first
    std::vector<std::string> problems_;
    bool failed_ = false;
};

}  // namespace x7
